/*
 * Drives the tray with messages, clicks and mode changes and reads the effect off the hub window,
 * its overlay, the support form, the icon's picture name and the recording desktop. Most messages
 * go straight to OnMessage and are checked at once; the message loop runs where a rescan, the bus
 * or the X server has to deliver first. Folders are filled before Start(), because its scan
 * decides what the tray knows. A mode change takes two steps, writing the marker and calling the
 * monitor's timerCallback. The menu and picture tests use static functions and need no tray.
 */
#include "tests/hub/tray/HubTrayFixture.h"

#include "foundation/MessageQueue.h"
#include "foundation/WorkingModeMonitor.h"
#include "hub/messages/AppMessageIDs.h"
#include "hub/support/SupportWindow.h"
#include "tests/support/X11TestDisplay.h"
#include "widgets/popups/ProgressOverlay.h"

#include <functional>

using hubtest::HubTrayTest;

// Initialised before main runs the tests, so the display is asked for before a fixture or window
// exists.
const auto* const s_Display = testsupport::X11TestDisplay();

namespace
{
// The reference belongs to the given tray's window, so it must not be kept across a case, which
// replaces the tray.
ProgressOverlay& Overlay(SysTray& tray)
{
    return tray.GetHubWindow().GetMainComponent().GetProgressOverlay();
}

// Notices and progress share one overlay, so being visible is not enough: animation 2 marks a
// notice, 4 marks progress, and the text tells the notices apart.
bool ShowsNotice(SysTray& tray, const char* text)
{
    auto& overlay = Overlay(tray);
    return overlay.isVisible() && overlay.GetAnimationIndex() == 2 && overlay.GetText() == text;
}

/** A message of an id the tray does not handle. */
struct OtherMessage : MessageBaseClass
{
    // 0x1234 is 4660, between 4103 and 0xF000 and so none of the ids in the case names below.
    OtherMessage() : MessageBaseClass(0, 0x1234, "Other") {}
};
} // namespace

