// The tray's three notices in the hub window's progress overlay, as the user sees them: a screenshot each.
#include "tests/hub/tray/HubTrayFixture.h"

#include "hub/messages/AppMessageIDs.h"
#include "tests/support/Screenshots.h"
#include "widgets/popups/ProgressOverlay.h"

#include <functional>

using hubtest::HubTrayTest;

TEST_F(HubTrayTest, NoticesScreenshots)
{
    struct Case
    {
        const char* file;
        const char* text;
        std::function<void(HubTrayTest&)> files;
        std::function<std::unique_ptr<MessageBaseClass>()> message;
    };
    // The up-to-date notice comes after the rescan its message starts, so the loop below waits for
    // a notice instead of reading it at once.
    const Case cases[] = {
        { "hub_notice_new_software.png", SysTray::Notices::NewSoftware,
          [](HubTrayTest& t) { t.WriteInstaller("TarvikSetup_9.00.0001.dmg"); },
          [] { return std::make_unique<Msg_ShowNotificationDot>(); } },
        { "hub_notice_up_to_date.png", SysTray::Notices::UpToDate, [](HubTrayTest&) {},
          [] { return std::make_unique<Msg_ServerSync_NewStuffDownloaded>(0); } },
        { "hub_notice_not_connected.png", SysTray::Notices::NotConnected, [](HubTrayTest&) {},
          [] { return std::make_unique<Msg_ServerSync_DownloadFailed>(); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        if (m_Tray != nullptr)
            m_Tray->GetCache().removeChangeListener(&m_Scans);
        m_Tray.reset();
        // Start() waits for a count of exactly 1, so the old tray's scans must not be counted in.
        m_Scans.count = 0;
        SoftwareCache().deleteRecursively();
        c.files(*this);
        Start();
        if (HasFatalFailure())
            return;
        auto& window = m_Tray->GetHubWindow();
        // Show toggles, and the tray is new in each round, so this call opens the window.
        window.Show(AMID_ShowApps);
        auto& overlay = window.GetMainComponent().GetProgressOverlay();

        m_Tray->OnMessage(c.message().get());
        // The notice fades in, then stays 2000 ms; shown again should a slow machine have let it go.
        bool shown = false;
        // Up to three waits of 5000 ms; a wait that fails sends a fresh message for the next one.
        for (int attempt = 0; attempt < 3 && ! shown; ++attempt)
        {
            shown = m_Loop.RunUntil([&] { return overlay.isVisible() && overlay.getAlpha() >= 1.0f; }, 5000);
            if (! shown)
                m_Tray->OnMessage(c.message().get());
        }
        ASSERT_TRUE(shown);
        EXPECT_EQ(overlay.GetText(), c.text);
        // 2 is the animation of the notices; progress on the same overlay uses 4.
        EXPECT_EQ(overlay.GetAnimationIndex(), 2);

        juce::Image image(juce::Image::ARGB, window.getWidth(), window.getHeight(), true);
        {
            // The Graphics ends with this scope, so drawing is finished before the image is
            // encoded.
            juce::Graphics g(image);
            window.paintEntireComponent(g, false);
        }
        const auto png = testsupport::ScreenshotFolder("hub").getChildFile(c.file);
        // A FileOutputStream writes at the end of an existing file, so an old picture is removed
        // first.
        png.deleteFile();
        juce::FileOutputStream out(png);
        juce::PNGImageFormat format;
        EXPECT_TRUE(out.openedOk() && format.writeImageToStream(image, out));
    }
}
