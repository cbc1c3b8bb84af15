// The role and I/O settings page: which selectors and entries a document shows in each working mode, the entry
// chosen on activation, the working-mode message, the defaults editor taking the list's place, the leave check
// for wireless users, and the role entries' counts and plus buttons.
#include "foundation/MainMenuMessage_WorkingModeChanged.h"
#include "foundation/MessageQueue.h"
#include "tests/support/Screenshots.h"
#include "tests/tool/pages/roleio/RoleIOFixture.h"
#include "tool/pages/roleio/PageRoleIOConfig_DeviceRoles.h"

namespace
{
using roleiotest::RoleIOTest;
using SI = PageRoleIOConfig::SelectorIndex;

// Walks a table of documents and working modes and checks the whole visible state of the page for
// each. The families decide which role and I/O entries appear, the options add the wireless and
// patch entries, and the mode alone decides whether the defaults selector is there.
TEST_F(RoleIOTest, SelectorsAndEntriesFollowTheDocumentAndTheWorkingMode)
{
    // Powers of two, so a case can join families in one int: BP | WM | SS is 7, and `families &
    // WM` picks the desktop stations out of it again.
    enum Family
    {
        BP = 1,
        WM = 2,
        SS = 4
    };
    struct Case
    {
        const char* name;
        int families;
        std::initializer_list<int> options;
        WorkingMode mode;
        // The arrays are compared in display order, not as sets: a document with everything must
        // list its roles as 3, 2, 1, 4, speaker stations first and wireless last.
        juce::Array<int> roles, io, patches, defaults; // visible entries; patches/defaults empty also when hidden
        bool patchesShown, defaultsShown;
        // In these cases it equals the first visible roles entry, or -1 when no roles entry is
        // visible.
        int activated; // the entry chosen on activation
    };
    // The defaults entries lie 15 above the roles entries they belong to (1 and 16, 2 and 17, 3
    // and 18, 4 and 19). They show in WM_Development and WM_AppCoding, but not in WM_Test,
    // WM_Production or WM_HardProduction. Options 6, 7 and 8 count only together with speaker
    // stations: option 6 on desktop stations alone gives no patch entry, and option 7 on beltpacks
    // alone gives no entry 4.
    const Case cases[] = {
        { "no family", 0, {}, WM_Development, {}, {}, {}, {}, false, true, -1 },
        { "beltpacks only", BP, {}, WM_HardProduction, { 1 }, { 6 }, {}, {}, false, false, 1 },
        { "desktop stations, connect option without speaker stations",
          WM,
          { 6 },
          WM_Development,
          { 2 },
          { 7, 11 },
          {},
          { 17 },
          false,
          true,
          2 },
        { "speaker stations without options", SS, {}, WM_Production, { 3 }, { 8, 12 }, {}, {}, false, false, 3 },
        { "speaker stations with the wireless app",
          SS,
          { 7 },
          WM_Test,
          { 3, 4 },
          { 8, 12, 9 },
          {},
          {},
          false,
          false,
          3 },
        { "speaker stations with connect (6)",
          SS,
          { 6 },
          WM_Development,
          { 3 },
          { 8, 12 },
          { 14 },
          { 18 },
          true,
          true,
          3 },
        { "everything, connect (8)",
          BP | WM | SS,
          { 7, 8 },
          WM_AppCoding,
          { 3, 2, 1, 4 },
          { 8, 12, 7, 11, 6, 9 },
          { 14 },
          { 18, 17, 16, 19 },
          true,
          true,
          3 },
        { "wireless option without speaker stations",
          BP,
          { 7 },
          WM_Development,
          { 1 },
          { 6 },
          {},
          { 16 },
          false,
          true,
          1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetWorkingMode(c.mode);
        // A new page for each case, made after the mode is set, so the entry found selected at the
        // end comes from this activation and is not a leftover of the case before.
        m_Page = std::make_unique<PageRoleIOConfig>(
            [](SectionSelector::Listener* listener) { return std::make_unique<roleiotest::TestIOSelector>(listener); });
        m_Page->setBounds(0, 0, 1400, 850);
        // The bit tests turn the family mask back into the three switches MakeDocument takes, in
        // the order beltpacks, desktop stations, speaker stations.
        Show(MakeDocument((c.families & BP) != 0, (c.families & WM) != 0, (c.families & SS) != 0, c.options));

        EXPECT_TRUE(Selector(SI::SI_Roles).isVisible());
        EXPECT_EQ(VisibleEntries(SI::SI_Roles), c.roles);
        EXPECT_EQ(VisibleEntries(SI::SI_IOSettings), c.io);
        EXPECT_EQ(Selector(SI::SI_InterconnectPatches).isVisible(), c.patchesShown);
        // The entries are compared only while the selector is visible, so an empty list in the
        // table says nothing about what a hidden selector holds.
        if (c.patchesShown)
        {
            EXPECT_EQ(VisibleEntries(SI::SI_InterconnectPatches), c.patches);
        }
        EXPECT_EQ(Selector(SI::SI_DeviceDefaults).isVisible(), c.defaultsShown);
        if (c.defaultsShown)
        {
            EXPECT_EQ(VisibleEntries(SI::SI_DeviceDefaults), c.defaults);
        }

        EXPECT_EQ(SelectedEntry(), c.activated);
        // The selector's choice and the list's entry are two separate values which the page has to
        // keep equal, including -1 for no choice.
        EXPECT_EQ(m_Page->GetPanelList().GetRoleIOEntry(), c.activated);
        EXPECT_TRUE(m_Page->GetPanelList().isVisible());
        EXPECT_FALSE(m_Page->GetDefaultEditor().isVisible());

        // Without a family the list area asks for one.
        if (c.families == 0)
        {
            auto& hint = m_Page->GetPanelList().GetHint();
            EXPECT_TRUE(hint.isVisible());
            // Hint and list exclude each other: with no entry to list, the hint stands in the
            // list's area.
            EXPECT_FALSE(m_Page->GetPanelList().GetList().isVisible());
            EXPECT_TRUE(hint.document.sourceText.contains("<b>SELECT DEVICES</b>"));
        }
    }
}

// Uses a document and a mode in which all the selectors show; the running y below counts each of
// them, so a hidden one would break the sum.
TEST_F(RoleIOTest, LayoutStacksTheShownSelectorsInTheColumn)
{
    SetWorkingMode(WM_Development);
    Show(MakeDocument(true, false, true, { 6 }));

    // For the page width of 1400 this is 429. The selector column then starts at x 7 and is 419
    // wide, the list starts at 7 + 419 + 7 = 433 and ends at 1393, and the column is 836 high.
    const int pageStart = (1400 - 542) / 2;
    EXPECT_EQ(m_Page->GetSelectorViewport().getBounds(), juce::Rectangle<int>(7, 0, pageStart - 10, 850 - 14));
    EXPECT_EQ(m_Page->GetPanelList().getX(), 7 + pageStart - 10 + 7);
    EXPECT_EQ(m_Page->GetPanelList().getRight(), 1400 - 7);
    // List and defaults editor share the same bounds, because one takes the other's place and they
    // are never shown together.
    EXPECT_EQ(m_Page->GetDefaultEditor().getBounds(), m_Page->GetPanelList().getBounds());

    int y = 7;
    for (int i = 0; i < PageRoleIOConfig::SI_Count; ++i)
    {
        auto& selector = Selector(i);
        EXPECT_EQ(selector.getY(), y) << "selector " << i;
        EXPECT_EQ(selector.getHeight(), selector.GetExpectedHeight());
        // Each selector is as high as it asks to be, so the next one starts at that height plus
        // the gap; the first starts 7 pixels down.
        y += selector.GetExpectedHeight() + PageRoleIOConfig::SelectorGap;
    }
}

TEST_F(RoleIOTest, WorkingModeMessageShowsTheDefaultsAtOnceAndTheirLossGivesWayToARolesEntry)
{
    // The document is shown before the development mode is set, so the page starts without
    // defaults and only the queued message can bring them up.
    Show(MakeDocument(true, false, false));
    EXPECT_FALSE(Selector(SI::SI_DeviceDefaults).isVisible());

    SetWorkingMode(WM_Development);
    MessageQueue::QueueMessage(new MainMenuMessage_WorkingModeChanged());
    // The message is queued, not handled on the spot, so the test has to run the loop until the
    // selector changes. The fatal assertion stops the test here if the message has no effect.
    ASSERT_TRUE(m_Loop.RunUntil([&] { return Selector(SI::SI_DeviceDefaults).isVisible(); }));
    EXPECT_EQ(VisibleEntries(SI::SI_DeviceDefaults), juce::Array<int>({ 16 }));

    // The beltpack defaults take the list's place, under their title.
    Choose(SI::SI_DeviceDefaults, 16);
    EXPECT_EQ(SelectedEntry(), 16);
    EXPECT_FALSE(m_Page->GetPanelList().isVisible());
    EXPECT_TRUE(m_Page->GetDefaultEditor().isVisible());
    EXPECT_EQ(m_Page->GetDefaultEditor().GetTitle(), "BELTPACK DEFAULTS");
    // Compares addresses: the shown editor has to be the beltpack editor the page already owns,
    // not another one with the same content.
    EXPECT_EQ(m_Page->GetDefaultEditor().GetShownEditor(), &m_Page->GetDefaultEditor().GetEditor(DeviceType_Beltpack));

    // Back in a production mode the defaults vanish and the first shown roles entry takes over.
    SetWorkingMode(WM_Production);
    MessageQueue::QueueMessage(new MainMenuMessage_WorkingModeChanged());
    ASSERT_TRUE(m_Loop.RunUntil([&] { return ! Selector(SI::SI_DeviceDefaults).isVisible(); }));
    // Entry 16 has just been hidden, so the selection may not stay on it; a beltpack document has
    // roles entry 1 to fall back to, and the list must follow to the same entry.
    EXPECT_EQ(SelectedEntry(), 1);
    EXPECT_TRUE(m_Page->GetPanelList().isVisible());
    EXPECT_FALSE(m_Page->GetDefaultEditor().isVisible());
    EXPECT_EQ(m_Page->GetPanelList().GetRoleIOEntry(), 1);
}

// Entry 17 sits in the defaults selector and entry 3 in the roles selector, so this checks the way
// from one selector to another, with both documents' families present.
TEST_F(RoleIOTest, ChoosingARolesEntryAfterTheDefaultsShowsTheListAgain)
{
    SetWorkingMode(WM_Development);
    Show(MakeDocument(false, true, true));
    Choose(SI::SI_DeviceDefaults, 17);
    EXPECT_EQ(m_Page->GetDefaultEditor().GetTitle(), "DESKTOP / WALLMOUNT DEFAULTS");

    Choose(SI::SI_Roles, 3);
    EXPECT_EQ(SelectedEntry(), 3);
    // Only one entry can be chosen on the whole page: the choice in the roles selector has to
    // clear the index of the selector that held it before.
    EXPECT_EQ(Selector(SI::SI_DeviceDefaults).m_SelectedIndex, -1);
    EXPECT_TRUE(m_Page->GetPanelList().isVisible());
    EXPECT_FALSE(m_Page->GetDefaultEditor().isVisible());
    EXPECT_EQ(m_Page->GetPanelList().GetTitle(), "SPEAKERSTATION ROLES");
}

//==============================================================================
class WirelessLeaveTest : public RoleIOTest
{
protected:
    /** Speaker stations with the wireless app, users "User & PW", and these users; `assigned` ones are listed by
        a wireless role and a wireless front I/O setting. */
    SystemFile::Ptr MakeWirelessDocument(const juce::StringArray& users, const juce::StringArray& assigned,
                                         bool wirelessOption = true)
    {
        // Option 7 brings the wireless entries, and the strict user management makes the leave
        // check look at the users at all.
        auto system = MakeDocument(false, false, true, { 7 });
        system->m_KWLANConfig.m_UserManagementType = KKWLANConfig::UserManagementStrict;
        for (const auto& name : users)
            system->m_KWLANConfig.m_Users.Add(new KKWLANUser(system.get(), name));
        // AddNewRole and AddNewIOSettingsFront return the new item's name, which Find then turns
        // into the item.
        const auto role = system->AddNewRole(DeviceType_KWLAN);
        const auto setting = system->AddNewIOSettingsFront(DeviceType_KWLAN);
        system->GetRoleList(DeviceType_KWLAN)->Find(role)->m_KWLANUsers = assigned;
        system->GetIOSettingsFrontList(DeviceType_KWLAN)->Find(setting)->m_KWLANUsers = assigned;
        // Switched off last, after the users, the role and the setting are in place: the document
        // still holds a user without assignment, and only the option differs.
        if (! wirelessOption)
            system->SetSpeakerStationOption(SystemFile::UseWirelessApp, false);
        return system;
    }
};

TEST_F(WirelessLeaveTest, LeavingNamesTheUsersWithoutRoleOrSetting)
{
    struct Case
    {
        const char* name;
        juce::StringArray users, assigned;
        bool leaves;
        const char* line;
    };
    // A user passes only if the name is found exactly as written, so "u1" does not match an
    // assigned "U1". One missing name gives "Wireless User", two give "Wireless Users" with the
    // names joined by commas in the users' order: X, U1, Y with U1 assigned reports 'X', 'Y'.
    const Case cases[] = {
        { "all assigned", { "U1", "U2" }, { "U1", "U2" }, true, "" },
        { "one missing",
          { "U1", "X" },
          { "U1" },
          false,
          "- Wireless User 'X' must be assigned to at least one Role and I/O Settings" },
        { "two missing",
          { "X", "U1", "Y" },
          { "U1" },
          false,
          "- Wireless Users 'X', 'Y' must be assigned to at least one Role and I/O Settings" },
        { "names compare exactly",
          { "u1" },
          { "U1" },
          false,
          "- Wireless User 'u1' must be assigned to at least one Role and I/O Settings" },
        { "a name that looks like markup is shown as written",
          { "<b>" },
          {},
          false,
          "- Wireless User '&lt;b&gt;' must be assigned to at least one Role and I/O Settings" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Asker.asked.clear();
        Show(MakeWirelessDocument(c.users, c.assigned));
        // With true the call stands for leaving the page and runs the user check; a finding both
        // blocks the switch and shows one message.
        EXPECT_EQ(m_Page->CanSwitchToAnotherContext(true), c.leaves);
        if (c.leaves)
        {
            EXPECT_TRUE(m_Asker.asked.isEmpty());
        }
        else
        {
            ASSERT_EQ(m_Asker.asked.size(), 1);
            // The asker records a message as one string of kind, title and text joined by bars, so
            // a single comparison covers all three.
            EXPECT_EQ(m_Asker.asked[0], juce::String("4|Invalid action|Please fix the following issue:\n\n") + c.line);
        }
        // Changing the entry inside the page never runs the check.
        m_Asker.asked.clear();
        EXPECT_TRUE(m_Page->CanSwitchToAnotherContext(false));
        EXPECT_TRUE(m_Asker.asked.isEmpty());
    }
}

// Being listed by a role is not enough: the user must also be in a front I/O setting. The document
// is built with both, then the settings' lists are emptied so that only the role still names U1.
TEST_F(WirelessLeaveTest, AUserListedByARoleOnlyStillBlocks)
{
    auto system = MakeWirelessDocument({ "U1" }, { "U1" });
    for (auto* setting : *system->GetIOSettingsFrontList(DeviceType_KWLAN))
        setting->m_KWLANUsers.clear();
    Show(system);
    EXPECT_FALSE(m_Page->CanSwitchToAnotherContext(true));
}

TEST_F(WirelessLeaveTest, WithoutTheWirelessOptionThePageCanBeLeft)
{
    // The wireless entries are hidden then: nothing on the page could fix the finding.
    Show(MakeWirelessDocument({ "X" }, {}, false));
    // indexOf gives -1 for a value that is not there, so this says that roles entry 4, the
    // wireless one, is hidden.
    EXPECT_TRUE(VisibleEntries(SI::SI_Roles).indexOf(4) < 0);
    EXPECT_TRUE(m_Page->CanSwitchToAnotherContext(true));
    EXPECT_TRUE(m_Asker.asked.isEmpty());

    // And in user-management mode "None" the users never block.
    auto system = MakeWirelessDocument({ "X" }, {});
    // The same unassigned user with the wireless option on, so only the user-management type can
    // let the page go.
    system->m_KWLANConfig.m_UserManagementType = KKWLANConfig::UserManagementNone;
    Show(system);
    EXPECT_TRUE(m_Page->CanSwitchToAnotherContext(true));
}

//==============================================================================
TEST_F(RoleIOTest, RoleCountsAndThePlusButton)
{
    auto system = MakeDocument(true, true, true, { 7 });
    // A second desktop role makes that count differ from the other kinds, so an entry showing
    // another kind's count is noticed.
    system->AddNewRole(DeviceType_Wallmount);
    Show(system);

    auto& roles = Selector(SI::SI_Roles);
    for (auto* item : roles.GetItems())
    {
        const auto* list = system->GetRoleList(item->GetDeviceKind());
        // A kind without a role list must read 0, not an empty text.
        EXPECT_EQ(item->GetCount()->text, juce::String(list != nullptr ? list->GetCount() : 0))
            << "entry " << item->GetEntryID();
    }

    // The press on the plus button of the desktop entry selects the entry, the click adds a role.
    auto* wallmount = dynamic_cast<PageRoleIOConfig_DeviceRoleItem*>(roles.GetItems()[1]);
    // With all families the entries stand in the order 3, 2, 1, 4, so index 1 is the desktop
    // entry; the ID check guards against a changed order.
    ASSERT_NE(wallmount, nullptr);
    ASSERT_EQ(wallmount->GetEntryID(), 2);
    const int before = system->GetRoleList(DeviceType_Wallmount)->GetCount();
    auto* plus = wallmount->GetPlusButton();
    const auto now = juce::Time::getCurrentTime();
    // A left press needs two handlers in the real page: the selector sees the mouse go down on the
    // plus button and selects its entry, then the button reports its click. Both are called by
    // hand here, in that order, with the plus button as the event's component.
    roles.mouseDown(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), { 5.0f, 5.0f }, {}, 0.0f, 0.0f,
                                     0.0f, 0.0f, 0.0f, plus, plus, now, { 5.0f, 5.0f }, now, 1, false));
    EXPECT_EQ(SelectedEntry(), 2);
    wallmount->buttonClicked(plus);

    const auto* list = system->GetRoleList(DeviceType_Wallmount);
    ASSERT_EQ(list->GetCount(), before + 1);
    // The new role is the last of its list, so the selected row must be count - 1 and the editor
    // frame must hold an item with that name.
    const auto added = list->GetItem(list->GetCount() - 1)->GetInternalName();
    EXPECT_EQ(m_Page->GetPanelList().GetSelectedRow(), list->GetCount() - 1);
    ASSERT_NE(m_Page->GetPanelList().GetEditorFrame().GetItem(), nullptr);
    EXPECT_EQ(m_Page->GetPanelList().GetEditorFrame().GetItem()->GetInternalName(), added);

    // The document already has one role more, but the label is only filled at a rebuild; until
    // then it still shows the old number.
    EXPECT_EQ(wallmount->GetCount()->text, juce::String(before)) << "the count waits for the rebuild";
    Rebuild();
    EXPECT_EQ(wallmount->GetCount()->text, juce::String(before + 1));
}

TEST_F(RoleIOTest, TakenOverDocumentDisablesTheSelectorsAndTheList)
{
    auto system = MakeDocument(true, false, false);
    // The flag is read at a rebuild, which is why the change back below needs a Rebuild before the
    // controls are enabled again.
    system->m_ControlledElsewhere = true;
    Show(system);
    for (int i = 0; i < PageRoleIOConfig::SI_Count; ++i)
        EXPECT_FALSE(Selector(i).isEnabled()) << "selector " << i;
    EXPECT_FALSE(m_Page->GetPanelList().isEnabled());

    system->m_ControlledElsewhere = false;
    Rebuild();
    EXPECT_TRUE(Selector(SI::SI_Roles).isEnabled());
    EXPECT_TRUE(m_Page->GetPanelList().isEnabled());
}

/** Pictures of the page as the test lays it out, to look at: a speaker-station-and-wireless document with the
    connect option in the development mode, and a beltpack-only one (screenshots/tool/roleio-page-*.png). */
TEST_F(RoleIOTest, Pictures)
{
    struct Case
    {
        const char* file;
        bool beltpacks, speakerStations;
        std::initializer_list<int> options;
        int choose; // a defaults entry to show, or 0
    };
    const Case cases[] = {
        { "roleio-page-speaker-wireless.png", false, true, { 6, 7 }, 0 },
        { "roleio-page-speaker-defaults.png", false, true, { 6, 7 }, 18 },
        { "roleio-page-beltpacks.png", true, false, {}, 0 },
    };
    SetWorkingMode(WM_Development);
    for (const auto& c : cases)
    {
        auto system = MakeDocument(c.beltpacks, false, c.speakerStations, c.options);
        system->m_SystemName = "Show";
        for (int i = 0; i < 3; ++i)
            system->m_Partylines.Add(new KPartyline(system.get(), "PL" + juce::String(i + 1)));
        Show(system);
        // Entry 18 puts the speaker-station defaults editor in the list's place; 0 leaves the
        // entry chosen on activation.
        if (c.choose != 0)
            Choose(PageRoleIOConfig::SI_DeviceDefaults, c.choose);
        m_Page->resized();
        const auto image = m_Page->createComponentSnapshot(m_Page->getLocalBounds());
        const auto file = testsupport::ScreenshotFolder("tool").getChildFile(c.file);
        // A JUCE file stream opens an existing file at its end, so an older picture has to go
        // first or the new one would be appended to it.
        file.deleteFile();
        juce::FileOutputStream out(file);
        EXPECT_TRUE(juce::PNGImageFormat().writeImageToStream(image, out));
    }
}
} // namespace
