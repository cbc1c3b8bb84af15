#pragma once

#include <juce_graphics/juce_graphics.h>

/** Where the hub window goes on the displays: under the mouse at the top of its display (the tray in a menu bar
    at the top), or at the lower right of the display's user area (the tray in a task bar at the bottom). Plain
    geometry; any thread. */
class HubWindowPlacement
{
public:
    /** One display as placement sees it. */
    struct DisplayArea
    {
        juce::Rectangle<int> totalArea;
        juce::Rectangle<int> userArea;
    };

    /** Between the window's right edge and the user area's. */
    static constexpr int MenuBarRightMargin = 10;
    static constexpr int TaskBarRightMargin = 50;

    /** The display whose total area contains the position, else the one whose centre is nearest (the later one
        on a tie); -1 when there are none. */
    static int ChooseDisplay(const juce::Array<DisplayArea>& displays, juce::Point<int> position);

    /** At the top of the mouse's display, at the mouse's x but at most 10 pixels inside its right edge. */
    static juce::Point<int> BelowMenuBar(const juce::Array<DisplayArea>& displays, juce::Point<int> mouse,
                                         juce::Point<int> size);
    /** On the tray icon's display, 50 pixels left of the user area's right edge, the lower edge on the user
        area's lower edge (above the task bar). */
    static juce::Point<int> AboveTaskBar(const juce::Array<DisplayArea>& displays, juce::Point<int> trayPosition,
                                         juce::Point<int> size);
};
