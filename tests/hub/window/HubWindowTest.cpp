// The hub window and its main component: geometry, Show and Hide, the menu's rows, About, and screenshots of
// every tab in two working modes with the menu open.
#include "tests/hub/tray/HubTrayFixture.h"

#include "hub/app/DovrelApplication.h"
#include "content/KC_InstalledTool.h"
#include "hub/messages/AppMessageIDs.h"
#include "tests/support/Screenshots.h"
#include "tests/support/X11TestDisplay.h"
#include "widgets/popups/KMenuRow.h"

// Nothing below reads this pointer. The call is made for its effect during static initialisation,
// ahead of the test bodies, which create components and desktop windows.
const auto* const s_Display = testsupport::X11TestDisplay();

namespace
{
using Rect = juce::Rectangle<int>;

// Adds look-and-feel setup, cache content and screenshot helpers to the tray fixture. A test that
// needs the whole hub calls Start() itself, so files written before that call are already there
// when the hub comes up.
class HubWindowTest : public hubtest::HubTrayTest
{
protected:
    // The same mode goes to the base fixture and into the folder suffix, so that the content
    // written by the helpers lands in the cache folders of the mode the hub runs in. The default
    // argument gives TEST_F the default constructor it needs.
    explicit HubWindowTest(int mode = 1)
        : HubTrayTest(mode), m_Suffix(WorkingModeMonitor::GetCacheFolderSuffix((WorkingMode) mode))
    {
        // Registered here and not in Start(), because the geometry test builds a MainComponent
        // without starting the hub and still needs the colours and images.
        DovrelApplication::AddCustomColours(m_LookAndFeel);
        DovrelApplication::RegisterHubImages(m_LookAndFeel.GetImageResources());
    }

    // The assertion is fatal only inside this helper: on a failed write it returns from Write, and
    // the caller carries on unless it checks HasFatalFailure().
    void Write(const juce::String& relativePath, const juce::String& text)
    {
        auto file = m_Folders.GetMakerFolder().getChildFile(relativePath);
        file.getParentDirectory().createDirectory();
        // The two false flags give UTF-8 without a byte order mark, and the null line ending
        // leaves the \n characters in the text as they are.
        ASSERT_TRUE(file.replaceWithText(text, false, false, nullptr));
    }

    /** Content for every tab: hub news, the tool's notes with an older tool installed and a newer installer,
        notes of two device models. */
    void WriteContent()
    {
        // The folder name carries the mode's suffix directly, with no separator added here, so any
        // separator has to be part of the suffix.
        const auto news = "news" + m_Suffix + "/";
        Write(news + "dovrelnews.txt",
              "#NEWS|20261201|Dovrel 2.03\n<h3>Welcome to Dovrel 2.03</h3><p>The hub now shows release notes of "
              "every product and firmware in one place.</p>\n#NEWS|20260601|Dovrel 2.02\n<p>Faster downloads.</p>");
        Write(news + "tarviknews.txt", "#NEWS|20261120|Tarvik 2.05\n<p>New: <b>bulk firmware update</b> for all "
                                       "beltpacks of a system.</p><ul><li>Faster discovery</li><li>Fixes</li></ul>\n"
                                       "#NEWS|20260501|Tarvik 2.04\n<p>Role editor.</p>");
        Write(news + "kl4_release_notes.txt", "#NEWS|20261001|KL4 3.1\n<p>Longer battery life.</p>");
        Write(news + "kt6_release_notes.txt",
              "#NEWS|20260901|KT6 1.4\n<p>Brighter display.</p>\n#NEWS|20260101|1.3\nx");
        WriteInstaller("TarvikSetup_2.05.0031.dmg", true, m_Suffix);
        const auto program = m_Folders.GetMakerFolder().getChildFile("Programs/Tarvik.app");
        // The app bundle is just an empty folder. The installed version comes from the text handed
        // to Write: 2.04.0012, against 2.05.0031 in the installer's file name.
        program.createDirectory();
        ASSERT_TRUE(KC_InstalledTool::Write(m_Folders.GetMakerFolder(), program, "2.04.0012"));
    }

