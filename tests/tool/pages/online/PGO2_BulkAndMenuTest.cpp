// The bulk-edit bar of a system card and a tile's context menu, renaming and drag start, over devices put into
// the network model by hand. The scenario side is a runner over made-up devices whose journal records the
// resets and strings it sends, and a firmware updater whose questions are recorded.
#include "tests/scenarios/FakeDeviceAccess.h"
#include "tests/tool/pages/online/ScenarioSide.h"
#include "tests/support/X11TestDisplay.h"
#include "tests/tool/pages/online/OnlineFixture.h"
#include "tool/pages/online/PGO2_Device.h"

#include "network/NetworkModelMessageTypes.h"
#include "scenarios/FirmwareUpdater.h"
#include "scenarios/NetworkModelDeviceScenarios.h"
#include "scenarios/NetworkModelScenarioMessages.h"

#include <gtest/gtest.h>

namespace
{
// Tests the bulk-edit bar, context menu, rename field and drag start of the online page by calling
// their handlers directly instead of sending real input. Each test puts devices into the model,
// shows them on the page or on a tile and card of its own, and acts. It then reads the effect from
// the runner's journal, the updater's recorded questions, the recorded boxes or the device's log
// file. Pending component updates are run by hand, while messages from the scenarios need the
// message loop. The X display is opened during static initialisation, before a test creates a
// component.
const auto* const s_Display = testsupport::X11TestDisplay();

using onlinetest::OnlineTest;
using Bar = PGO2_System::BulkEditBar;
using onlinetest::BoxAsker;
using onlinetest::ScenarioStarts;
using onlinetest::UpdaterUI;

/** A tile whose check of the device and whose access the test decides. */
struct TestTile : PGO2_Device
{
    // Both answers are read through the overrides below, so Tile() sets them before it calls
    // Reset. The defaults describe a reachable device with nothing to report.
    int verification = SystemFile::SVC_NoFinding;
    bool accessible = true;
    int _VerifyDevice(SystemFile&) override { return verification; }
    bool _IsDeviceAccessible() override { return accessible; }
};

// Joins the page with the scenario side. One fake device access serves both the runner and the
// updater, so resets and strings from either end up in the same journal, and message boxes are
// recorded instead of shown.
class BulkAndMenuTest : public OnlineTest
{
protected:
    // The folders are set before a device exists because Sent() reads the log files that devices
    // write. The raw pointers to the fake access and the updater's UI are taken before each
    // unique_ptr is moved away; afterwards they are the only way for a test to reach these
    // objects.
    BulkAndMenuTest()
    {
        NetworkModelDevice::SetFolders(Folder().getChildFile("Log"), Folder().getChildFile("Debug"));
        Folder().getChildFile("Log").createDirectory();
        auto access = std::make_unique<scenariostest::FakeDeviceAccess>();
        m_Access = access.get();
        m_Runner = std::make_unique<NetworkModelDeviceScenarios>(std::move(access));
        auto ui = std::make_unique<UpdaterUI>();
        m_UI = ui.get();
        m_Updater = std::make_unique<FirmwareUpdater>(Folder().getChildFile("maker"), m_Access, std::move(ui));
        QuestionAsker::SetInstance(&m_Boxes);
    }

    // Tears down from the users to the used: the page and tiles go before the cards they were
    // reset with, and the updater before the runner, since it was given a pointer to the access
    // that was moved into the runner. The asker instance and the advanced mode are global and
    // would otherwise leak into the next test.
    ~BulkAndMenuTest() override
    {
        QuestionAsker::SetInstance(nullptr);
        TarvikSettings::SetAdvancedMode(false);
        m_Page.reset();
        m_Tiles.clear();
        m_Cards.clear();
        m_Updater.reset();
        m_Runner.reset();
        NetworkModelDevice::SetFolders({}, {});
    }

    /** A device of the model that the runner's made-up devices know under the same name. */
    NetworkModelDevice::Ptr Device(const char* name, uint32_t type, const juce::String& system,
                                   const juce::String& adapter, uint8_t idByte, uint32_t hash = 0)
    {
        // The fake entry gets the model device and its instance ID, so that a call made for the
        // model's device finds the made-up one. The journal then shows it under the same name, as
        // in "reset a".
        auto device = AddDevice(name, type, system, adapter, idByte, hash);
        auto& fake = m_Access->Add(name, (int) type);
        fake.object = device;
        fake.id = device->GetInstanceID();
        return device;
    }

    /** A document of the name using beltpacks and speaker stations. */
    static SystemFile::Ptr Document(const juce::String& name = "Show")
    {
        // Roles for type 78 are added until there are two, because the role test picks the item at
        // index 1. The modified flag is cleared last so that this preparation does not count as an
        // edit of the document.
        auto document = MakeDocument(name);
        document->SetUsingDevice(77, true);
        while (document->GetRoleList(78)->GetCount() < 2)
            document->AddNewRole(78);
        document->ClearModifiedFlag();
        return document;
    }

    // Writes the version word into the device's remote app, holding that app's lock for the write.
    // The device must already have a remote app.
    static void SetVersion(NetworkModelDevice& device, juce::uint64 word)
    {
        CNM::ScopedLock l(device.GetRemoteApp()->m_Lock);
        device.GetRemoteApp()->m_VersionInfo = word;
    }

