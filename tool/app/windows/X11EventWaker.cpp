#include "tool/app/X11EventWaker.h"

void WakeLoopForQueuedX11Events(juce::Component&)
{
    // The Windows loop waits on the thread's own message queue, which holds every queued event: nothing to wake.
}
