/*
 * Drives the progress overlay through its static Show and Hide calls and reads the outcome from
 * the overlay object and a counting listener. The first argument of Show picks the animation: 2
 * hides itself after two seconds, 3 plays a recording whose end hides the overlay, and 4 takes a
 * progress value and stays until it is hidden. The tests tell apart a Show that is ignored, one
 * that only renews text and countdown, and one that sets the overlay up again and notifies the
 * listeners.
 */
#include "tests/widgets/PopupTestSupport.h"
#include "widgets/logo/KR_Anim4.h"
#include "widgets/popups/ProgressOverlay.h"

namespace
{
// The counts show whether a repeated Show merely refreshed the overlay or set it up anew.
struct ProgressListener : ProgressOverlay::Listener
{
    void OnProgressOverlayVisible() override { ++visible; }
    void OnProgressOverlayHidden() override { ++hidden; }
    int visible = 0;
    int hidden = 0;
};

/** A main component of 1000 x 700 with a progress overlay (and a popup manager) over it. */
class ProgressOverlayTest : public widgetstest::ToolkitTest
{
protected:
    ProgressOverlayTest()
    {
        m_Main.setSize(1000, 700);
        m_Popups = std::make_unique<PopupManager>(&m_Main);
        m_Overlay = std::make_unique<ProgressOverlay>(&m_Main);
        m_Overlay->AddListener(&m_Listener);
        m_Loop.RunFor(10);
    }
    ~ProgressOverlayTest() override
    {
        // m_Listener is the last member declared and therefore the first destroyed. Removing it
        // and resetting the overlay here keeps the overlay from outliving a listener it still
        // knows.
        m_Overlay->RemoveListener(&m_Listener);
        m_Overlay.reset();
        m_Popups.reset();
    }

    juce::Component m_Main;
    std::unique_ptr<PopupManager> m_Popups;
    std::unique_ptr<ProgressOverlay> m_Overlay;
    ProgressListener m_Listener;
};
} // namespace

TEST_F(ProgressOverlayTest, SpinnerHidesItselfTwoSecondsAfterTheLastShow)
{
    ProgressOverlay::Show(2, "Opening", -1.0f);
    EXPECT_TRUE(m_Overlay->isVisible());
    EXPECT_TRUE(m_Overlay->IsShown());
    EXPECT_FALSE(m_Overlay->isOpaque());
    EXPECT_EQ(m_Overlay->GetText(), "Opening");
    EXPECT_EQ(m_Listener.visible, 1);
    EXPECT_TRUE(m_Overlay->IsArmed());

    // Shown again before it ran out: the two seconds start again, without a new fade or notification.
    m_Loop.RunFor(1000);
    // Taken before the second Show, so the measured span can only be longer than the countdown
    // itself and the lower limit below stays valid.
    const auto again = juce::Time::getMillisecondCounter();
    ProgressOverlay::Show(2, "Still opening", -1.0f);
    EXPECT_EQ(m_Overlay->GetText(), "Still opening");
    EXPECT_EQ(m_Listener.visible, 1);

    EXPECT_TRUE(m_Loop.RunUntil([&] { return ! m_Overlay->isVisible(); }, 10000));
    // Had the first countdown run on, the overlay would have gone about 1000 ms after this second
    // Show. The limit is 1900 rather than 2000 to leave room for timer inaccuracy.
    EXPECT_GE(juce::Time::getMillisecondCounter() - again, 1900u);
    EXPECT_EQ(m_Listener.hidden, 1);
    EXPECT_FALSE(m_Overlay->IsShown());
    EXPECT_FALSE(m_Overlay->GetLogo().IsArmed());
}

TEST_F(ProgressOverlayTest, NoOverlayOverPopupsAndNoChangeOfTheStartUpAnimation)
{
    popuptest::TestPage page;
    PopupManager::ShowPopup(&page);
    ProgressOverlay::Show(2, "Busy", -1.0f);
    EXPECT_FALSE(m_Overlay->isVisible());
    // The call is dropped as a whole while a page is open: not even the text is kept for later.
    EXPECT_EQ(m_Overlay->GetText(), juce::String());
    EXPECT_EQ(m_Listener.visible, 0);
    m_Popups->GetView().Pop();

    ProgressOverlay::Show(3, {}, -1.0f);
    EXPECT_TRUE(m_Overlay->isOpaque());
    EXPECT_EQ(m_Overlay->GetAnimationIndex(), 3);
    EXPECT_FALSE(m_Overlay->IsArmed()); // no auto-hide
    // Ignored while animation 3 is shown: index, text and the single visible notice all stay as
    // they were.
    ProgressOverlay::Show(4, "Uploading", 0.5f);
    EXPECT_EQ(m_Overlay->GetAnimationIndex(), 3);
    EXPECT_EQ(m_Overlay->GetText(), juce::String());
    EXPECT_EQ(m_Listener.visible, 1);

    // A modal popup clears the overlay away first.
    popuptest::TestPage modal;
    // Queued beforehand because ShowModalPopup blocks. The pop runs inside its modal loop and lets
    // the call return.
    juce::MessageManager::callAsync([this] { m_Popups->GetView().Pop(); });
    PopupManager::ShowModalPopup(&modal);
    EXPECT_FALSE(m_Overlay->isVisible());
    EXPECT_EQ(m_Listener.hidden, 1);
}

