/*
 * Works out window positions from display rectangles passed in by the caller, without asking the
 * system itself. Both placement methods first pick a display through ChooseDisplay and then
 * measure from its user area; with no displays they return the given point unchanged.
 */
#include "hub/settings/HubWindowPlacement.h"

int HubWindowPlacement::ChooseDisplay(const juce::Array<DisplayArea>& displays, juce::Point<int> position)
{
    for (int i = 0; i < displays.size(); ++i)
        if (displays[i].totalArea.contains(position))
            return i;
    int chosen = -1;
    int best = std::numeric_limits<int>::max();
    for (int i = 0; i < displays.size(); ++i)
    {
        const int distance = (int) position.getDistanceFrom(displays[i].totalArea.getCentre());
        // Less-or-equal lets a later display win a tie, and distances are whole pixels, so
        // near-equal ones tie too.
        if (distance <= best)
        {
            best = distance;
            chosen = i;
        }
    }
    return chosen;
}

juce::Point<int> HubWindowPlacement::BelowMenuBar(const juce::Array<DisplayArea>& displays, juce::Point<int> mouse,
                                                  juce::Point<int> size)
{
    const int chosen = ChooseDisplay(displays, mouse);
    if (chosen < 0)
        return mouse;
    const auto& user = displays[chosen].userArea;
    // With a user area from 0 to 1920 and a window 400 wide, x stops at 1920 - 400 - 10 = 1510, so
    // a mouse at 1700 gives 1510 and one at 900 stays 900.
    return { juce::jmin(user.getRight() - size.x - MenuBarRightMargin, mouse.x), user.getY() };
}

juce::Point<int> HubWindowPlacement::AboveTaskBar(const juce::Array<DisplayArea>& displays,
                                                  juce::Point<int> trayPosition, juce::Point<int> size)
{
    const int chosen = ChooseDisplay(displays, trayPosition);
    if (chosen < 0)
        return trayPosition;
    const auto& user = displays[chosen].userArea;
    return { user.getX() + user.getWidth() - size.x - TaskBarRightMargin, user.getY() + user.getHeight() - size.y };
}
