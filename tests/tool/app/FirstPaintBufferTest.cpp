// The first paint's buffer, made ahead: a window of the size it was made for paints through it (the display server
// shows the window's colour, so the server could attach it), one of another size paints through a buffer of its
// own, and a buffer nothing took is let go.
#include "tests/support/MessageLoop.h"
#include "tool/app/FirstPaintBuffer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/X11TestDisplay.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace
{
const auto* const s_Display = testsupport::X11TestDisplay();

const juce::Colour kFill(0xff20a060);

/** Shared memory this process has mapped: the sizes of its System V segments. */
std::vector<size_t> SharedSegmentSizes()
{
    std::vector<size_t> sizes;
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
    {
        if (line.find("SYSV") == std::string::npos)
            continue;
        std::istringstream fields(line);
        std::string range;
        fields >> range;
        const auto dash = range.find('-');
        const auto from = std::stoull(range.substr(0, dash), nullptr, 16);
        const auto to = std::stoull(range.substr(dash + 1), nullptr, 16);
        sizes.push_back((size_t) (to - from));
    }
    return sizes;
}

int CountAtLeast(const std::vector<size_t>& sizes, size_t least)
{
    int count = 0;
    for (auto size : sizes)
        count += size >= least ? 1 : 0;
    return count;
}

/** A window filled with one colour. */
class FilledWindow : public juce::Component
{
public:
    FilledWindow(int width, int height)
    {
        setOpaque(true);
        setBounds(40, 40, width, height);
        addToDesktop(0);
        setVisible(true);
    }
    ~FilledWindow() override { removeFromDesktop(); }

    void paint(juce::Graphics& g) override
    {
        g.fillAll(kFill);
        painted = true;
    }

    bool painted = false;
};

/** The colour the display server shows at a point of the screen. */
juce::Colour ScreenColourAt(int x, int y)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return {};
    XImage* grab = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
    juce::Colour colour;
    if (grab != nullptr)
    {
        const auto pixel = XGetPixel(grab, 0, 0);
        colour = juce::Colour((juce::uint8)((pixel >> 16) & 0xFF), (juce::uint8)((pixel >> 8) & 0xFF),
                              (juce::uint8)(pixel & 0xFF));
        XDestroyImage(grab);
    }
    XCloseDisplay(display);
    return colour;
}

class FirstPaintBufferTest : public testsupport::MessageLoopTest
{
protected:
    /** Shows a window of the size, waits until the server shows its colour in the middle, and returns the sizes of
        the segments mapped while it shows. */
    std::vector<size_t> ShowAndPaint(int width, int height)
    {
        FilledWindow window(width, height);
        const auto centre = window.getScreenBounds().getCentre();
        EXPECT_TRUE(m_Loop.RunUntil([&] { return window.painted && ScreenColourAt(centre.x, centre.y) == kFill; }))
            << "the window's colour never reached the screen";
        return SharedSegmentSizes();
    }
};

TEST_F(FirstPaintBufferTest, TheWindowItWasMadeForPaintsThroughItAndOthersPaintAsBefore)
{
    ASSERT_NE(s_Display, nullptr);
    const auto before = SharedSegmentSizes();

    // Made for a large window, asked for by a small one: the small one's buffer is its own, and the prepared one,
    // never taken, goes at the release.
    PrepareFirstPaintBuffer(600, 500);
    const auto whileSmall = ShowAndPaint(120, 90);
    EXPECT_EQ(CountAtLeast(whileSmall, 600 * 500 * 4), CountAtLeast(before, 600 * 500 * 4) + 1)
        << "the prepared buffer is there, untaken";
    ReleaseFirstPaintBuffer();
    EXPECT_EQ(CountAtLeast(SharedSegmentSizes(), 600 * 500 * 4), CountAtLeast(before, 600 * 500 * 4))
        << "the untaken buffer was let go";

    // Made for the window that then shows: its paint takes the prepared buffer, which is the only large segment.
    PrepareFirstPaintBuffer(500, 400);
    const auto whileLarge = ShowAndPaint(500, 400);
    ReleaseFirstPaintBuffer();
    EXPECT_EQ(CountAtLeast(whileLarge, 500 * 400 * 4 / 2), CountAtLeast(before, 500 * 400 * 4 / 2) + 1)
        << "the toolkit made no buffer of its own for the window";
    EXPECT_EQ(CountAtLeast(whileLarge, 500 * 400 * 4), CountAtLeast(before, 500 * 400 * 4) + 1)
        << "the window's buffer is the prepared one, with its margin";
}
} // namespace
