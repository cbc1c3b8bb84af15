#include <gtest/gtest.h>

#include "hub/settings/HubWindowPlacement.h"

namespace
{
using Area = HubWindowPlacement::DisplayArea;
} // namespace

TEST(HubWindowPlacementTest, RisesFromTheLowerRightOfTheTrayDisplaysUserArea)
{
    // A main display with its task bar at the bottom, a second one to its right with the task bar on top.
    juce::Array<Area> displays;
    displays.add({ { 0, 0, 1920, 1080 }, { 0, 0, 1920, 1040 } });
    displays.add({ { 1920, 0, 1280, 1024 }, { 1920, 40, 1280, 984 } });
    const juce::Point<int> size { 450, 600 };
    const struct
    {
        const char* what;
        juce::Point<int> tray;
        juce::Point<int> expected;
    } cases[] {
        { "tray on the main display", { 1800, 1060 }, { 1920 - 450 - 50, 1040 - 600 } },
        { "tray on the second display", { 3100, 10 }, { 1920 + 1280 - 450 - 50, 40 + 984 - 600 } },
        { "off every display: the nearest", { 5000, 500 }, { 1920 + 1280 - 450 - 50, 40 + 984 - 600 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(HubWindowPlacement::AboveTaskBar(displays, c.tray, size), c.expected);
    }
    EXPECT_EQ(HubWindowPlacement::AboveTaskBar({}, { 7, 8 }, size), juce::Point<int>(7, 8));
    // The menu-bar rule stays as it was: at the mouse, 10 pixels inside the right edge at most, at the top.
    EXPECT_EQ(HubWindowPlacement::BelowMenuBar(displays, { 3190, 5 }, size),
              juce::Point<int>(1920 + 1280 - 450 - 10, 40));
}