    // Paints the component and its children into a cleared ARGB image of the component's own size.
    // Other desktop windows are not part of it, which is why the popup menu needs a snapshot of
    // its own.
    static juce::Image Snapshot(juce::Component& component)
    {
        juce::Image image(juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
        juce::Graphics g(image);
        component.paintEntireComponent(g, false);
        return image;
    }

    static void Save(const juce::Image& image, const juce::String& name)
    {
        const auto png = testsupport::ScreenshotFolder("hub").getChildFile(name);
        // FileOutputStream appends to a file that exists, so a picture left by an earlier run has
        // to go first or the new PNG would follow the old bytes.
        png.deleteFile();
        juce::FileOutputStream out(png);
        juce::PNGImageFormat format;
        EXPECT_TRUE(out.openedOk() && format.writeImageToStream(image, out)) << name;
    }

    // A member of the fixture and not a free function, since it uses the protected loop, tray and
    // content helpers. Both working-mode tests share it.
    void ScreenshotsOfEveryTab(const juce::String& prefix);

    const juce::String m_Suffix; // of the working mode's cache folders
};

// TEST_F constructs its fixture without arguments, so a second working mode needs a class of its
// own to pass the mode on.
class HubWindowDevelopmentTest : public HubWindowTest
{
protected:
    HubWindowDevelopmentTest() : HubWindowTest(3) {}
};

// isVisible() reads the button's own flag, not whether it is on screen, so the count also works
// for a MainComponent that was never put on the desktop.
int VisibleTabs(MainComponent& main)
{
    int count = 0;
    for (int i = 0; i < 4; ++i)
        count += main.GetTabButton(i).isVisible() ? 1 : 0;
    return count;
}
} // namespace

TEST_F(HubWindowTest, GeometryOfHeaderTabsAndPanels)
{
    // Three null collaborators are enough for layout and tab switching, so no tray is started
    // here. setSize() triggers the layout that the checks below read.
    MainComponent main(nullptr, nullptr, nullptr);
    main.setSize(450, 600);
    EXPECT_EQ(main.GetHeader().getBounds(), Rect(0, 0, 450, 42));
    // Centred in the header: (450 - 42) / 2 = 204.
    EXPECT_EQ(main.GetRefreshButton().getBounds(), Rect(204, 0, 42, 42));
    EXPECT_EQ(VisibleTabs(main), 4);
    // Inside margins of 7 there are 436 pixels. Four tabs with gaps of 2 get (436 - 6) / 4 = 107
    // whole pixels each, a step of 109. The last one therefore ends at 441, two pixels short of
    // the panels' right edge at 443.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(main.GetTabButton(i).getBounds(), Rect(7 + i * 109, 49, 107, 42)) << i;
    EXPECT_EQ(main.GetTabButton(3).getRight(), 441);
    // The loop covers three panels, as a click on SUPPORT switches to none. The top is 49 + 42 + 7
    // = 98, and the height 600 - 98 - 7 = 495.
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(main.GetPanel(i).getBounds(), Rect(7, 98, 436, 495)) << i;
        EXPECT_EQ(main.GetPanel(i).isVisible(), i == MainComponent::Tab_Apps) << i;
    }
    EXPECT_EQ(main.GetHeader().GetMenuButton().getBounds(), Rect(0, 0, 42, 42));
    EXPECT_EQ(main.GetHeader().GetLogo().getRight(), 443);
    EXPECT_GT(main.GetHeader().GetLogo().getX(), main.GetRefreshButton().getRight());
    main.GetMainMenu().setBounds(main.getLocalBounds());
    EXPECT_EQ(main.GetMainMenu().GetTitleBar(), Rect(42, 0, 234, 42));
    EXPECT_EQ(main.GetMainMenu().GetTitle(), "DOVREL 2.03.0004");

    main.SetSupportTabVisible(false);
    EXPECT_EQ(VisibleTabs(main), 3);
    // With SUPPORT hidden the other three share the width again: (436 - 4) / 3 = 144, a step of
    // 146, and this time the last tab ends exactly at 443.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(main.GetTabButton(i).getBounds(), Rect(7 + i * 146, 49, 144, 42)) << i;

    // SUPPORT posts its message and changes neither the panel nor a toggle.
    struct SupportCounter : MessageHandler
    {
        SupportCounter() : MessageHandler({ AMID_ShowSupportForm }) {}
        void OnMessage(MessageBaseClass*) override { ++count; }
        int count = 0;
    } support;
    main.SetSupportTabVisible(true);
    main.buttonClicked(&main.GetTabButton(MainComponent::Tab_Support));
    // The message is posted, not sent directly, so the count can be read only after the loop has
    // had time to deliver it.
    m_Loop.RunFor(100);
    EXPECT_EQ(support.count, 1);
    EXPECT_EQ(main.GetSelectedTab(), MainComponent::Tab_Apps);
    EXPECT_FALSE(main.GetTabButton(MainComponent::Tab_Support).getToggleState());
    EXPECT_TRUE(main.GetTabButton(MainComponent::Tab_Apps).getToggleState());
    main.buttonClicked(&main.GetTabButton(MainComponent::Tab_Firmware));
    EXPECT_TRUE(main.GetPanel(MainComponent::Tab_Firmware).isVisible());
    EXPECT_FALSE(main.GetPanel(MainComponent::Tab_Apps).isVisible());
}