    /** A tile of a card of its own, after its updates. */
    TestTile& Tile(NetworkModelDevice::Ptr device, SystemFile::Ptr document, bool current, bool bulkEdit = false,
                   bool accessible = true, int verification = SystemFile::SVC_NoFinding)
    {
        // Builds the card first because the tile is reset with it. Both handleAsyncUpdate calls do
        // at once what would otherwise wait for the message loop. The two test answers are set
        // before Reset so that the first update already sees them. The arrays own card and tile,
        // so the returned reference stays valid until the fixture is destroyed, also when more
        // tiles are made.
        auto* card = m_Cards.add(new PGO2_System());
        card->Update(1, device->GetSystemName(), current, bulkEdit, true, document, 0, 0);
        card->handleAsyncUpdate();
        auto* tile = m_Tiles.add(new TestTile());
        tile->accessible = accessible;
        tile->verification = verification;
        tile->Reset(device, card, current, true, bulkEdit, false, CPID_WidgetOptionContent_Bkg0);
        tile->handleAsyncUpdate();
        tile->setBounds(0, 0, 1000, tile->GetExpectedHeight(1000));
        return *tile;
    }

    /** The card's tiles, updated. */
    static juce::Array<PGO2_Device*> Tiles(PGO2_System& card)
    {
        // Rows that are no device tiles are skipped. The pointers belong to the page and are dead
        // after a rebuild, so a test has to fetch them again then.
        juce::Array<PGO2_Device*> tiles;
        auto& box = card.GetList().m_ListBox;
        for (int i = 0; i < box.GetNumRowComponents(); ++i)
            if (auto* tile = dynamic_cast<PGO2_Device*>(box.GetRowComponent(i)))
            {
                tile->handleAsyncUpdate();
                tiles.add(tile);
            }
        return tiles;
    }

    // Goes through the title bar's click handler, then runs the pending update of each card so
    // that its bar can be examined straight away.
    void ToggleBulkEdit()
    {
        m_Page->GetDiscoveredOnlineSystems().OnTitleBar_ButtonClick(PGO2_DiscoveredOnlineSystems::BulkEditButtonId);
        for (auto* section : m_Page->GetDiscoveredOnlineSystems().GetSections())
            for (auto* card : Cards(*section))
                card->handleAsyncUpdate();
    }

    /** The strings the tool sent the device, from its device log: "GPSID_... [FORCE MC ],'text'". */
    static juce::StringArray Sent(NetworkModelDevice& device)
    {
        // Reads the whole log each time, so the result grows over a device's life; a test that
        // reuses a device compares with an earlier count. A line ending in
        // "SendGeneralPurposeString GPSID_RLN_ResetLocalChanges,''" gives
        // "GPSID_RLN_ResetLocalChanges,''".
        juce::StringArray lines, sent;
        lines.addLines(device.m_DevlogFile.loadFileAsString());
        for (auto& line : lines)
            if (line.contains("SendGeneralPurposeString "))
                sent.add(line.fromFirstOccurrenceOf("SendGeneralPurposeString ", false, false));
        return sent;
    }

    // Keeps the order of the array, which lets a test check the order of ticking as well as the
    // members.
    static juce::StringArray Names(const juce::ReferenceCountedArray<NetworkModelDevice>& devices)
    {
        juce::StringArray names;
        for (auto* device : devices)
            names.add(device->GetInstanceName());
        return names;
    }

    // Calls the list's menu callback with the item's ID, as if the user had picked it, without
    // opening a popup.
    static void Choose(KDropdownList& list, int id)
    {
        KDropdownList::MyCombobox::KDropdownListPopupMenuFinishedCallback(id, &list.combo);
    }

    /** The entries of the tile's menu as "id" or "id-" (disabled), in menu order. */
    static juce::String Entries(PGO2_Device& tile)
    {
        // Asks first whether a menu is offered, and fills it only then. "1 2 3- 4 6" reads as five
        // entries with the one of ID 3 disabled.
        if (! tile.IsContextMenuOffered())
            return "none";
        tile._FillContextMenu();
        juce::StringArray entries;
        for (juce::PopupMenu::MenuItemIterator it(tile.m_ContextMenu); it.next();)
            entries.add(juce::String(it.getItem().itemID) + (it.getItem().isEnabled ? "" : "-"));
        return entries.joinIntoString(" ");
    }

    // Positions are relative to the tile. Press and event carry the same time, and the last
    // argument marks the mouse as dragged exactly when the two positions differ, so equal points
    // make a plain click.
    static juce::MouseEvent Mouse(PGO2_Device& tile, juce::Point<float> down, juce::Point<float> now,
                                  juce::ModifierKeys mods = {})
    {
        const auto time = juce::Time::getCurrentTime();
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), now, mods,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                juce::MouseInputSource::defaultTiltY, &tile, &tile, time, down, time, 1, down != now);
    }

    // Not owned: the object was moved into m_Runner, so this pointer must not be used once a test
    // has reset the runner.
    scenariostest::FakeDeviceAccess* m_Access = nullptr;
    std::unique_ptr<NetworkModelDeviceScenarios> m_Runner;
    // Not owned: it was moved into m_Updater. What it was asked to show accumulates over the whole
    // test.
    UpdaterUI* m_UI = nullptr;
    std::unique_ptr<FirmwareUpdater> m_Updater;
    // Installed as the global asker for the fixture's life. Its whileOpen hook lets a test run
    // code at the moment a box is open.
    BoxAsker m_Boxes;
    // Each tile was reset with a card from m_Cards, so the destructor clears this array first.
    // Left to member order, the cards would go before the tiles.
    juce::OwnedArray<TestTile> m_Tiles;
    juce::OwnedArray<PGO2_System> m_Cards;
};
} // namespace