TEST_F(HubTrayTest, EachBusMessageHasItsEffect)
{
    struct Case
    {
        const char* name;
        std::function<void(HubTrayTest&)> files; // before the tray is built
        std::function<void(HubTrayTest&)> act;   // on the built tray, before the message
        std::function<std::unique_ptr<MessageBaseClass>()> message;
        std::function<void(HubTrayTest&, SysTray&)> check;
    };
    // Left empty on purpose: the loop tests files and act before calling them, and an empty
    // function called would throw.
    const std::function<void(HubTrayTest&)> nothing;
    const std::function<void(HubTrayTest&)> newerInstaller = [](HubTrayTest& t) {
        t.WriteInstaller("TarvikSetup_9.00.0001.dmg");
    };

    const Case cases[] = {
        { "0: window on NEWS", nothing, nothing, [] { return std::make_unique<Msg_ShowTab>(AMID_ShowNews); },
          [](HubTrayTest&, SysTray& tray) {
              EXPECT_TRUE(tray.GetHubWindow().isVisible());
              EXPECT_EQ(tray.GetHubWindow().GetMainComponent().GetSelectedTab(), MainComponent::Tab_News);
          } },
        { "4096: window on APPS", nothing, nothing, [] { return std::make_unique<Msg_ShowTab>(AMID_ShowApps); },
          [](HubTrayTest&, SysTray& tray) {
              EXPECT_TRUE(tray.GetHubWindow().isVisible());
              EXPECT_EQ(tray.GetHubWindow().GetMainComponent().GetSelectedTab(), MainComponent::Tab_Apps);
          } },
        { "4097: window on FIRMWARE", nothing, nothing, [] { return std::make_unique<Msg_ShowTab>(AMID_ShowFirmware); },
          [](HubTrayTest&, SysTray& tray) {
              EXPECT_TRUE(tray.GetHubWindow().isVisible());
              EXPECT_EQ(tray.GetHubWindow().GetMainComponent().GetSelectedTab(), MainComponent::Tab_Firmware);
          } },
        { "4098: support form, window hidden", nothing,
          [](HubTrayTest& t) { t.m_Tray->GetHubWindow().Show(AMID_ShowApps); },
          [] { return std::make_unique<Msg_ShowSupportForm>(); },
          [](HubTrayTest&, SysTray& tray) {
              // The act step opened the hub window, so finding it hidden shows that the message
              // closed it.
              EXPECT_FALSE(tray.GetHubWindow().isVisible());
              EXPECT_TRUE(tray.GetSupportWindow().isVisible());
              // Opened on its first page with a new request folder.
              auto& form = tray.GetSupportWindow().GetSupportComponent();
              EXPECT_EQ(form.GetShownPage(), SupportComponent::Page_Customer);
              EXPECT_TRUE(form.GetTab3().GetRequestFolder().isDirectory());
          } },
        { "4099 with a newer installer: dot and notice", newerInstaller, nothing,
          [] { return std::make_unique<Msg_ShowNotificationDot>(); },
          [](HubTrayTest&, SysTray& tray) {
              EXPECT_TRUE(tray.HasNewSoftware());
              // The fixture starts in mode 1, hence the production picture; the dot variant needs
              // both the message and an installer found by the scan.
              EXPECT_EQ(tray.GetIconPictureName(), "tray_production_dot.png");
              EXPECT_TRUE(ShowsNotice(tray, SysTray::Notices::NewSoftware));
          } },
        { "4099 without one: no dot, no notice", nothing, nothing,
          [] { return std::make_unique<Msg_ShowNotificationDot>(); },
          [](HubTrayTest&, SysTray& tray) {
              EXPECT_FALSE(tray.HasNewSoftware());
              EXPECT_EQ(tray.GetIconPictureName(), "tray_production.png");
              EXPECT_FALSE(Overlay(tray).isVisible());
          } },
        { "4100: nothing", nothing, nothing, [] { return std::make_unique<Msg_ServerSync_CriticalError>(); },
          [](HubTrayTest&, SysTray& tray) {
              EXPECT_FALSE(Overlay(tray).isVisible());
              EXPECT_FALSE(tray.GetHubWindow().isVisible());
          } },
        { "4101: not connected", nothing, nothing, [] { return std::make_unique<Msg_ServerSync_DownloadFailed>(); },
          [](HubTrayTest&, SysTray& tray) {
              EXPECT_TRUE(ShowsNotice(tray, SysTray::Notices::NotConnected));
              // A failed download changes the overlay but leaves the icon without a dot.
              EXPECT_EQ(tray.GetIconPictureName(), "tray_production.png");
          } },
        { "4102: pass finished, rescan, all up to date", nothing, nothing,
          [] { return std::make_unique<Msg_ServerSync_NewStuffDownloaded>(0); },
          [](HubTrayTest& t, SysTray& tray) {
              // Set by the message itself, so it is read before the loop runs.
              EXPECT_TRUE(tray.IsSyncFinished());
              // Start() left the count at 1 and the message starts one rescan, so 2 marks its end.
              // The notice depends on what that scan finds and is checked after it.
              ASSERT_TRUE(t.m_Loop.RunUntil([&] { return t.m_Scans.count == 2; }));
              EXPECT_TRUE(ShowsNotice(tray, SysTray::Notices::UpToDate));
          } },
        { "4102 with a newer installer: new software", newerInstaller, nothing,
          [] { return std::make_unique<Msg_ServerSync_NewStuffDownloaded>(2); },
          [](HubTrayTest& t, SysTray& tray) {
              ASSERT_TRUE(t.m_Loop.RunUntil([&] { return t.m_Scans.count == 2; }));
              EXPECT_TRUE(ShowsNotice(tray, SysTray::Notices::NewSoftware));
              EXPECT_FALSE(tray.HasNewSoftware()); // the dot needs its own message
          } },
        { "4103 50: progress", nothing, nothing, [] { return std::make_unique<Msg_ServerSync_Progress>(50, "News"); },
          [](HubTrayTest&, SysTray& tray) {
              EXPECT_TRUE(Overlay(tray).isVisible());
              // Animation 4 is what lets the -1 cases below differ: the same message hides
              // progress but leaves a notice standing.
              EXPECT_EQ(Overlay(tray).GetAnimationIndex(), 4);
              EXPECT_EQ(Overlay(tray).GetText(), "News");
          } },
        { "4103 -1 after progress: hidden", nothing,
          [](HubTrayTest& t) { t.m_Tray->OnMessage(std::make_unique<Msg_ServerSync_Progress>(50, "News").get()); },
          [] { return std::make_unique<Msg_ServerSync_Progress>(-1, ""); },
          [](HubTrayTest&, SysTray& tray) { EXPECT_FALSE(Overlay(tray).isVisible()); } },
        { "4103 -1 over a notice: the notice stays", nothing,
          [](HubTrayTest& t) { t.m_Tray->OnMessage(std::make_unique<Msg_ServerSync_DownloadFailed>().get()); },
          [] { return std::make_unique<Msg_ServerSync_Progress>(-1, ""); },
          [](HubTrayTest&, SysTray& tray) { EXPECT_TRUE(ShowsNotice(tray, SysTray::Notices::NotConnected)); } },
        { "0xF000 without an installed tool: nothing opens", newerInstaller, nothing,
          [] { return std::make_unique<Msg_ReleaseNote_LaunchApp>(KC_SoftwareItem::ToolItemID); },
          [](HubTrayTest& t, SysTray&) { EXPECT_TRUE(t.m_Desktop.opened.isEmpty()); } },
        { "0xF001: the verified installer opens", newerInstaller, nothing,
          [] { return std::make_unique<Msg_ReleaseNote_InstallApp>(KC_SoftwareItem::ToolItemID); },
          [](HubTrayTest& t, SysTray&) {
              // The ASSERT guards the index on the next line; with nothing opened it would read
              // past the list.
              ASSERT_EQ(t.m_Desktop.opened.size(), 1);
              EXPECT_EQ(t.m_Desktop.opened[0].getFileName(), "TarvikSetup_9.00.0001.dmg");
          } },
        { "0xF001 of an item that is no software: nothing opens", newerInstaller, nothing,
          [] { return std::make_unique<Msg_ReleaseNote_InstallApp>(12); },
          [](HubTrayTest& t, SysTray&) { EXPECT_TRUE(t.m_Desktop.opened.isEmpty()); } },
        { "an unknown id: nothing", nothing, nothing, [] { return std::make_unique<OtherMessage>(); },
          [](HubTrayTest& t, SysTray& tray) {
              EXPECT_FALSE(tray.GetHubWindow().isVisible());
              EXPECT_FALSE(tray.GetSupportWindow().isVisible());
              EXPECT_FALSE(Overlay(tray).isVisible());
              // The fixture's server never answers the tray's own pass, so this flag stays false
              // unless a finished message sets it.
              EXPECT_FALSE(tray.IsSyncFinished());
              EXPECT_TRUE(t.m_Desktop.opened.isEmpty());
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A tray of its own per case, built once the case's folders are written.
        if (m_Tray != nullptr)
            m_Tray->GetCache().removeChangeListener(&m_Scans);
        m_Tray.reset();
        // Start() waits for a count of exactly 1. A 1 left over would end the wait before the new
        // scan, and the 2 left by a rescan case would become 3 and never match.
        m_Scans.count = 0;
        SoftwareCache().deleteRecursively();
        if (c.files)
            c.files(*this);
        Start();
        // Start() and the files step fail by ASSERT, which returns from them alone; without this
        // check the loop would go on with a tray that is not ready.
        if (HasFatalFailure())
            return;
        if (c.act)
            c.act(*this);
        // Cleared after the act step, so the list holds what this one message opened.
        m_Desktop.opened.clear();
        m_Tray->OnMessage(c.message().get());
        c.check(*this, *m_Tray);
    }
}

TEST_F(HubTrayTest, TheTrayReceivesItsIdsFromTheBus)
{
    Start();
    MessageQueue::QueueMessage(new Msg_ShowTab(AMID_ShowFirmware));
    // A queued message is delivered on the message thread, so nothing changes until the loop runs.
    ASSERT_TRUE(m_Loop.RunUntil([&] { return m_Tray->GetHubWindow().isVisible(); }));
    EXPECT_EQ(m_Tray->GetHubWindow().GetMainComponent().GetSelectedTab(), MainComponent::Tab_Firmware);
    // Each show toggles.
    MessageQueue::QueueMessage(new Msg_ShowTab(AMID_ShowApps));
    // The second message names another tab and still hides the window: the toggle goes by
    // visibility, not by the tab asked for.
    ASSERT_TRUE(m_Loop.RunUntil([&] { return ! m_Tray->GetHubWindow().isVisible(); }));
}

TEST_F(HubTrayTest, AClickOpensTheWindowAndClearsTheDot)
{
    // Written before Start(), since the dot message takes effect only if the scan has found a
    // newer installer.
    WriteInstaller("TarvikSetup_9.00.0001.dmg");
    Start();
    m_Tray->OnMessage(std::make_unique<Msg_ShowNotificationDot>().get());
    ASSERT_TRUE(m_Tray->HasNewSoftware());

    // Calls the handler directly with a made-up event, because the test's X server has no tray in
    // which an icon could be clicked.
    const auto click = [&](juce::ModifierKeys mods) {
        const auto now = juce::Time::getCurrentTime();
        m_Tray->mouseDown(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, mods, 1.0f, 0.0f,
                                           0.0f, 0.0f, 0.0f, m_Tray.get(), m_Tray.get(), now, {}, now, 1, false));
    };
    click(juce::ModifierKeys::leftButtonModifier);
    EXPECT_TRUE(m_Tray->GetHubWindow().isVisible());
    EXPECT_EQ(m_Tray->GetHubWindow().GetMainComponent().GetSelectedTab(), MainComponent::Tab_Apps);
    // The installer is still in the cache, so it is the click that takes the dot away, not a
    // change of the files.
    EXPECT_FALSE(m_Tray->HasNewSoftware());
    EXPECT_EQ(m_Tray->GetIconPictureName(), "tray_production.png");
    click(juce::ModifierKeys::leftButtonModifier);
    EXPECT_FALSE(m_Tray->GetHubWindow().isVisible());

    // In mode 0 a right click opens the window too: no mode menu is offered.
    WriteMarker(0);
    WorkingModeMonitor::m_pInstance->timerCallback();
    ASSERT_EQ(WorkingModeMonitor::m_pInstance->GetWorkingMode(), WM_HardProduction);
    // The click before left the window hidden, so seeing it now is the work of the right click.
    click(juce::ModifierKeys::rightButtonModifier);
    EXPECT_TRUE(m_Tray->GetHubWindow().isVisible());
}

TEST(SysTrayModeMenu, RowsFollowTheModeAndTheMask)
{
    struct Case
    {
        int mode, mask;
        const char* rows; // "header" then the items; "*" marks the ticked one; empty: no menu
    };
    // Bit 1 of the mask offers Test, bit 2 Development and bit 4 App coding; Production comes with
    // any of them. So mode 1 with mask 2 lists Production, ticked, and Development, while mask 0
    // leaves the bare header. Mode 0 gives no menu even with mask 7.
    const Case cases[] = {
        { 0, 7, "" },
        { 1, 0, "Select Mode" },
        { 1, 1, "Select Mode|Production*|Test" },
        { 2, 1, "Select Mode|Production|Test*" },
        { 1, 2, "Select Mode|Production*|Development" },
        { 4, 4, "Select Mode|Production|App coding*" },
        { 3, 7, "Select Mode|Production|Test|Development*|App coding" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.mode) + " " + juce::String(c.mask));
        const auto menu = SysTray::BuildModeMenu(c.mode, c.mask);
        juce::StringArray rows;
        juce::PopupMenu::MenuItemIterator items(menu);
        while (items.next())
        {
            const auto& item = items.getItem();
            if (item.isSectionHeader)
            {
                // A header has no id, tick or colour of its own to check, so the item checks below
                // are skipped.
                rows.add(item.text);
                continue;
            }
            rows.add(item.text + (item.isTicked ? "*" : ""));
            // The empty first entry shifts the names so that a position equals a mode: App coding
            // is 4. An unexpected text gives -1 and fails against the item's id.
            const juce::StringArray names { "", "Production", "Test", "Development", "App coding" };
            EXPECT_EQ(item.itemID, names.indexOf(item.text));
            // Development and App coding share the last colour; Production and Test have their
            // own.
            const juce::uint32 colour = item.text == "Production" ? 0xFF64C7CC
                                        : item.text == "Test"     ? 0xFFAAAAAA
                                                                  : 0xFFFF0004;
            EXPECT_EQ(item.colour.getARGB(), colour) << item.text;
        }
        // Joining compares the order as well as the texts, and a menu without rows gives the empty
        // string of the first case.
        EXPECT_EQ(rows.joinIntoString("|"), c.rows);
    }
}

