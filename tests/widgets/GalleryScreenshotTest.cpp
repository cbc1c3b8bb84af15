// Starts the widget gallery under an X server of its own and keeps a screenshot of each page in the build
// folder (screenshots/widgets/), to be looked at by a person.
#include "tests/support/XvfbSession.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace
{
std::filesystem::path ScreenshotFolder()
{
    const char* build = std::getenv("TARVIK_BUILD_DIR");
    return std::filesystem::path(build != nullptr ? build : ".") / "screenshots" / "widgets";
}

/** Share of the pixels that have exactly this colour. */
double ShareOfColour(const juce::Image& image, juce::uint32 argb)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            count += (image.getPixelAt(x, y).getARGB() | 0xFF000000u) == argb ? 1 : 0;
    return (double) count / (double) (image.getWidth() * image.getHeight());
}

/** Pixels close to the colour (each channel within the tolerance): anti-aliased text keeps its colour inside. */
int PixelsNear(const juce::Image& image, juce::Colour colour, int tolerance)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto p = image.getPixelAt(x, y);
            count += std::abs(p.getRed() - colour.getRed()) <= tolerance
                             && std::abs(p.getGreen() - colour.getGreen()) <= tolerance
                             && std::abs(p.getBlue() - colour.getBlue()) <= tolerance
                         ? 1
                         : 0;
        }
    return count;
}

juce::Image ShootPage(const std::string& page, int width, int height)
{
    testsupport::XvfbSession session(width, height);
    EXPECT_TRUE(session.IsRunning());
    EXPECT_TRUE(session.Launch(WIDGET_GALLERY, { page }));
    const std::string window = session.WaitForWindow("Widget gallery - ready", std::chrono::seconds(60));
    EXPECT_FALSE(window.empty()) << "the gallery did not show its " << page << " page";
    const std::filesystem::path png = ScreenshotFolder() / ("gallery_" + page + ".png");
    std::filesystem::remove(png);
    EXPECT_TRUE(session.Screenshot({}, png));
    EXPECT_TRUE(session.ProgramIsRunning()) << "the gallery ended by itself";
    session.StopProgram(std::chrono::seconds(10));
    return juce::ImageFileFormat::loadFrom(juce::File(png.string()));
}
} // namespace

TEST(WidgetGallery, StandardWidgetsInTheToolkitLook)
{
    const juce::Image image = ShootPage("standard", 1000, 760);
    ASSERT_TRUE(image.isValid());
    // The page background is the palette's window colour.
    EXPECT_GT(ShareOfColour(image, 0xFF14181A), 0.1);
    // The open menu, with its orange item: nothing else on the page is orange.
    EXPECT_GT(PixelsNear(image, juce::Colour(0xffffa500), 24), 40) << "the menu is not in the picture";
}

TEST(WidgetGallery, FormGridWithSwitchesTickBoxesAndRadioButtons)
{
    const juce::Image image = ShootPage("form", 1000, 760);
    ASSERT_TRUE(image.isValid());
    // The checkerboard of the form grid.
    EXPECT_GT(ShareOfColour(image, 0xFF333C40), 0.05);
    EXPECT_GT(ShareOfColour(image, 0xFF2D3438), 0.05);
}

TEST(WidgetGallery, ToolkitTitleBarAndTwoLineTooltip)
{
    const juce::Image image = ShootPage("chrome", 800, 500);
    ASSERT_TRUE(image.isValid());
    // The title bar in the popup header colour, and the tooltip in the widget title colour.
    EXPECT_EQ(image.getPixelAt(300, 10).getARGB() | 0xFF000000u, 0xFF475C66u);
    EXPECT_GT(ShareOfColour(image, 0xFF475C66), 0.02);
}

TEST(WidgetGallery, StackableListsWidgetListAndFlatCheckList)
{
    const juce::Image image = ShootPage("lists", 1000, 760);
    ASSERT_TRUE(image.isValid());
    // The selected widget's content colour and the container's background.
    EXPECT_GT(ShareOfColour(image, 0xFF607580), 0.005);
    EXPECT_GT(ShareOfColour(image, 0xFF1D2325), 0.01);
}
