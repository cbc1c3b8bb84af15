#pragma once

namespace juce
{
class Component;
}

/** Xlib reads every event waiting on the display's connection whenever it syncs (painting does), and keeps them
    in a queue of its own. The message loop sleeps until the connection has new bytes, so events already queued
    (a click, the window's close request) wait there for the next mouse move. When such events wait, this sends
    one event of no meaning to the window through the server: the connection wakes and the loop dispatches
    them all. Message thread; cheap when nothing waits. */
void WakeLoopForQueuedX11Events(juce::Component& window);