TEST(SysTrayIcon, PicturesFollowTheModeAndTheDot)
{
    struct Case
    {
        int mode;
        bool dot;
        const char* picture;
    };
    // Modes 0 and 1 share the production pictures. 5 and -1 lie just outside the known modes and
    // give an empty name, with or without the dot.
    const Case cases[] = {
        { 0, false, "tray_production.png" },
        { 1, false, "tray_production.png" },
        { 1, true, "tray_production_dot.png" },
        { 2, true, "tray_test_dot.png" },
        { 3, false, "tray_development.png" },
        { 4, true, "tray_appcoding_dot.png" },
        { 5, false, "" },
        { -1, true, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(SysTray::GetIconPictureName(c.mode, c.dot), c.picture);
        // An empty name has no picture to load; for the others, loading proves that the name leads
        // to a 16 by 16 picture.
        if (*c.picture != 0)
        {
            const auto image = SysTray::LoadPicture(c.picture);
            EXPECT_EQ(image.getWidth(), 16);
            EXPECT_EQ(image.getHeight(), 16);
        }
    }
    EXPECT_EQ(SysTray::LoadPicture("tray_template.png").getWidth(), 128);
}

// The test's X server has no tray: the hub window is the only way in, so closing the support form (which hid
// it) brings it back, however often.
TEST_F(HubTrayTest, WithoutATrayClosingTheSupportFormShowsTheHubAgain)
{
    Start();
    // The case rests on this: with an icon shown, closing the form would not have to bring the hub
    // window back.
    ASSERT_FALSE(m_Tray->IsIconShown());
    m_Tray->ShowHubWindowWhileNoTray();
    ASSERT_TRUE(m_Tray->GetHubWindow().isVisible());

    auto& form = m_Tray->GetSupportWindow();
    // The second round starts from the window that the first one brought back, so a return that
    // works just once fails here.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        m_Tray->OnMessage(std::make_unique<Msg_ShowSupportForm>().get());
        ASSERT_TRUE(form.isVisible());
        EXPECT_FALSE(m_Tray->GetHubWindow().isVisible());

        auto* peer = form.getPeer();
        // A component has a peer only while it is on the desktop. It is fetched anew in each
        // round, since showing the form again may create another.
        ASSERT_NE(peer, nullptr);
        // The request goes through the X server, as a window manager would send it, so it takes
        // the same path as a user's close. The handle arrives as a pointer and is turned into the
        // integer X uses for windows.
        testsupport::X11RequestWindowClose(testsupport::X11TestDisplay(),
                                           (unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle());
        // Both conditions are awaited together, as the close arrives as an event and nothing has
        // changed when the request returns.
        EXPECT_TRUE(m_Loop.RunUntil([&] { return ! form.isVisible() && m_Tray->GetHubWindow().isVisible(); }));
    }
}

TEST_F(HubTrayTest, ApplyWorkingModeSetsTheSupportTabTheIconAndANewPass)
{
    struct Case
    {
        int mode;
        bool hideSupport;
        const char* picture;
        const char* modeName;
    };
    // Modes 3 and 4 show the support tab, the others hide it. The final return from 4 to 1 checks
    // that the tab and the picture are set back too, since the same tray serves all rows.
    const Case cases[] = {
        { 0, true, "tray_production.png", "Prod" }, { 1, true, "tray_production.png", "Prod" },
        { 2, true, "tray_test.png", "Test" },       { 3, false, "tray_development.png", "Dev" },
        { 4, false, "tray_appcoding.png", "Cod" },  { 1, true, "tray_production.png", "Prod" },
    };
    Start();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mode);
        WriteMarker(c.mode);
        WorkingModeMonitor::m_pInstance->timerCallback(); // no handler here: the mode is only read
        // Both counts are taken after the mode is read and just before the call, so the one extra
        // pass and log line belong to ApplyWorkingMode.
        const int passes = m_Tray->GetServerSync().GetPassCount();
        const int starts = LogLines("Start sync").size();

        m_Tray->ApplyWorkingMode();
        EXPECT_EQ(m_Settings.m_bHideSupportTab, c.hideSupport);
        EXPECT_EQ(m_Tray->GetHubWindow().GetMainComponent().IsSupportTabVisible(), ! c.hideSupport);
        EXPECT_EQ(m_Tray->GetIconPictureName(), c.picture);
        // The server never answers, so earlier passes may still be waiting; a new one has to be
        // counted all the same.
        EXPECT_EQ(m_Tray->GetServerSync().GetPassCount(), passes + 1);
        const auto lines = LogLines("Start sync");
        ASSERT_EQ(lines.size(), starts + 1);
        // The newest line comes last and ends with the mode's short name, ;Test for mode 2, which
        // shows that the pass started in the new mode.
        EXPECT_TRUE(lines[lines.size() - 1].endsWith(juce::String(";") + c.modeName));
    }
}