// Follows one card through a series of ticks, where each step starts from the selection the
// previous one left. The three devices of "Show" are of two kinds, so the role and settings lists
// can be seen filling and emptying as the mix changes.
TEST_F(BulkAndMenuTest, AllTicksEveryDeviceThenNoneAndTheListsFollowTheTickedKinds)
{
    auto document = Document();
    const auto hash = document->GetNativeModel().conformanceHash;
    Device("a", 78, "Show", "eth0", 1, hash);
    Device("b", 78, "Show", "eth0", 2, hash);
    Device("c", 77, "Show", "eth0", 3, hash);
    Device("o", 78, "Other", "eth0", 4);
    Regroup();
    ShowPage(document);
    ToggleBulkEdit();
    auto* card = FindCard(0, "Show");
    auto* other = FindCard(0, "Other");
    ASSERT_NE(card, nullptr);
    ASSERT_NE(other, nullptr);
    auto& bar = card->GetBulkEditBar();
    ASSERT_TRUE(bar.isVisible());
    EXPECT_EQ(bar.getHeight(), Bar::Height);
    EXPECT_EQ(bar.m_FunctionList.combo.innerComboBox.getTextWhenNothingSelected(), "Select Function");
    auto devices = card->GetDevices();
    // The cast on the null return gives both returns the same type, which the deduced return type
    // of the lambda requires.
    auto named = [&](const char* name) {
        for (auto* device : devices)
            if (device->GetInstanceName() == name)
                return device;
        return (NetworkModelDevice*) nullptr;
    };

    // Names what is active in a fixed order. Without the last word a space is left at the end, as
    // in "all functions ", hence the trim() in the comparisons.
    auto state = [&] {
        return juce::String(bar.m_AllButton.getToggleState() ? "all " : "")
               + (bar.m_FunctionList.isEnabled() ? "functions " : "") + (bar.m_RoleList.isEnabled() ? "roles " : "")
               + (bar.m_IOSettingList.isEnabled() ? "settings" : "");
    };
    // A list without a choice to offer may have no collection at all; that counts as 0 here.
    auto roleCount = [&] {
        return bar.m_RoleList.combo.collection != nullptr ? bar.m_RoleList.combo.collection->size() : 0;
    };

    EXPECT_EQ(state().trim(), "") << "nothing ticked";
    // Ticking a beltpack and the speaker station: two kinds, the assignment lists stay empty.
    card->toggleSelection(named("c"));
    card->toggleSelection(named("a"));
    EXPECT_EQ(Names(card->GetSelection()).joinIntoString(","), "c,a") << "in the order of ticking";
    EXPECT_EQ(state().trim(), "functions");
    EXPECT_EQ(roleCount(), 0);
    // Only beltpacks: the document's beltpack roles and front settings.
    card->toggleSelection(named("c"));
    // Unticking "c" leaves only "a", a single kind, so the assignment lists come on. The check for
    // more than zero roles keeps the comparison with the document from passing as 0 equals 0.
    EXPECT_EQ(state().trim(), "functions roles settings");
    EXPECT_GT(roleCount(), 0);
    EXPECT_EQ(roleCount(), document->GetDLRoles(78)->size());
    EXPECT_EQ(bar.m_IOSettingList.combo.collection->size(), document->GetDLIOSettingsFront(78)->size());
    // The third tick makes ALL on; ALL then unticks everything, and ticks all again in row order.
    card->toggleSelection(named("b"));
    // Now "a", "b" and "c" are ticked, three of three, which turns ALL on. With "c" there are
    // again two kinds, so roles and settings drop out of the state.
    card->toggleSelection(named("c"));
    EXPECT_EQ(state().trim(), "all functions");
    bar.buttonClicked(&bar.m_AllButton);
    EXPECT_EQ(card->GetSelection().size(), 0);
    EXPECT_EQ(state().trim(), "");
    // The selection was empty, so this click ticks each device in the card's own order, unlike the
    // order of ticking seen above.
    bar.buttonClicked(&bar.m_AllButton);
    EXPECT_EQ(Names(card->GetSelection()).joinIntoString(","), Names(devices).joinIntoString(","));
    EXPECT_TRUE(bar.m_AllButton.getToggleState());
    for (auto* tile : Tiles(*card))
        EXPECT_TRUE(tile->m_SelectionTick.getToggleState()) << tile->GetShownName();

    // A card that is not current: no functions, and its lists stay disabled also with one kind ticked.
    auto& otherBar = other->GetBulkEditBar();
    // This card has a single device, so one tick is already all of them and ALL comes on.
    other->toggleSelection(other->GetDevices()[0].get());
    EXPECT_FALSE(otherBar.m_FunctionList.isVisible());
    EXPECT_FALSE(otherBar.m_RoleList.isEnabled());
    EXPECT_FALSE(otherBar.m_IOSettingList.isEnabled());
    EXPECT_TRUE(otherBar.m_AllButton.getToggleState());

    // The layout of the bar.
    bar.setSize(1000, Bar::Height);
    // ALL is centred in the first 70 pixels and the function list follows 7 pixels after it. A
    // button 40 wide would sit at 15 and end at 55, which puts the list at 62. The other two lists
    // have fixed positions.
    EXPECT_EQ(bar.m_AllButton.getY(), 3);
    EXPECT_EQ(bar.m_AllButton.getX(), (70 - bar.m_AllButton.getWidth()) / 2);
    EXPECT_EQ(bar.m_FunctionList.getBounds(), juce::Rectangle<int>(bar.m_AllButton.getRight() + 7, 3, 175, 25));
    EXPECT_EQ(bar.m_RoleList.getBounds(), juce::Rectangle<int>(500, 3, 175, 25));
    EXPECT_EQ(bar.m_IOSettingList.getBounds(), juce::Rectangle<int>(710, 3, 175, 25));
}

