#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A menu window takes the system's keyboard focus when it is clicked, and closing it leaves the focus on no
    window of the tool: keys (Ctrl+S among them) went nowhere until the next click. Called once a menu has
    closed, it gives the focus back to the window of the component that opened the menu. Message thread. */
void ReturnFocusAfterMenu(juce::Component* opener);
