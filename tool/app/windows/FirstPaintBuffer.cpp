#include "tool/app/FirstPaintBuffer.h"

// The Windows painter draws into buffers of its own: nothing to prepare.
void PrepareFirstPaintBuffer(int, int) {}
void ReleaseFirstPaintBuffer() {}
