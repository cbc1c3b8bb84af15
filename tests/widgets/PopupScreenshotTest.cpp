/*
 * Draws message boxes, a page and the progress overlay over a painted fake window and saves the
 * pictures as PNG files. The fixture puts a popup manager and an overlay on the same 1000 x 700
 * component; the tests open things through static calls and then inspect them through the
 * fixture's own objects. No picture is compared with a stored one: a test fails on a failed save
 * or on the few positions, colours and pages it checks. Clicks and timers take effect only while
 * the message loop runs, so it is run between the steps.
 */
#include "foundation/QuestionAsker.h"
#include "tests/support/Screenshots.h"
#include "tests/widgets/PopupTestSupport.h"
#include "widgets/popups/ProgressOverlay.h"

namespace
{
juce::File ScreenshotFolder()
{
    return testsupport::ScreenshotFolder("popups");
}

bool Save(const juce::Image& image, const juce::String& name)
{
    const auto png = ScreenshotFolder().getChildFile(name);
    // A juce::FileOutputStream on an existing file writes after its old contents, so a picture
    // left from an earlier run would stay in front of the new one.
    png.deleteFile();
    juce::FileOutputStream out(png);
    juce::PNGImageFormat format;
    return out.openedOk() && format.writeImageToStream(image, out);
}

/** Something to cover: a main window with a header and a few rows. */
struct FakeMainWindow : juce::Component
{
    void paint(juce::Graphics& g) override
    {
        g.fillAll(juce::Colour(0xff1d2325));
        g.setColour(juce::Colour(0xff475c66));
        g.fillRect(0, 0, getWidth(), 60);
        g.setColour(juce::Colours::white);
        g.setFont(28.0f);
        g.drawText("SYSTEM CONFIGURATION", 20, 0, 600, 60, juce::Justification::centredLeft);
        for (int row = 0; row < 12; ++row)
        {
            g.setColour(row % 2 == 0 ? juce::Colour(0xff252b2e) : juce::Colour(0xff1f2426));
            // Rows start 50 pixels apart and are 46 high, which leaves a gap of 4. The last starts
            // at 80 + 11 * 50 = 630 and ends at 676, still inside the 700 pixel window.
            g.fillRect(20, 80 + row * 50, getWidth() - 40, 46);
            g.setColour(juce::Colour(0xffb3b3b3));
            g.setFont(18.0f);
            g.drawText("Beltpack " + juce::String(row + 1), 40, 80 + row * 50, 300, 46,
                       juce::Justification::centredLeft);
        }
    }
};

/** A page with a few lines of text. */
struct TextPage : popuptest::TestPage
{
    TextPage() : TestPage("Network Settings", 560, 260) { buttons = { "CANCEL", "APPLY" }; }
    void paint(juce::Graphics& g) override
    {
        g.setColour(juce::Colour(0xffb3b3b3));
        g.setFont(18.0f);
        g.drawMultiLineText("IP address 192.168.1.20\nSubnet mask 255.255.255.0\nGateway 192.168.1.1", 20, 40,
                            getWidth() - 40);
    }
};

class PopupScreenshotTest : public widgetstest::ToolkitTest
{
protected:
    PopupScreenshotTest()
    {
        m_Main.setSize(1000, 700);
        m_Popups = std::make_unique<PopupManager>(&m_Main);
        m_Overlay = std::make_unique<ProgressOverlay>(&m_Main);
        // Lets work posted during construction, such as the view's first bounds update, run before
        // a test opens anything.
        m_Loop.RunFor(10);
    }
    ~PopupScreenshotTest() override
    {
        // Both go in the reverse order of their creation, while m_Main, whose address they were
        // given, still exists.
        m_Overlay.reset();
        m_Popups.reset();
    }

    /** Paints the window repeatedly so the logo's frame thread and timer move on. */
    void Animate(int milliseconds)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
        // Each round renders once and then runs the loop for 20 ms, so Animate(700) gives about 35
        // frames at most and fewer when rendering is slow.
        while (juce::Time::getMillisecondCounter() < end)
        {
            widgetstest::Render(m_Main);
            m_Loop.RunFor(20);
        }
    }

    FakeMainWindow m_Main;
    std::unique_ptr<PopupManager> m_Popups;
    std::unique_ptr<ProgressOverlay> m_Overlay;
};
} // namespace

