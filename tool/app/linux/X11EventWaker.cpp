// Needs the framework's X11 declarations, which only this file sees (compiled without the shared
// precompiled header, which leaves them out).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "tool/app/X11EventWaker.h"

void WakeLoopForQueuedX11Events(juce::Component& window)
{
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* peer = window.getPeer();
    if (system == nullptr || peer == nullptr)
        return;
    ::Display* display = system->getDisplay();
    if (display == nullptr)
        return;
    auto* x = juce::X11Symbols::getInstance();

    juce::XWindowSystemUtilities::ScopedXLock lock;
    if (x->xEventsQueued(display, QueuedAlready) == 0)
        return;
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = (::Window)(juce::pointer_sized_uint) peer->getNativeHandle();
    event.xclient.message_type = x->xInternAtom(display, "TARVIK_WAKE", False);
    event.xclient.format = 32;
    x->xSendEvent(display, event.xclient.window, False, NoEventMask, &event);
    x->xFlush(display);
}
