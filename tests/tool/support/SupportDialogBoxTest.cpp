/*
 * Checks a dialog page's size, logo placement and cancel button, then renders it inside a popup to
 * a PNG. Each test gets a fresh page and cancel counter from the fixture.
 */
#include "tests/support/Screenshots.h"
#include "tests/widgets/ToolkitFixture.h"
#include "tool/support/SupportDialogBox.h"
#include "widgets/popups/PopupManager.h"

namespace
{
class SupportDialogBoxTest : public widgetstest::ToolkitTest
{
protected:
    int m_Cancelled = 0;
    SupportDialogBox m_Page { [this] { ++m_Cancelled; } };
};

TEST_F(SupportDialogBoxTest, LogoTakesTheBottomAndTheSizeFollowsTheText)
{
    int width = 0, height = 0;
    m_Page.GetExpectedSize(1200, 800, width, height);
    EXPECT_EQ(width, 440);
    EXPECT_GT(height, 75 + 60 + 22 + 20 * 3) << "heading and several body lines";
    int narrowWidth = 0, narrowHeight = 0;
    m_Page.GetExpectedSize(900, 800, narrowWidth, narrowHeight);
    EXPECT_EQ(narrowWidth, 340);
    EXPECT_GT(narrowHeight, height) << "a narrower page wraps into more lines";

    for (auto size : { juce::Point<int>(440, 400), juce::Point<int>(300, 60) })
    {
        m_Page.setSize(size.x, size.y);
        // The logo is at most 95 high and keeps to the bottom edge: at 440x400 it starts at y =
        // 305, at 300x60 it shrinks to 60 and fills the page.
        const int logo = juce::jmin(95, size.y);
        EXPECT_EQ(m_Page.GetLogo().getBounds(), juce::Rectangle<int>(0, size.y - logo, size.x, logo));
    }

    EXPECT_EQ(m_Page.GetFooterButtonCount(), 1);
    EXPECT_EQ(m_Page.GetFooterButtonText(0), "Cancel");
    EXPECT_EQ(m_Page.GetTitle(), "");
    EXPECT_EQ(m_Page.GetHelpOverlayID(), 9);
    EXPECT_EQ(m_Page.OnFooterButton(0), 0);
    EXPECT_EQ(m_Cancelled, 1);
}

TEST_F(SupportDialogBoxTest, Screenshot)
{
    juce::Component main;
    main.setSize(1000, 700);
    PopupManager popups(&main);
    PopupManager::ShowPopup(&m_Page);
    m_Loop.RunFor(600); // the logo's animation moves on
    ASSERT_EQ(popups.GetView().GetTopPage(), &m_Page);
    const auto image = widgetstest::Render(main);
    const auto png = testsupport::ScreenshotFolder("support").getChildFile("support_dialog.png");
    // FileOutputStream appends to an existing file, so an earlier picture has to go first.
    png.deleteFile();
    juce::FileOutputStream out(png);
    juce::PNGImageFormat format;
    EXPECT_TRUE(out.openedOk() && format.writeImageToStream(image, out));
    // The fixture's page outlives the local manager, so it leaves the view before that is
    // destroyed.
    popups.GetView().Pop();
}
} // namespace