TEST_F(HubWindowTest, ShowTogglesAndChoosesTheTab)
{
    Start();
    // A fatal assertion inside Start() returns only from Start(). Without this check the test
    // would go on and use a tray that may not exist.
    ASSERT_FALSE(HasFatalFailure());
    auto& window = m_Tray->GetHubWindow();
    auto& main = window.GetMainComponent();
    EXPECT_EQ(window.getName(), "Dovrel");
    EXPECT_EQ(window.getWidth(), 450);
    EXPECT_EQ(window.getHeight(), 600);
    EXPECT_TRUE(window.isAlwaysOnTop());
    EXPECT_NE(window.getDesktopWindowStyleFlags() & juce::ComponentPeer::windowIsTemporary, 0);
    EXPECT_EQ(window.getDesktopWindowStyleFlags() & juce::ComponentPeer::windowHasTitleBar, 0);
    EXPECT_FALSE(window.isVisible());

    struct Step
    {
        int id;
        bool visibleAfter;
        int tabAfter;
    };
    // The rows depend on each other, as each starts from the window state the previous one left.
    // An id repeated while its tab is showing hides the window; the unknown id 0x1234 also hides
    // it and leaves the News tab selected.
    const Step steps[] = {
        { AMID_ShowApps, true, MainComponent::Tab_Apps },
        { AMID_ShowApps, false, MainComponent::Tab_Apps },
        { AMID_ShowFirmware, true, MainComponent::Tab_Firmware },
        { AMID_ShowFirmware, false, MainComponent::Tab_Firmware },
        { AMID_ShowNews, true, MainComponent::Tab_News },
        { 0x1234, false, MainComponent::Tab_News },
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(juce::String::toHexString(step.id).toStdString());
        window.Show(step.id);
        EXPECT_EQ(window.isVisible(), step.visibleAfter);
        EXPECT_EQ(main.GetSelectedTab(), step.tabAfter);
    }

    // Placed at the top of the display's user area, inside its right edge.
    window.Show(AMID_ShowApps);
    const auto user = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    EXPECT_EQ(window.getY(), user.getY());
    EXPECT_LE(window.getRight(), user.getRight() - 10);

    // Losing activation hides the window.
    ASSERT_TRUE(window.isVisible());
    // Whether the window gets activated depends on the display the test runs on. Only an inactive
    // window can be told that its activation is gone, so the check is skipped when it is active.
    if (! window.isActiveWindow())
    {
        window.activeWindowStatusChanged();
        EXPECT_FALSE(window.isVisible());
    }
    // The branch above may or may not have hidden the window; showing it again gives Hide()
    // something to do in both cases.
    window.setVisible(true);
    window.Hide();
    EXPECT_FALSE(window.isVisible());
}