// Sends the bar's choices to two ticked devices while a third, unticked one serves as the control.
// It then checks which choices keep the ticks and which clear them, and how a running scenario
// blocks the functions but not the assignments.
TEST_F(BulkAndMenuTest, RoleChoiceAndFunctionsActOnTheTickedDevicesAndWaitForARunningScenario)
{
    auto document = Document();
    const auto hash = document->GetNativeModel().conformanceHash;
    auto a = Device("a", 78, "Show", "eth0", 1, hash);
    auto b = Device("b", 78, "Show", "eth0", 2, hash);
    auto c = Device("c", 78, "Show", "eth0", 3, hash);
    Regroup();
    ShowPage(document);
    ToggleBulkEdit();
    auto* card = FindCard(0, "Show");
    ASSERT_NE(card, nullptr);
    auto& bar = card->GetBulkEditBar();
    ScenarioStarts starts;

    // A role goes by its internal name to each ticked device; the ticks and the choice stay.
    card->toggleSelection(b.get());
    // "b" is ticked before "a" on purpose: the later "b,a" results show that actions follow the
    // order of ticking and not the row order.
    card->toggleSelection(a.get());
    const auto role = document->GetRoleList(78)->GetItem(1);
    // The list's ID for the role is looked up by internal name, so the test does not depend on how
    // the list numbers its items.
    auto item =
        KDropdownListItemCollection::_FindInternalName(*bar.m_RoleList.combo.collection, role->GetInternalName(), {});
    ASSERT_NE(item, nullptr);
    Choose(bar.m_RoleList, item->id);
    const auto roleLine = "GPSID_RLN_CurrentRole,'" + role->GetInternalName() + "'";
    EXPECT_TRUE(Sent(*a).contains(roleLine)) << Sent(*a).joinIntoString("\n");
    EXPECT_TRUE(Sent(*b).contains(roleLine));
    EXPECT_FALSE(Sent(*c).contains(roleLine));
    EXPECT_EQ(card->GetSelection().size(), 2);

    // RESET LOCAL CHANGES and UPDATE FIRMWARE keep the ticks; the list returns to no choice.
    Choose(bar.m_FunctionList, Bar::F_ResetLocalChanges);
    EXPECT_TRUE(Sent(*a).contains("GPSID_RLN_ResetLocalChanges,''"));
    EXPECT_FALSE(Sent(*c).contains("GPSID_RLN_ResetLocalChanges,''"));
    EXPECT_EQ(bar.m_FunctionList.combo.selectedItem, nullptr);
    EXPECT_EQ(card->GetSelection().size(), 2);
    Choose(bar.m_FunctionList, Bar::F_UpdateFirmware);
    EXPECT_EQ(m_UI->shown.size(), 1) << "no cached image: the updater says so";
    EXPECT_EQ(card->GetSelection().size(), 2);
    TarvikSettings::SetAdvancedMode(true);
    // The same choice in advanced mode adds a second question to the recorded ones, hence the
    // index 1 below. The first came from the choice without advanced mode.
    Choose(bar.m_FunctionList, Bar::F_UpdateFirmware);
    EXPECT_EQ(m_UI->shown[1], "chooser KL4") << "developers choose the image";
    EXPECT_EQ(Names(m_Updater->GetDevicesToUpdate()).joinIntoString(","), "b,a");
    TarvikSettings::SetAdvancedMode(false);

    // RESTART resets each ticked device at once and unticks them.
    Choose(bar.m_FunctionList, Bar::F_Restart);
    // The journal has not been cleared since the fixture was built, so this exact match also shows
    // that the role, the local reset and the firmware choice left no entry in it.
    EXPECT_EQ(m_Access->journal.joinIntoString(","), "reset b,reset a");
    EXPECT_EQ(card->GetSelection().size(), 0);
    EXPECT_FALSE(bar.m_FunctionList.isEnabled());

    // REMOVE: the factory reset through the reset scenario, which keeps running while the devices do not restart.
    card->toggleSelection(c.get());
    // Drops the two resets above, so that index 0 is the first thing the removal does.
    m_Access->journal.clear();
    Choose(bar.m_FunctionList, Bar::F_Remove);
    EXPECT_EQ(m_Access->journal[0], "gps 0x8000101 c");
    EXPECT_EQ(card->GetSelection().size(), 0);
    ASSERT_TRUE(m_Runner->IsScenarioRunning());
    // The runner is busy at once, but the start is announced by a message, so the loop has to run
    // before the name is recorded.
    ASSERT_TRUE(m_Loop.RunUntil([&] { return starts.names.contains("NMDSTSID_Reset"); }, 5000));

    // While it runs the functions wait: the list is disabled and says why; the ticks stay and nothing is sent.
    card->toggleSelection(a.get());
    EXPECT_FALSE(bar.m_FunctionList.isEnabled());
    EXPECT_EQ(bar.m_FunctionList.combo.innerComboBox.getTooltip(), Bar::ScenarioRunningText);
    EXPECT_TRUE(bar.m_RoleList.isEnabled()) << "assignments do not wait";
    // A copy taken before the attempts. The loop below sets the ID and calls OnChange itself,
    // which goes around the disabled list and tests that the handler refuses too. A restart that
    // went through would have cleared the tick and added a reset.
    const auto journal = m_Access->journal;
    for (int function : { (int) Bar::F_Remove, (int) Bar::F_Restart })
    {
        bar.m_FunctionList.SetID(function);
        bar.OnChange(&bar.m_FunctionList);
        EXPECT_EQ(card->GetSelection().size(), 1) << function;
    }
    EXPECT_EQ(m_Access->journal, journal);

    // The end of the scenario gives the functions back.
    m_Runner.reset();
    // The bar reacts to the end message, so it is queued by hand after the runner is gone. The
    // list can come back on only because "a" is still ticked.
    MessageQueue::QueueMessage(new NetworkModelMessages_OnScenarioEnd("NMDSTSID_Reset", true));
    ASSERT_TRUE(m_Loop.RunUntil([&] { return bar.m_FunctionList.isEnabled(); }, 5000));
    EXPECT_EQ(bar.m_FunctionList.combo.innerComboBox.getTooltip(), "");
}