TEST_F(ProgressOverlayTest, ProgressBarTakesTheProgressAndStaysUntilHidden)
{
    ProgressOverlay::Show(4, "Uploading", 0.5f);
    {
        // Held while the animation object is read, because the logo has a frame thread that may be
        // using it. The scope ends before the next Show, so that call does not run under this
        // lock.
        const juce::ScopedLock sl(m_Overlay->GetLogo().GetLock());
        auto* bar = dynamic_cast<KR_Anim4*>(m_Overlay->GetLogo().GetAnimation());
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->GetTarget(), 17);
        EXPECT_FLOAT_EQ(bar->GetFraction(), 0.5f);
    }
    EXPECT_FALSE(m_Overlay->IsArmed());

    // Another animation while shown: set up anew, listeners told again.
    ProgressOverlay::Show(2, "Opening", -1.0f);
    EXPECT_EQ(m_Overlay->GetAnimationIndex(), 2);
    // The change from 4 to 2 gives a second visible notice without a hidden one between them: the
    // hidden count is still only 1 after the Hide below.
    EXPECT_EQ(m_Listener.visible, 2);

    ProgressOverlay::Hide();
    EXPECT_FALSE(m_Overlay->isVisible());
    EXPECT_EQ(m_Listener.hidden, 1);
    // Hiding a hidden overlay still tells the listeners.
    ProgressOverlay::Hide();
    EXPECT_EQ(m_Listener.hidden, 2);
}

TEST_F(ProgressOverlayTest, AClickHidesTheOverlay)
{
    ProgressOverlay::Show(4, "Uploading", 0.2f);
    // The handler is called directly and no loop runs afterwards, so the overlay must already be
    // hidden when it returns.
    m_Overlay->mouseDown(widgetstest::MouseAt(*m_Overlay, { 10.0f, 10.0f }));
    EXPECT_FALSE(m_Overlay->isVisible());
    EXPECT_EQ(m_Listener.hidden, 1);
}

TEST_F(ProgressOverlayTest, TheRecordedStartUpAnimationEndsTheOverlay)
{
    ProgressOverlay::Show(3, {}, -1.0f);
    // Waiting for the last position and for the hiding separately shows whether playback stalled
    // or its end failed to close the overlay.
    EXPECT_TRUE(m_Loop.RunUntil([&] { return m_Overlay->GetLogo().GetPlaybackIndex() == 199; }, 60000));
    EXPECT_TRUE(m_Loop.RunUntil([&] { return ! m_Overlay->isVisible(); }, 5000));
    EXPECT_EQ(m_Listener.hidden, 1);
}

TEST_F(ProgressOverlayTest, LogoIsCentredAndTheTextSitsOnItsBaseline)
{
    ProgressOverlay::Show(4, "HELLO", 0.0f);
    // Text drawn at partial opacity would not match the grey searched for below, which allows a
    // difference of only 4.
    EXPECT_TRUE(m_Loop.RunUntil([&] { return m_Overlay->getAlpha() >= 1.0f; })); // the fade-in
    auto& logo = m_Overlay->GetLogo();
    EXPECT_EQ(m_Overlay->getBounds(), juce::Rectangle<int>(0, 0, 1000, 700));
    EXPECT_EQ(logo.getBounds(), juce::Rectangle<int>(0, 0, 1000, 700));
    EXPECT_FLOAT_EQ(logo.GetSize(), 100.0f);
    const auto& transform = logo.GetLogoTransform();
    // mat02 and mat12 are the translation, so the logo's origin lands at 1000 / 2 and 700 / 2.
    EXPECT_FLOAT_EQ(transform.mat02, 500.0f);
    EXPECT_FLOAT_EQ(transform.mat12, 350.0f);
    // mat00 is the horizontal scale: the logo's own extent times it must give the 100 pixels that
    // GetSize reports.
    EXPECT_FLOAT_EQ(transform.mat00 * logo.GetExtent().x, 100.0f);

    // The text's first baseline is 100 pixels above the bottom: capitals end on it.
    const auto image = widgetstest::Render(*m_Overlay).getClippedImage({ 0, 450, 1000, 250 });
    // The clip begins at y 450, so the bounds found are moved down again: a bottom of 150 in the
    // clip is 600 in the overlay.
    const auto text = widgetstest::BoundsOfColour(image, juce::Colour(179, 179, 179), 4).translated(0, 450);
    ASSERT_FALSE(text.isEmpty());
    EXPECT_NEAR(text.getBottom(), 600, 2);
    EXPECT_GT(text.getY(), 550);
    EXPECT_NEAR(text.getCentreX(), 500, 3);
}
