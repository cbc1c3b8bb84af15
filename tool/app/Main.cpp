// Tarvik, the configuration tool: the process entry creates the application object.
#include "tool/app/TarvikApplication.h"

START_JUCE_APPLICATION(TarvikApplication)