// Each row sets up a mode and a device state, then compares the full menu, its order and its
// disabled entries with one string.
TEST_F(BulkAndMenuTest, MenuEntriesByModeBulkEditCurrentFlagHashTicksAndState)
{
    struct Case
    {
        const char* what;
        WorkingMode mode;
        // The flags are positional in the rows below, so a new one has to be added to each row in
        // the same place.
        bool advanced, bulkEdit, current, hashDiffers, ticked, accessible, newFirmware;
        const char* entries; // "id" enabled, "id-" disabled, "none" when no menu opens
    };
    // Short names for the table only. Rows that name WM_Production in full cover that mode as
    // distinct from WM_HardProduction.
    const auto P = WM_HardProduction, T = WM_Test, D = WM_Development, C = WM_AppCoding;
    // Compare rows to see a rule. Entry 5 appears when the peer's hash differs outside bulk edit,
    // and is disabled by ticks, by an unreachable device or on another system's card. Entry 3 is
    // enabled by new firmware on a reachable device, or by the advanced mode in development and
    // app coding. Entry 7 shows in app coding only.
    const Case cases[] = {
        { "production, current", P, false, false, true, false, false, true, false, "1 2 3- 4 6" },
        { "another configuration online", P, false, false, true, true, false, true, false, "1 5 2 3- 4 6" },
        { "another configuration, ticks", WM_Production, false, false, true, true, true, true, false, "1 5- 2 3- 4 6" },
        { "another configuration, not accessible", P, false, false, true, true, false, false, false, "1 5- 2 3- 4 6" },
        { "new firmware shown", P, false, false, true, false, false, true, true, "1 2 3 4 6" },
        { "new firmware, not accessible", T, true, false, true, false, false, false, true, "1 2 3- 4 6" },
        { "another system", P, false, false, false, false, false, true, false, "none" },
        { "another system, test mode advanced", T, true, false, false, false, false, true, false, "none" },
        { "another system, developer not advanced", D, false, false, false, false, false, true, false, "none" },
        { "another system, developer advanced", D, true, false, false, true, false, true, false, "1 5- 3 4 6" },
        { "bulk edit", WM_Production, false, true, true, true, false, true, true, "1 4 6" },
        { "bulk edit, app coding", C, false, true, true, false, true, true, false, "1 4 7 6" },
        { "app coding advanced, not accessible", C, true, false, true, true, false, false, false, "1 5- 2 3 4 7 6" },
    };
    uint8_t id = 1;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetWorkingMode(c.mode);
        TarvikSettings::SetAdvancedMode(c.advanced);
        // Devices of earlier rows stay in the model, so each row gets a system of its own. With
        // two IDs used per row the names run Sys1, Sys3, Sys5; a shared name would let an earlier
        // peer's differing hash affect later rows.
        auto document = Document("Sys" + juce::String(id));
        const auto hash = document->GetNativeModel().conformanceHash;
        // The document's system has one more device, which announces the document's configuration or not.
        Device("peer", 78, document->m_SystemName, "eth0", id++, c.hashDiffers ? hash + 1 : hash);
        // The device under test announces the document's own hash, so a difference can come only
        // from the peer.
        auto device = Device("dev", 78, c.current ? document->m_SystemName : "Elsewhere", "eth0", id++, hash);
        SetVersion(*device, 0x0000000100010001);
        auto& tile = Tile(device, document, c.current, c.bulkEdit, c.accessible,
                          c.newFirmware ? SystemFile::SVC_NewerFirmwareCached : SystemFile::SVC_NoFinding);
        // Ticked after the tile was built; this is early enough because the menu is filled only
        // inside Entries().
        if (c.ticked)
            tile.GetCard()->toggleSelection(device.get());
        EXPECT_EQ(Entries(tile), c.entries);
    }

    // A document under another instance's control offers no menu at all.
    SetWorkingMode(WM_Development);
    TarvikSettings::SetAdvancedMode(true);
    auto document = Document("Taken");
    auto& tile = Tile(Device("dev", 78, "Taken", "eth0", id++), document, true);
    EXPECT_NE(Entries(tile), "none");
    // The flag changes on a document whose tile has just offered a menu, which shows that the
    // offer is decided anew at each request.
    document->m_ControlledElsewhere = true;
    EXPECT_EQ(Entries(tile), "none");
}

