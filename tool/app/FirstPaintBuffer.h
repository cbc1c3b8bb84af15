#pragma once

/** A window's first paint draws into a buffer of shared memory that the toolkit makes at that moment, window-sized,
    and clears: each of its pages is then faulted in one by one, which on a large window took longer than the rest
    of the paint. PrepareFirstPaintBuffer makes and fills a buffer for a window of this size (physical pixels) on
    a thread of its own while the program goes on; the toolkit's first request for a buffer of about that size
    takes it. ReleaseFirstPaintBuffer lets one that nothing took go (a display without shared memory, a window
    that came out another size). Both on the message thread; a no-op where painting works otherwise. */
void PrepareFirstPaintBuffer(int width, int height);
void ReleaseFirstPaintBuffer();