TEST_F(PopupScreenshotTest, FileMessageBoxesShowPathsAsTheyAre)
{
    // The boxes of a failed save and a failed open, with paths in mixed case as a Linux library has them.
    struct Case
    {
        const char* png;
        const char* title;
        juce::String text;
    };
    const Case cases[] = {
        { "messagebox_save_failed.png", "Save file",
          "Failed to save the file.\n" + QuestionAsker::AsWritten("/home/ann/Documents/Tarvik/Main Hall.bak")
              + "\nThe backup of the file could not be written. (No space left on device)" },
        { "messagebox_open_failed.png", "Open file",
          "The file \"" + QuestionAsker::AsWritten("/tmp/Library/damaged.rlns")
              + "\" cannot be opened:\nThe file is not valid JSON (The document is empty. at offset 0)." },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.png);
        PopupInfo::showMessageBox(PopupInfoIcon_Error, c.title, c.text, {}, nullptr, false);
        // Has to hold before the footer button is used below, because GetFooterButton can give
        // null when the view has no such button.
        ASSERT_NE(dynamic_cast<PopupInfo*>(m_Popups->GetView().GetTopPage()), nullptr);
        EXPECT_TRUE(Save(widgetstest::Render(m_Main), c.png));
        m_Popups->GetView().GetFooterButton(0)->triggerClick();
        // triggerClick only posts the click. Without running the loop the box would still be open
        // when the next case shows its own.
        m_Loop.RunFor(30);
    }
}

TEST_F(PopupScreenshotTest, MessageBoxOverAPage)
{
    TextPage page;
    page.m_footerNote = "Devices restart";
    PopupManager::ShowPopup(&page);
    PopupInfo::showMessageBox(PopupInfoIcon_Warning, "Network Settings Changed",
                              "Devices <Main & Stage> will restart.\nUnreachable devices can be reset to their "
                              "factory defaults.",
                              {}, nullptr, false);
    auto* box = dynamic_cast<PopupInfo*>(m_Popups->GetView().GetTopPage());
    ASSERT_NE(box, nullptr);
    const auto image = widgetstest::Render(m_Main);
    EXPECT_TRUE(Save(image, "popup_messagebox.png"));

    // The box sits in the middle, over the dimmed window, with its title bar and footer.
    const auto content = m_Popups->GetView().GetContentArea();
    // Half of 1000 x 700. The tolerance of 1 takes up the rounding when the content has an odd
    // width or height.
    EXPECT_NEAR(content.getCentreX(), 500, 1);
    EXPECT_NEAR(content.getCentreY(), 350, 1);
    // Two pixels inside the left edge at mid height, a spot expected to show the plain background
    // and no text.
    EXPECT_EQ(image.getPixelAt(content.getX() + 2, content.getCentreY()), m_Main.findColour(CPID_Popup_Content_Bkg));
    m_Popups->GetView().GetFooterButton(0)->triggerClick();
    m_Loop.RunFor(30);
    EXPECT_EQ(m_Popups->GetView().GetTopPage(), &page);
}

TEST_F(PopupScreenshotTest, ProgressOverlayAtHalfway)
{
    ProgressOverlay::Show(4, "Uploading configuration", 0.5f);
    // About half of the logo is lit once the overlay has faded in: white pixels around the centre. The frames
    // come from timers, so the picture is awaited rather than timed.
    juce::Image image;
    // Renders afresh on each call and leaves the result in image, so the picture saved below is
    // the last one checked. The 140 x 140 clip is centred on the window: 430 + 70 = 500 and 280 +
    // 70 = 350.
    const auto lit = [&] {
        image = widgetstest::Render(m_Main);
        return ! widgetstest::BoundsOfColour(image.getClippedImage({ 430, 280, 140, 140 }), juce::Colours::white, 10)
                     .isEmpty();
    };
    Animate(1500);
    EXPECT_TRUE(lit() || m_Loop.RunUntil(lit, 20000));
    EXPECT_TRUE(Save(image, "progress_overlay_50.png"));
}

TEST_F(PopupScreenshotTest, LogoSpinnerAndStartUpFrame)
{
    ProgressOverlay::Show(2, "Opening page", -1.0f);
    Animate(700);
    auto image = widgetstest::Render(m_Main);
    // The crop runs from y 250 to 670, so it holds the logo around y 350 as well as the text,
    // whose baseline lies 100 pixels above the bottom at y 600.
    EXPECT_TRUE(Save(image.getClippedImage({ 350, 250, 300, 420 }), "logo_spinner.png"));
    ProgressOverlay::Hide();
    // Gives whatever the hiding left queued time to finish before another animation is set up.
    m_Loop.RunFor(300);

    ProgressOverlay::Show(3, {}, -1.0f);
    // Waits for a playback position instead of a fixed time, since a loaded machine may take
    // longer to get there.
    EXPECT_TRUE(m_Loop.RunUntil([&] { return m_Overlay->GetLogo().GetPlaybackIndex() >= 110; }, 60000));
    // Playback is stopped first so that it does not run on while the picture is drawn.
    m_Overlay->GetLogo().stop();
    image = widgetstest::Render(m_Main);
    EXPECT_TRUE(Save(image, "logo_startup.png"));
}
