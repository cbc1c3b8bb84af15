// The main menu's entries and rules per working mode and document, its commands, and the header's buttons;
// with screenshots of the window with the menu open in working modes 0 and 3.
#include "document/FactoryDefaultDocument.h"
#include "document/MainMenuMessage_SaveFileAsDialog.h"
#include "document/SystemFileMessages.h"
#include "foundation/MainMenuMessage_SelectPage.h"
#include "network/NetworkModelMessages.h"
#include "tests/support/Screenshots.h"
#include "tests/tool/header/ShellFixture.h"
#include "tool/header/HeaderComponent.h"
#include "tool/header/MainMenu.h"
#include "tool/main/MainComponent.h"
#include "tool/pages/MainMenuMessage_AdvancedModeChanged.h"
#include "tool/shell/MainMenuMessage_NewFile.h"
#include "tool/shell/MainMenuMessage_QueryControl.h"
#include "tool/shell/MainMenuMessage_SaveFile.h"
#include "tool/shell/MainMenuMessage_ShowMainMenu.h"
#include "tests/support/X11TestDisplay.h"

using shelltest::Recorder;

namespace
{
// Before main, so the first window finds the window-manager atoms it needs.
const auto* const s_Display = testsupport::X11TestDisplay();
} // namespace

namespace
{
/** A menu owner with or without a document manager. */
struct MenuOwner : MainMenu::Owner, MultiTarvikManager::Owner
{
    // Null until a test fills manager, which is how the tests below get a menu without a document.
    MultiTarvikManager* GetMultiTarvikManager() override { return manager.get(); }
    bool CheckIFRiskOfDataLost(const juce::String&) override { return true; }
    juce::File FindNewestRemoteCopyForName(const juce::String&) override { return {}; }
    std::unique_ptr<MultiTarvikManager> manager;
};

// One row per entry: the id, then a for advanced, x for disabled and v for ticked, then the text
// and any shortcut in brackets. Id 0 is a separator and becomes "-". An advanced, disabled entry
// 203 thus reads "203ax @RESET TO DEFAULT HELP".
juce::String Describe(const juce::Array<MainMenu::Entry>& entries)
{
    juce::StringArray rows;
    for (const auto& e : entries)
        rows.add(e.id == 0
                     ? juce::String("-")
                     : juce::String(e.id) + (e.advanced ? "a" : "") + (e.enabled ? "" : "x") + (e.ticked ? "v" : "")
                           + " " + e.text + (e.shortcut.isNotEmpty() ? " [" + e.shortcut + "]" : ""));
    // No line break follows the last row, so an expected text for the whole menu must end without
    // one too.
    return rows.joinIntoString("\n");
}

class MenuTest : public shelltest::ShellTest
{
protected:
    // Returns a copy of the first entry with this id. A missing id fails the test but still yields
    // a default entry, so the caller's further checks run on that.
    MainMenu::Entry Find(const juce::Array<MainMenu::Entry>& entries, int id)
    {
        for (const auto& e : entries)
            if (e.id == id)
                return e;
        // ADD_FAILURE rather than an ASSERT, because gtest's fatal assertions can stand only in
        // functions that return void.
        ADD_FAILURE() << "no entry " << id;
        return {};
    }
};

TEST_F(MenuTest, EveryEntryWithItsShortcutInProductionAndTheAdvancedOnesInDevelopment)
{
    // Declared before the menu, which gets its address, so that it is destroyed after it.
    MenuOwner owner;
    owner.manager = std::make_unique<MultiTarvikManager>(owner);
    // With a new document open, the save entries come out enabled, so the expected rows carry no
    // x.
    owner.manager->NewFile();
    MainMenu menu(&owner, "2.05.0030");

    // The whole text is compared, so a moved separator, a changed order or an extra flag fails
    // here as much as a missing entry.
    EXPECT_EQ(Describe(menu.BuildEntries()), "1 @NEW [Ctrl+N]\n"
                                             "2 @OPEN [Ctrl+O]\n"
                                             "-\n"
                                             "4 @SAVE [Ctrl+S]\n"
                                             "6 @SAVE AS...\n"
                                             "-\n"
                                             "9 @NEWS AND UPDATES\n"
                                             "10 @SUPPORT REQUEST\n"
                                             "-\n"
                                             "8 @ADVANCED NETWORK SETTINGS\n"
                                             "7 @PREFERENCES\n"
                                             "-\n"
                                             "99 @QUIT TARVIK");

    // The same menu is asked again: the entries are worked out on each call, so a new mode shows
    // without building a new menu.
    SetWorkingMode(WM_Development);
    const auto entries = menu.BuildEntries();
    // Compares the start alone: the advanced block stands in front and the ordinary entries follow
    // it, beginning with NEW.
    EXPECT_TRUE(Describe(entries).startsWith("200a @TURN ON ADVANCED MODE\n"
                                             "-\n"
                                             "202a @LOAD EXTERNAL HELP\n"
                                             "203ax @RESET TO DEFAULT HELP\n"
                                             "-\n"
                                             "201a @EXPORT TO DEFAULTDATAMODEL.C\n"
                                             "-\n"
                                             "207a @SHOW DIAGNOSTICS\n"
                                             "1 @NEW [Ctrl+N]\n"))
        << Describe(entries);

    // With advanced mode on and an external help file, the first item says so and reset is offered.
    TarvikSettings::SetAdvancedMode(true);
    // Nothing is written at this path. Storing the setting is enough to turn the reset entry from
    // disabled, as in "203ax" above, to enabled.
    TarvikSettings::SetHelpDataFile("/somewhere/help.khlp");
    const auto advanced = menu.BuildEntries();
    EXPECT_EQ(Find(advanced, MainMenu::ID_AdvancedMode).text, "@TURN OFF ADVANCED MODE");
    EXPECT_TRUE(Find(advanced, MainMenu::ID_AdvancedMode).ticked);
    EXPECT_TRUE(Find(advanced, MainMenu::ID_ResetToDefaultHelp).enabled);
}

TEST_F(MenuTest, SavingFollowsTheDocument)
{
    struct Case
    {
        const char* what;
        int document; // 0 none, 1 the factory default, 2 another document
        bool save, saveAs;
    };
    const Case cases[] = {
        { "no document", 0, false, false },
        { "the factory default", 1, false, true },
        { "a document of the user", 2, true, true },
    };
    for (const auto& c : cases)
    {
        // A fresh owner for each case, so no document is left over from the case before; for case
        // 0 the manager stays null.
        MenuOwner owner;
        if (c.document > 0)
        {
            owner.manager = std::make_unique<MultiTarvikManager>(owner);
            // Both documents get the same bytes below. What makes one the factory default and the
            // other a user's document is the file name.
            const auto file = Library().getChildFile(c.document == 1 ? FactoryDefaultDocument::GetFileName()
                                                                     : juce::String("Studio.rlns"));
            Library().createDirectory();
            file.replaceWithData(FactoryDefaultDocument::GetData(), FactoryDefaultDocument::GetSize());
            owner.manager->OpenFile(file, false, false);
            // Checks the set-up first: if the document were taken for the wrong kind, the
            // expectations on the entries below would mean nothing.
            ASSERT_EQ(owner.manager->GetSystemFile()->IsFactoryDefault(), c.document == 1) << c.what;
        }
        MainMenu menu(&owner, "2.05.0030");
        const auto entries = menu.BuildEntries();
        // The factory default can't be saved over but can be saved under another name, so the two
        // entries differ for it. Without a document both are off, while NEW stays available in
        // each case.
        EXPECT_EQ(Find(entries, MainMenu::ID_Save).enabled, c.save) << c.what;
        EXPECT_EQ(Find(entries, MainMenu::ID_SaveAs).enabled, c.saveAs) << c.what;
        EXPECT_TRUE(Find(entries, MainMenu::ID_New).enabled) << c.what;
    }
}

TEST_F(MenuTest, ChoicesPostTheirCommandsAndQuitAsksNothing)
{
    MenuOwner owner;
    // This owner has no document manager, so the choices below have to work without a document.
    MainMenu menu(&owner, "2.05.0030");
    Recorder recorder({ MainMenuMessage_NewFile::TypeId, MainMenuMessage_SaveFileAsDialog::TypeId,
                        MainMenuMessage_AdvancedModeChanged::TypeId });
    shelltest::Asker asker;
    QuestionAsker::SetInstance(&asker);
    int quits = 0;
    // Counts the quits instead of ending anything, so the test goes on after the quit entry is
    // chosen.
    menu.m_OnQuit = [&] { ++quits; };

    // Shown by hand so that the check after the two choices proves that choosing an entry hides
    // the overlay. It is shown again before quit for the same reason, where the overlay has to
    // stay.
    menu.setVisible(true);
    menu.OnItemChosen(MainMenu::ID_New);
    menu.OnItemChosen(MainMenu::ID_SaveAs);
    EXPECT_FALSE(menu.isVisible());
    menu.setVisible(true);
    menu.OnItemChosen(MainMenu::ID_Quit);
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(asker.asked.isEmpty()) << "the menu's quit asks nothing";
    EXPECT_TRUE(menu.isVisible()) << "the overlay stays while the tool ends";

    // The advanced mode switches only in the developer modes; elsewhere it is switched off.
    SetWorkingMode(WM_Development);
    // The setting starts off, so this choice turns it on. The check reads the stored value by its
    // key, and the same choice in production mode then has to bring it back to false.
    menu.OnItemChosen(MainMenu::ID_AdvancedMode);
    EXPECT_TRUE(m_Settings.getUserSettings()->getBoolValue(TarvikSettings::Keys::AdvancedMode));
    SetWorkingMode(WM_Production);
    menu.OnItemChosen(MainMenu::ID_AdvancedMode);
    EXPECT_FALSE(m_Settings.getUserSettings()->getBoolValue(TarvikSettings::Keys::AdvancedMode));

    // Waits for at least three, not exactly three, because the advanced mode is chosen twice and
    // may report twice. The checks that follow look for each type in any order.
    EXPECT_TRUE(m_Loop.RunUntil([&] { return recorder.seen.size() >= 3; }));
    EXPECT_TRUE(recorder.seen.contains(MainMenuMessage_NewFile::TypeId));
    EXPECT_TRUE(recorder.seen.contains(MainMenuMessage_SaveFileAsDialog::TypeId));
    EXPECT_TRUE(recorder.seen.contains(MainMenuMessage_AdvancedModeChanged::TypeId));
}

class HeaderTest : public shelltest::ShellTest
{
protected:
    // The base class has started the bus, the settings and the look and feel by the time m_Header
    // is constructed, and m_Header is destroyed before them.
    HeaderTest()
    {
        // The layout is calculated before setBounds, which makes JUCE call resized(), so the sizes
        // for a width of 1280 are in place by then.
        LayOut(1280, 828);
        m_Header.setBounds(0, 0, 1280, 42);
    }

