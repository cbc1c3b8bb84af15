#pragma once

#include "tests/support/MessageLoop.h"
#include "tests/support/X11TestDisplay.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace advnettest
{
/** Types digits and dots on the test's X server, as a user at the keyboard would: each key goes to the window
    with the input focus and is handled before the next one is pressed. False when the server took no key. */
inline bool TypeOnXServer(testsupport::MessageLoop& loop, const juce::String& text)
{
    for (auto c : text)
    {
        // The keysyms of the digits and of the dot are their characters.
        const auto keysym = (unsigned long) c;
        if (! testsupport::X11FakeKey(keysym, true))
            return false;
        const bool down = loop.RunUntil([c] { return juce::KeyPress::isKeyCurrentlyDown((int) c); }, 10000);
        testsupport::X11FakeKey(keysym, false);
        const bool up = loop.RunUntil([c] { return ! juce::KeyPress::isKeyCurrentlyDown((int) c); }, 10000);
        if (! down || ! up)
            return false;
        loop.RunFor(10);
    }
    return true;
}

/** Puts a component on the test's X server as a window of its own, in front with the input focus. */
inline void ShowAsWindow(testsupport::MessageLoop& loop, juce::Component& component)
{
    component.setTopLeftPosition(0, 0);
    component.addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
    component.setVisible(true);
    loop.RunUntil([&component] { return component.isShowing(); }, 10000);
    component.toFront(true);
    loop.RunFor(100);
}
} // namespace advnettest