TEST(HubWindowPlacement, FollowsTheDisplayUnderTheMouse)
{
    const juce::Array<HubWindow::DisplayArea> displays {
        HubWindow::DisplayArea { Rect(0, 0, 1920, 1080), Rect(0, 25, 1920, 1055) },
        HubWindow::DisplayArea { Rect(1920, 0, 1280, 1024), Rect(1920, 0, 1280, 1000) },
    };
    const juce::Point<int> size(450, 600);
    struct Case
    {
        const char* name;
        juce::Point<int> mouse;
        juce::Point<int> expected;
    };
    // The window's left edge follows the mouse until it would come closer than 10 pixels to the
    // right of the user area: 1920 - 10 - 450 = 1460 and 3200 - 10 - 450 = 2740. The top is that
    // of the user area, so 25 on the first display and 0 on the second.
    const Case cases[] = {
        { "first display, left", { 100, 5 }, { 100, 25 } },
        { "first display, far right", { 1900, 5 }, { 1460, 25 } },
        { "second display, far right", { 3190, 5 }, { 2740, 0 } },
        { "second display, left", { 1950, 500 }, { 1950, 0 } },
        { "beyond every display: the nearest", { 5000, 500 }, { 2740, 0 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(HubWindow::GetPlacement(displays, c.mouse, size), c.expected) << c.name;

    // Equal distance to both centres: the later display.
    const juce::Array<HubWindow::DisplayArea> twins {
        HubWindow::DisplayArea { Rect(0, 0, 1000, 1000), Rect(0, 0, 1000, 1000) },
        HubWindow::DisplayArea { Rect(2000, 0, 1000, 1000), Rect(2000, 0, 1000, 1000) },
    };
    // The mouse is 1000 pixels from both centres, (500, 500) and (2500, 500). The later display
    // caps x at 3000 - 460 = 2540, so 1500 stays; the first would have capped it at 540.
    EXPECT_EQ(HubWindow::GetPlacement(twins, { 1500, 500 }, size), juce::Point<int>(1500, 0));
}

TEST(HubMainMenu, RowsByModeAndMask)
{
    const auto production = juce::Colour(0xFF64C7CC), test = juce::Colour(0xFFAAAAAA), red = juce::Colour(0xFFFF0004);
    struct Case
    {
        int mode;
        int mask;
        const char* layout; // H header, - separator, digits item ids in order (a for 98, q for 99)
        int ticked;
    };
    // Mask bit 1 brings item 2, bit 2 item 3 and bit 4 item 4, and item 1 comes with any of them.
    // Mode 2 with mask 4 gives items 1 and 4 and no tick, because its own item is not offered.
    // Mode 0 has no mode section at all, whatever the mask of 7 permits.
    const Case cases[] = {
        { 0, 7, "a-q", 0 },     { 1, 0, "H-a-q", 0 },   { 1, 7, "H1234-a-q", 1 }, { 3, 7, "H1234-a-q", 3 },
        { 2, 4, "H14-a-q", 0 }, { 4, 4, "H14-a-q", 4 }, { 2, 1, "H12-a-q", 2 },   { 3, 2, "H13-a-q", 3 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.mode) + " " + juce::String(c.mask));
        const auto rows = MainMenu::BuildRows(c.mode, c.mask);
        juce::String layout;
        for (const auto& row : rows)
        {
            if (row.kind == MainMenu::Row::Header)
            {
                layout << "H";
                EXPECT_EQ(row.caption, "SELECT MODE");
            }
            else if (row.kind == MainMenu::Row::Separator)
                layout << "-";
            else if (row.id == MainMenu::ID_About)
                layout << "a";
            else if (row.id == MainMenu::ID_Quit)
                layout << "q";
            else
                layout << row.id;
            if (row.kind == MainMenu::Row::Item)
                EXPECT_EQ(row.ticked, row.id == c.ticked) << row.id;
        }
        EXPECT_EQ(layout, c.layout);
    }
    struct Expected
    {
        int id;
        const char* caption;
        const char* text;
        juce::Colour colour;
    };
    const Expected expected[] = {
        { 1, "@PRODUCTION", "Production", production },
        { 2, "@TEST", "Test", test },
        { 3, "@DEVELOPMENT", "Development", red },
        { 4, "@APP CODING", "Coding", red },
        { 98, "@ABOUT DOVREL", "About", juce::Colours::transparentBlack },
        { 99, "@QUIT DOVREL", "Quit", juce::Colours::transparentBlack },
    };
    const auto rows = MainMenu::BuildRows(1, 7);
    for (const auto& e : expected)
    {
        const auto* row = std::find_if(rows.begin(), rows.end(), [&](const MainMenu::Row& r) {
            return r.kind == MainMenu::Row::Item && r.id == e.id;
        });
        // Must be fatal, as the lines below dereference the iterator.
        ASSERT_NE(row, rows.end()) << e.id;
        EXPECT_EQ(row->caption, e.caption);
        EXPECT_EQ(row->text, e.text);
        EXPECT_EQ(row->colour, e.colour) << e.id;
    }
}

TEST_F(HubWindowTest, AboutShowsTheVersionAndModeItemsSetTheMode)
{
    Start();
    ASSERT_FALSE(HasFatalFailure());
    auto& window = m_Tray->GetHubWindow();
    window.Show(AMID_ShowApps);
    auto& main = window.GetMainComponent();
    int closed = 0;
    main.m_OnMenuClosed = [&] { ++closed; };

    // Called directly with the id a menu would return, so no popup has to be opened or clicked.
    main.OnMenuResult(MainMenu::ID_About);
    auto& overlay = main.GetProgressOverlay();
    EXPECT_TRUE(overlay.IsShown());
    EXPECT_EQ(overlay.GetAnimationIndex(), MainComponent::AboutAnimation);
    EXPECT_EQ(overlay.GetText(), "Dovrel V2.03.0004");
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(main.GetMainMenu().isVisible());

    // The marker is written and read back at the monitor's next look.
    main.OnMenuResult(3);
    auto* monitor = WorkingModeMonitor::m_pInstance;
    // The mode changes only when the monitor looks again, so the wait is generous and ends as soon
    // as the condition holds.
    EXPECT_TRUE(m_Loop.RunUntil([&] { return monitor->GetWorkingMode() == WM_Development; }, 20000));
    // 0 is what a JUCE popup menu returns when it is dismissed without a choice. The mode stays,
    // but the closing is still reported, which makes three with About and item 3.
    main.OnMenuResult(0);
    m_Loop.RunFor(100);
    EXPECT_EQ(monitor->GetWorkingMode(), WM_Development);
    EXPECT_EQ(closed, 3);
}

void HubWindowTest::ScreenshotsOfEveryTab(const juce::String& prefix)
{
    WriteContent();
    Start();
    ASSERT_FALSE(HasFatalFailure());
    auto& window = m_Tray->GetHubWindow();
    auto& main = window.GetMainComponent();
    window.Show(AMID_ShowApps);
    m_Loop.RunFor(300);
    const char* names[] = { "news", "apps", "firmware" };
    for (int tab = 0; tab < 3; ++tab)
    {
        main.SelectTab(tab);
        m_Loop.RunFor(200);
        main.GetProgressOverlay().setVisible(false); // the pass's progress against the silent server
        Save(Snapshot(window), prefix + "_" + names[tab] + ".png");
    }

    // The menu: the overlay in the window and the popup menu's own window drawn at its place.
    main.SelectTab(MainComponent::Tab_Apps);
    auto& overlay = main.GetMainMenu();
    overlay.setVisible(true);
    overlay.toFront(false);
    auto* monitor = WorkingModeMonitor::m_pInstance;
    // Built from the monitor's live mode and mask, so the tick and the mode items in the picture
    // belong to the fixture's working mode.
    auto menu = MainMenu::BuildMenu(MainMenu::BuildRows(monitor->GetWorkingMode(), monitor->GetPermittedMask()));
    const int before = juce::Desktop::getInstance().getNumComponents();
    menu.showMenuAsync(juce::PopupMenu::Options()
                           .withMinimumWidth(overlay.GetTitleBar().getRight() - overlay.GetMenuButton().getX())
                           .withStandardItemHeight(25)
                           .withTargetComponent(&overlay.GetMenuButton()));
    // The popup opens asynchronously as a desktop window of its own, so a rising component count
    // is the sign that it is there.
    ASSERT_TRUE(m_Loop.RunUntil([&] { return juce::Desktop::getInstance().getNumComponents() > before; }, 5000));
    m_Loop.RunFor(300);
    // The popup opened last, so it is taken from the end of the desktop's list.
    auto* popup = juce::Desktop::getInstance().getComponent(juce::Desktop::getInstance().getNumComponents() - 1);
    ASSERT_NE(popup, nullptr);
    main.GetProgressOverlay().setVisible(false);
    auto canvas = Snapshot(window);
    {
        juce::Graphics g(canvas);
        // Both positions are in screen coordinates; their difference is the popup's place within
        // the window's picture. The inner scope ends the Graphics before the canvas is saved.
        const auto at = popup->getScreenPosition() - window.getScreenPosition();
        g.drawImageAt(Snapshot(*popup), at.x, at.y);
    }
    Save(canvas, prefix + "_menu.png");
    juce::PopupMenu::dismissAllActiveMenus();
    // Dismissing takes effect through the message loop, so it runs once more before the test tears
    // down.
    m_Loop.RunFor(200);
    overlay.setVisible(false);
}

TEST_F(HubWindowTest, ScreenshotsInProduction)
{
    // Writes four pictures, for news, apps, firmware and the menu, each starting with this prefix.
    // No pixels are compared: the test fails only if starting, opening the popup or writing a file
    // does.
    ScreenshotsOfEveryTab("hub_window_mode1");
}

TEST_F(HubWindowDevelopmentTest, ScreenshotsInDevelopment)
{
    ScreenshotsOfEveryTab("hub_window_mode3");
}