// Feeds menu results straight into the finished callback and checks where each one lands: the
// runner's journal, the device's log, a message box or the updater. The last part starts an upload
// and tries a removal while it runs.
TEST_F(BulkAndMenuTest, MenuChoicesReachTheDeviceOrTheScenarios)
{
    auto document = Document();
    const auto hash = document->GetNativeModel().conformanceHash;
    auto device = Device("bp1", 78, "Show", "eth0", 1, hash + 1);
    ScenarioStarts starts;
    struct Case
    {
        int result;
        bool accessible;
        const char* journal; // the runner's
        const char* sent;    // the device log's last string, or the box shown
    };
    // Result 0 is what a popup menu returns when it is dismissed without a choice, so that row
    // expects no effect. The firmware update appears twice: an unreachable device gets a warning
    // box, a reachable one goes on to the updater.
    const Case cases[] = {
        { PGO2_Device::MI_Identify, true, "", "GPSID_RLN_Identify FORCE MC ,''" },
        { PGO2_Device::MI_ResetLocalChanges, true, "", "GPSID_RLN_ResetLocalChanges,''" },
        { PGO2_Device::MI_Restart, true, "reset bp1", "" },
        { PGO2_Device::MI_RestartScenario, true, "reset bp1", "" },
        { PGO2_Device::MI_UpdateFirmware, false, "",
          "4|Warning|The device is not accessible, please verify network settings to make Unicast connection "
          "possible." },
        { PGO2_Device::MI_UpdateFirmware, true, "", "" },
        { 0, true, "", "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.result);
        auto& tile = Tile(device, document, true, false, c.accessible);
        m_Access->journal.clear();
        m_Boxes.boxes.clear();
        // The rows share one device and its log keeps growing, so only a string added after this
        // point counts as sent by the row.
        const auto before = Sent(*device).size();
        PGO2_Device::PGO2_DevicePopupMenuFinishedCallback(c.result, &tile);
        EXPECT_EQ(m_Access->journal.joinIntoString(","), c.journal);
        const auto sent = Sent(*device);
        const juce::String last = sent.size() > before ? sent[sent.size() - 1] : juce::String();
        // A row expects either a string or a box, so the two are joined; if both turned up the
        // comparison would fail.
        EXPECT_EQ(last + m_Boxes.boxes.joinIntoString("/"), c.sent);
    }
    EXPECT_EQ(m_UI->shown.size(), 1) << "the accessible device's update asked the updater";

    // Upload: the mandatory firmware check, then the document, for this device only.
    auto& tile = Tile(device, document, true);
    PGO2_Device::PGO2_DevicePopupMenuFinishedCallback(PGO2_Device::MI_UploadConfiguration, &tile);
    EXPECT_EQ(Names(m_Updater->GetDevicesToUpdate()).joinIntoString(","), "bp1");
    EXPECT_TRUE(
        m_Loop.RunUntil([&] { return starts.names.contains("NMDSTSID_UpdateMandatoryFirmwareThenUpload"); }, 5000));
    // Remove from the system while that runs: refused by the runner, nothing is sent.
    m_Access->journal.clear();
    PGO2_Device::PGO2_DevicePopupMenuFinishedCallback(PGO2_Device::MI_RemoveFromSystem, &tile);
    EXPECT_EQ(m_Access->journal.joinIntoString(","), "");
}

// The menu outlives the tile it was opened on when the page rebuilds. The callback therefore has
// to notice that the tile is gone instead of acting through a dead pointer.
TEST_F(BulkAndMenuTest, AMenuAnswerAfterThePageRebuiltDoesNothing)
{
    auto document = Document();
    Device("bp1", 78, "Show", "eth0", 1);
    Regroup();
    ShowPage(document);
    auto* card = FindCard(0, "Show");
    ASSERT_NE(card, nullptr);
    auto tiles = Tiles(*card);
    ASSERT_EQ(tiles.size(), 1);
    juce::Component::SafePointer<PGO2_Device> tile(tiles[0]);

    // A right-click opens the menu; the page rebuilds while it is open and deletes the tile.
    tile->mouseDown(Mouse(*tile, { 5, 5 }, { 5, 5 }, juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier)));
    // Returns true only if a menu was open, so this also proves that the right-click opened one.
    EXPECT_TRUE(juce::PopupMenu::dismissAllActiveMenus());
    // Made by hand so that the answer can be delivered after the rebuild. It was not handed to
    // JUCE's modal manager, so the test owns it.
    std::unique_ptr<juce::ModalComponentManager::Callback> callback(PGO2_Device::_MakeMenuCallback(tile));
    Rebuild();
    ASSERT_EQ(tile.getComponent(), nullptr);
    m_Access->journal.clear();
    callback->modalStateFinished(PGO2_Device::MI_Restart);
    EXPECT_EQ(m_Access->journal.joinIntoString(","), "");

    // A left click opens nothing (the dismissed menu goes first).
    m_Loop.RunUntil([] { return ! juce::PopupMenu::dismissAllActiveMenus(); }, 5000);
    // The card is looked up again because the rebuild replaced the old cards and tiles; the
    // earlier pointers must not be used.
    tile = Tiles(*FindCard(0, "Show"))[0];
    tile->mouseDown(Mouse(*tile, { 5, 5 }, { 5, 5 }));
    EXPECT_FALSE(juce::PopupMenu::dismissAllActiveMenus());
}