    HeaderComponent m_Header;
};

TEST_F(HeaderTest, ButtonsPostTheirCommandsAndAHiddenPageGivesWayToTheFirstVisible)
{
    Recorder recorder({ MainMenuMessage_SelectPage::TypeId, MainMenuMessage_ShowMainMenu::TypeId,
                        MainMenuMessage_SaveFile::TypeId, MainMenuMessage_QueryControl::TypeId });
    // triggerClick delivers the click later through the message loop, so nothing is recorded until
    // RunUntil below runs it. Four clicks have to give four messages of the watched types.
    m_Header.GetPageButton(PageID_SystemAssets)->GetInnerButton().triggerClick();
    m_Header.GetMenuButton().GetInnerButton().triggerClick();
    m_Header.GetSaveButton().GetInnerButton().triggerClick();
    m_Header.GetTakeOverButton().GetInnerButton().triggerClick();
    EXPECT_TRUE(m_Loop.RunUntil([&] { return recorder.seen.size() == 4; }));
    EXPECT_TRUE(recorder.seen.contains(MainMenuMessage_SelectPage::TypeId));

    // Selecting a page moves the toggle at once, without a turn of the message loop, and takes it
    // off the other page's button.
    m_Header.SetCurrentPage(PageID_SystemConfiguration);
    EXPECT_TRUE(m_Header.GetPageButton(PageID_SystemConfiguration)->getToggleState());
    EXPECT_FALSE(m_Header.GetPageButton(PageID_SelectDevices)->getToggleState());

    // With the first page hidden, asking for it leads to SystemAssets, the first page still
    // visible, and the toggle follows the page really chosen.
    m_Header.GetPageButton(PageID_SelectDevices)->setVisible(false);
    m_Header.SetCurrentPage(PageID_SelectDevices);
    EXPECT_EQ(m_Header.GetCurrentPage(), PageID_SystemAssets);
    EXPECT_TRUE(m_Header.GetPageButton(PageID_SystemAssets)->getToggleState());
    // An id outside the header's pages is not taken over: the header stays at SystemAssets.
    m_Header.SetCurrentPage((PageIDs) 42);
    EXPECT_EQ(m_Header.GetCurrentPage(), PageID_SystemAssets);
}

TEST_F(HeaderTest, SaveAndTakeOverShowTheDocumentsStateAndTheOnlinePageNeedsTheNetwork)
{
    // The messages below carry a plain pointer to the document; this reference keeps it alive
    // while they are delivered.
    SystemFile::Ptr document(new SystemFile());
    document->BuildNativeDataModel(false);
    // Cleared before the load message goes out, so the header finds an unmodified document and has
    // no reason to show the save button.
    document->ClearModifiedFlag();
    MessageQueue::QueueMessage(new SystemFileMessage_OnLoadOrNewFile(document.get()));
    // A button that stays hidden gives no event to wait for, so the loop runs for a fixed time
    // before the check.
    m_Loop.RunFor(100);
    EXPECT_FALSE(m_Header.GetSaveButton().isVisible());
    EXPECT_FALSE(m_Header.GetTakeOverButton().isVisible());

    // Both states are set before the change message is queued, since the header brings its buttons
    // up to date when it handles that message.
    document->SetModifiedFlag(false);
    document->m_ControlledElsewhere = true;
    MessageQueue::QueueMessage(new SystemFileMessage_OnChange(document.get()));
    m_Loop.RunFor(100);
    EXPECT_TRUE(m_Header.GetSaveButton().isVisible());
    EXPECT_TRUE(m_Header.GetTakeOverButton().isVisible());

    // The online page's button starts disabled, is enabled when the network reports that it is
    // running, and is disabled again on disconnect.
    auto* online = m_Header.GetPageButton(PageID_OnlineSystems);
    EXPECT_FALSE(online->isEnabled());
    MessageQueue::QueueMessage(new NetworkModelMessages_OnUpAndRunning());
    m_Loop.RunFor(100);
    EXPECT_TRUE(online->isEnabled());
    MessageQueue::QueueMessage(new NetworkModelMessages_OnDisconnect());
    m_Loop.RunFor(100);
    EXPECT_FALSE(online->isEnabled());
}

/** The open and save-as popups as the main component shows them, over a library of three documents. */
TEST_F(MenuTest, TheFilePopupsOverTheWindow)
{
    for (const char* name : { "Main hall", "Arena 2", "Arena 10" })
    {
        SystemFile::Ptr document(new SystemFile());
        document->m_SystemName = name;
        document->AddNewAsset(DT_Channel);
        juce::MemoryBlock json;
        document->SaveToJSONString(json, true);
        // Has to exist before the file is written; on the later rounds the folder is already there
        // and the call changes nothing.
        Library().createDirectory();
        Library().getChildFile(juce::String(name) + ".rlns").replaceWithData(json.getData(), json.getSize() - 1);
        juce::Thread::sleep(1100); // distinct times to the second
    }

    juce::DocumentWindow window("TARVIK", juce::Colours::black, 0);
    window.setUsingNativeTitleBar(true);
    // The window doesn't own this component, so the test deletes it itself at the end.
    auto* main = new MainComponent();
    // False keeps the window from fitting itself to its content; setBounds below decides the size.
    window.setContentNonOwned(main, false);
    window.setBounds(20, 20, 1280, 870);
    window.setVisible(true);
    ProgressOverlay::Hide();

    struct Shot
    {
        PopupContentBase* popup;
        const char* file;
    };
    const Shot shots[] = { { main->GetSystemFileChooser(), "open-popup.png" },
                           { main->GetSystemFileSaveAs(), "save-as-popup.png" } };
    for (const auto& shot : shots)
    {
        PopupManager::ShowPopup(shot.popup);
        m_Loop.RunFor(1500);
        const auto image = main->createComponentSnapshot(main->getLocalBounds());
        const auto file = testsupport::ScreenshotFolder("tool").getChildFile(shot.file);
        // A JUCE FileOutputStream continues at the end of an existing file, so without the
        // deletion the new picture would be appended to the one from an earlier run.
        file.deleteFile();
        juce::FileOutputStream out(file);
        EXPECT_TRUE(juce::PNGImageFormat().writeImageToStream(image, out));
        // Closed and given time to go before the next round, so that the second picture doesn't
        // show the first popup.
        PopupManager::m_pInstance->GetView().Pop();
        m_Loop.RunFor(300);
    }
    // One entry more than the three documents written above.
    EXPECT_EQ(main->GetSystemFileChooser()->GetList().GetItems().size(), 4);

    // Detached before the delete, because the window lives until the end of the test and must not
    // keep a pointer to a deleted component.
    window.clearContentComponent();
    delete main;
}

/** The main component in a window, with the menu opened and photographed. */
struct ScreenshotCase
{
    WorkingMode mode;
    const char* file;
};

class MenuScreenshot : public shelltest::ShellTest, public ::testing::WithParamInterface<ScreenshotCase>
{
protected:
    // gtest sets the parameter before it constructs the fixture, so the base class can already
    // start in the mode of this case.
    MenuScreenshot() : ShellTest(GetParam().mode) {}
};

TEST_P(MenuScreenshot, TheWindowWithTheMenuOpen)
{
    juce::DocumentWindow window("TARVIK", juce::Colours::black, 0);
    window.setUsingNativeTitleBar(true);
    auto* main = new MainComponent();
    window.setContentNonOwned(main, false);
    window.setBounds(20, 20, 1280, 870);
    window.setVisible(true);
    ProgressOverlay::Hide();
    m_Loop.RunFor(300);

    juce::Image shot;
    // Scheduled before Show, since the picture can already be there when Show returns; the check
    // after it therefore looks at the image first and runs the loop only if it is still missing.
    // The callback uses the test's locals by reference, so the test has to wait for it.
    juce::Timer::callAfterDelay(700, [&] {
        shot = main->createComponentSnapshot(main->getLocalBounds());
        juce::Graphics g(shot);
        // The menu is a window of its own: painted over the main component where it stands.
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        {
            auto* c = juce::Desktop::getInstance().getComponent(i);
            // The main window's content is in the snapshot already, and hidden components would
            // add things that aren't on the screen.
            if (c == &window || ! c->isVisible())
                continue;
            // Turns screen coordinates into the snapshot's own: a menu at 30, 70 over a main
            // component at 20, 20 is painted at 10, 50.
            const auto at = c->getScreenPosition() - main->getScreenPosition();
            g.drawImageAt(c->createComponentSnapshot(c->getLocalBounds()), at.x, at.y);
        }
        // Closes the menu once the picture is taken; the check at the end expects the overlay to
        // have gone with it.
        juce::PopupMenu::dismissAllActiveMenus();
    });
    main->GetMainMenu()->Show();
    // On a busy machine the menu can be closed before the picture is due (a late start-up report suspends and
    // resumes the window); the picture is then taken without it rather than missed.
    ASSERT_TRUE(shot.isValid() || m_Loop.RunUntil([&] { return shot.isValid(); }, 10000));

    const auto file = testsupport::ScreenshotFolder("tool").getChildFile(GetParam().file);
    file.deleteFile();
    juce::FileOutputStream out(file);
    EXPECT_TRUE(juce::PNGImageFormat().writeImageToStream(shot, out));
    EXPECT_FALSE(main->GetMainMenu()->isVisible()) << "dismissing hides the overlay";

    window.clearContentComponent();
    delete main;
}

// Each mode has a file name of its own, so one run doesn't replace the other's picture. A further
// row adds a further run of the test.
const ScreenshotCase kScreenshots[] = {
    { WM_HardProduction, "menu-mode0.png" },
    { WM_Development, "menu-mode3.png" },
};
INSTANTIATE_TEST_SUITE_P(Modes, MenuScreenshot, ::testing::ValuesIn(kScreenshots));
} // namespace