// Return, the box taking the focus and the later focus loss can each trigger the check of a name.
// The test runs all three for each typed name and expects at most one box and at most one send.
TEST_F(BulkAndMenuTest, RenameIsCheckedOnceAndSentOnce)
{
    auto document = Document();
    Device("BP2", 78, "Show", "eth0", 1);
    Device("TAKEN", 78, "Other", "eth0", 2);
    struct Case
    {
        const char* announced;
        const char* typed;
        const char* box; // empty: the name is sent
    };
    // Names are compared without case inside the same system: "Bp2" collides with "BP2", while
    // "taken" is free because "TAKEN" belongs to "Other". Changing only the case of the device's
    // own name is a real rename. The last row passes although earlier rows left other devices
    // called "bp1", since unchanged text is not sent.
    const Case cases[] = {
        { "bp1", "BP1", "" },
        { "bp1", "-a", "The name can't start or end with a '-' character !" },
        { "bp1", "a-", "The name can't start or end with a '-' character !" },
        { "bp1", "", "The name can't be empty !" },
        { "bp1", "Bp2", "Another device named 'Bp2' already exists !" },
        { "bp1", "taken", "" },
        { "ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOPQRS", PGO2_Device::InvalidNameText },
        { "a<b>", "a<b>c", PGO2_Device::InvalidNameText },
        { "bp1", "bp1", "" },
    };
    uint8_t id = 10;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.typed);
        auto device = Device(c.announced, 78, "Show", "eth0", id++);
        auto& tile = Tile(device, document, true);
        ASSERT_TRUE(tile.m_NameEditor.isEnabled());
        EXPECT_EQ(tile.m_NameEditor.getText(), c.announced);
        m_Boxes.boxes.clear();
        // The box takes the focus: the focus loss validates the same text while the box is open.
        m_Boxes.whileOpen = [&] { tile.textEditorFocusLost(tile.m_NameEditor); };
        // setText is told not to notify, so the change handler is called by hand on the next line,
        // as typing would do.
        tile.m_NameEditor.setText(c.typed, false);
        tile.textEditorTextChanged(tile.m_NameEditor);
        tile.textEditorReturnKeyPressed(tile.m_NameEditor);
        tile.textEditorFocusLost(tile.m_NameEditor); // the send moved the focus away
        // The hook refers to this row's tile, while the asker lives on, so it is removed before
        // the row ends.
        m_Boxes.whileOpen = nullptr;

        int sends = 0;
        // The device is new in each row, so its whole log can be counted without a starting value.
        for (const auto& line : Sent(*device))
            sends += line.startsWith("GPSID_DeviceName") ? 1 : 0;
        // This comparison respects case, so "BP1" against "bp1" counts as changed and one send is
        // expected.
        const bool unchanged = juce::String(c.typed) == c.announced;
        if (juce::String(c.box).isEmpty())
        {
            EXPECT_EQ(sends, unchanged ? 0 : 1);
            EXPECT_EQ(m_Boxes.boxes.size(), 0) << m_Boxes.boxes.joinIntoString("\n");
            if (! unchanged)
            {
                EXPECT_TRUE(Sent(*device).contains("GPSID_DeviceName FORCE MC ,'" + juce::String(c.typed) + "'"));
            }
            EXPECT_EQ(tile.m_NameEditor.getText(), c.typed);
        }
        else
        {
            EXPECT_EQ(sends, 0);
            EXPECT_EQ(m_Boxes.boxes.joinIntoString("\n"), "2|Error|" + juce::String(c.box));
            EXPECT_EQ(tile.m_NameEditor.getText(), c.announced) << "the device's name is back";
        }
    }

    // The duplicate message shows a name as written, escaped for the box.
    EXPECT_EQ(PGO2_Device::MakeDuplicateNameText("a<b>&"), "Another device named 'a&lt;b&gt;&amp;' already exists !");

    // A row refresh between the send and the focus loss (the device renamed itself meanwhile, or not yet).
    {
        auto device = Device("bp7", 78, "Show", "eth0", id++);
        auto& tile = Tile(device, document, true);
        tile.m_NameEditor.setText("NEW7", false);
        tile.textEditorTextChanged(tile.m_NameEditor);
        tile.textEditorReturnKeyPressed(tile.m_NameEditor);
        tile.Reset(device, tile.GetCard(), true, true, false, false, CPID_WidgetOptionContent_Bkg0);
        tile.textEditorFocusLost(tile.m_NameEditor);
        // Equal first and last positions mean at most one send. They would also be equal, at -1,
        // with none, which is why the next check looks for the name itself.
        EXPECT_EQ(Sent(*device).joinIntoString("\n").indexOf("GPSID_DeviceName"),
                  Sent(*device).joinIntoString("\n").lastIndexOf("GPSID_DeviceName"));
        EXPECT_TRUE(Sent(*device).contains("GPSID_DeviceName FORCE MC ,'NEW7'"));
    }

    // Escape after typing restores the name and sends nothing.
    auto device = Device("bp9", 78, "Show", "eth0", id++);
    auto& tile = Tile(device, document, true);
    tile.m_NameEditor.setText("NEW", false);
    tile.textEditorTextChanged(tile.m_NameEditor);
    tile.textEditorEscapeKeyPressed(tile.m_NameEditor);
    // Leaving the field after Escape must not bring the dropped text back as a rename.
    tile.textEditorFocusLost(tile.m_NameEditor);
    EXPECT_EQ(tile.m_NameEditor.getText(), "bp9");
    EXPECT_FALSE(Sent(*device).joinIntoString("\n").contains("GPSID_DeviceName"));

    // A double-click identifies the device, also on a tile of another system.
    auto& other = Tile(Device("far", 78, "Other", "eth0", id++), document, false);
    other.mouseDoubleClick(Mouse(other, { 5, 5 }, { 5, 5 }));
    EXPECT_TRUE(Sent(*other.GetDevice()).contains("GPSID_RLN_Identify FORCE MC ,''"));
}

// Runs a list of mouse moves over three tiles and counts drag starts through the list's serial
// number. Only the tile of another system on the active network may start one.
TEST_F(BulkAndMenuTest, ADragStartsAfterEightPixelsOncePerPressFromTheFirstSectionOnly)
{
    auto document = Document();
    Device("cur", 78, "Show", "eth0", 1);
    Device("near", 78, "Other", "eth0", 2);
    Device("far", 78, "Other", "eth1", 3);
    Regroup();
    // Makes eth0 the active network before the page is shown, so that its section comes first and
    // "far" on eth1 lands in section 1.
    m_Model->GetPhysicalNetworks().SetActivePhysicalNetworkSignature(SignatureOf("eth0"));
    ShowPage(document);
    auto& list = m_Page->GetDiscoveredOnlineSystems();
    // Gives null when the card is missing, which the assertion below catches. Each card here holds
    // one device, so its first tile is the right one.
    auto tileOf = [&](int section, const juce::String& system) {
        auto* card = FindCard(section, system);
        return card != nullptr ? Tiles(*card)[0] : nullptr;
    };
    auto* near = tileOf(0, "Other");
    auto* current = tileOf(0, "Show");
    auto* far = tileOf(1, "Other");
    ASSERT_TRUE(near != nullptr && current != nullptr && far != nullptr);
    EXPECT_TRUE(near->IsDraggable());
    EXPECT_FALSE(current->IsDraggable());

    struct Step
    {
        PGO2_Device* tile;
        juce::Point<float> to; // from (10, 10)
        bool release;
        // The total expected so far over all steps, not the starts of this step alone.
        int drags;
    };
    // The first three rows form one press, since only the third releases: the drag starts at 8
    // pixels and moving on does not start another. The release allows the fourth row to start a
    // new one. From (10, 10) to (15, 16) is the root of 25 + 36, about 7.8.
    const Step steps[] = {
        { near, { 17, 10 }, false, 0 }, // 7 pixels
        { near, { 18, 10 }, false, 1 }, // 8 pixels start the drag
        { near, { 40, 30 }, true, 1 },  // once per press
        { near, { 15, 16 }, true, 2 },  // 7.8 pixels round to 8
        { current, { 40, 40 }, true, 2 }, { far, { 40, 40 }, true, 2 },
    };
    int drags = 0;
    for (const auto& step : steps)
    {
        const auto event = Mouse(*step.tile, { 10, 10 }, step.to);
        const int before = list.GetDragSerial();
        step.tile->mouseDrag(event);
        if (step.release)
            step.tile->mouseUp(event);
        // Adds only the change of the serial during this step, so the number it had before does
        // not matter.
        drags += list.GetDragSerial() - before;
        EXPECT_EQ(drags, step.drags) << step.to.toString();
    }
}
