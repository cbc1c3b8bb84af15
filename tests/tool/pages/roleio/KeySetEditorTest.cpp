// The four key-set editors inside the role editor: the destination tree per device kind, view, key and lock
// mode; the operation-mode options and the cells shown per destination and restriction; every edit written
// into the selected key, with equal values writing and marking nothing.
#include "model/config/KControlOutput.h"
#include "model/config/KPartyline.h"
#include "model/config/KPublicAddress.h"
#include "model/config/KTTMGroup.h"
#include "tests/support/Screenshots.h"
#include "tests/tool/pages/roleio/RoleEditorFixture.h"
#include "widgets/look/ColourPalette.h"

#include <functional>

namespace
{
using roleiotest::RoleEditorTest;
using Cells = PageRoleIOConfig_KeySetCells;

// Fixture the tests build on: OpenKeys makes a document and opens a role on KEY SETS, Select picks
// a view and key and refreshes, and then a test reads the cells or sends an edit through OnChange
// or Click. The inherited m_Editor and m_System carry the state between these steps, so the order
// counts: what is written into a key directly appears in the cells only after a refresh.
class KeySetEditorTest : public RoleEditorTest
{
public:
    // Extends the base role document so that every kind of destination the tests pick has an
    // entry. The names serve as identities: Find and SetChannelIdentity look for "PL|1", "PL|2",
    // "Group 1", "Hall" and "Door" literally, so renaming one here breaks the cases that use it.
    SystemFile::Ptr MakeKeyDocument()
    {
        auto system = MakeRoleDocument();
        system->m_Partylines.Add(new KPartyline(system.get(), "PL|1"));
        system->m_Partylines.Add(new KPartyline(system.get(), "PL|2"));
        system->m_TTMGroups.Add(new KTTMGroup(system.get(), "Group 1"));
        system->m_PublicAddresses.Add(new KPublicAddress(system.get(), "Hall"));
        auto* door = new KControlOutput(system.get(), "Door");
        // The output type matters to the case "toggle control stores push", which chooses this
        // output and expects TalkPush in the key.
        door->m_ControlOutputType = KControlOutput::ToggleButton;
        system->m_ControlOutputs.Add(door);
        // Gives each device kind a further role. The role-switch checks take item 1 of the role
        // list as the other role, and the tree test asserts that there are at least two.
        for (int type : { DeviceType_Beltpack, DeviceType_Wallmount, DeviceType_SpeakerStation, DeviceType_KWLAN })
            system->AddNewRole(type);
        return system;
    }

    /** Opens the first role of the kind with that lock mode on KEY SETS. */
    KRole::Ptr OpenKeys(int deviceType, int lockMode = 0)
    {
        auto system = MakeKeyDocument();
        // Set before Open, so the editor is first filled with the lock mode in place. A change
        // made to the role afterwards needs Reload(), as in
        // BeltpackHandsfreeLocksThePictureToTheMainView.
        FirstRole(*system, deviceType)->m_LockFrontPanelMode = lockMode;
        auto role = Open(system, deviceType);
        m_Editor.SetSelectedPageID(PageRoleIOConfig_PanelEditor_Role::PI_KeySets);
        return role;
    }

    /** Selects a key of a view the way the owner does, then refreshes. */
    void Select(int deviceType, bool alternate, int key)
    {
        // In each branch _UpdateSettings comes last, so the cells are filled from the final pair
        // of view and key and not from a half-made selection.
        switch (deviceType)
        {
            case DeviceType_SpeakerStation:
            {
                auto& editor = m_Editor.GetSpeakerStationKeySets();
                editor.GetPicture().SetAltView(alternate);
                editor.GetPicture().SetChannel(key);
                editor._UpdateSettings();
                break;
            }
            case DeviceType_Beltpack:
            {
                auto& editor = m_Editor.GetBeltpackKeySets();
                editor.GetPicture().SetAltView(alternate);
                editor.GetPicture().SetChannel(key);
                editor._UpdateSettings();
                break;
            }
            case DeviceType_Wallmount:
            {
                auto& editor = m_Editor.GetWallmountKeySets();
                editor.GetPicture().SetAltView(alternate);
                editor.GetPicture().SetChannel(key);
                editor._UpdateSettings();
                break;
            }
            // Takes the wireless device, and any other device type passed in would end up here
            // too. CellsOf and EditorOf use the same fallback, so the three switches have to stay
            // in step.
            default:
            {
                auto& editor = m_Editor.GetKWLANKeySets();
                // This picture changes its view through its page button, and a click flips
                // whatever view is current. It is therefore sent only when the view differs; an
                // unconditional click would leave the wrong view when the right one was already
                // showing.
                if (editor.GetPicture().IsAltView() != alternate)
                    editor.GetPicture().buttonClicked(&editor.GetPicture().GetAlternatePageButton());
                editor.GetPicture().SetChannel(key);
                editor._UpdateSettings();
                break;
            }
        }
    }

    // Returns the editor's own cells and not a copy, so a test can hold the reference over several
    // Select calls and read the refreshed state from it.
    Cells& CellsOf(int deviceType)
    {
        switch (deviceType)
        {
            case DeviceType_SpeakerStation: return m_Editor.GetSpeakerStationKeySets().GetCells();
            case DeviceType_Beltpack: return m_Editor.GetBeltpackKeySets().GetCells();
            case DeviceType_Wallmount: return m_Editor.GetWallmountKeySets().GetCells();
            default: return m_Editor.GetKWLANKeySets().GetCells();
        }
    }

    // Same mapping as CellsOf, but through the common callback base, so that ChooseDestination can
    // send OnChange without knowing the concrete editor.
    EditionCallback& EditorOf(int deviceType)
    {
        switch (deviceType)
        {
            case DeviceType_SpeakerStation: return m_Editor.GetSpeakerStationKeySets();
            case DeviceType_Beltpack: return m_Editor.GetBeltpackKeySets();
            case DeviceType_Wallmount: return m_Editor.GetWallmountKeySets();
            default: return m_Editor.GetKWLANKeySets();
        }
    }

    /** The tree's top-level texts; groups as "[title]". */
    static juce::StringArray TopLevel(const Cells& cells)
    {
        // Stays empty when the dropdown has no collection. An entry counts as a plain item only if
        // it has no children and does have a config item, which gives its internal name such as
        // "System|Silent"; everything else appears by its display text in brackets, such as
        // "[Channels]".
        juce::StringArray texts;
        if (auto collection = cells.destination.dropdownList.combo.collection)
            for (auto* entry : *collection)
                texts.add(entry->children.isEmpty() && entry->configItem != nullptr
                              ? entry->configItem->GetInternalName()
                              : "[" + entry->displayText + "]");
        return texts;
    }

    // Searches the tree of the current selection and gives null if the tree or the entry is
    // absent. The result is a plain pointer that keeps nothing alive, so use it at once and look
    // the entry up again after a refresh.
    static KDropdownListItem* Find(const Cells& cells, int type, const juce::String& name)
    {
        auto collection = cells.destination.dropdownList.combo.collection;
        if (collection == nullptr)
            return nullptr;
        return __FindIdentity(*collection, ItemIdentity(type, name)).get();
    }

    // Imitates a pick in the dropdown: it sets the entry's id and then reports the change by hand
    // with the destination cell as the source. Select must have run before, since the entry is
    // looked up in the tree of the selected key. A failed assertion leaves only this helper; the
    // calling test continues.
    void ChooseDestination(int deviceType, int type, const juce::String& name)
    {
        auto& cells = CellsOf(deviceType);
        auto* entry = Find(cells, type, name);
        ASSERT_NE(entry, nullptr) << name;
        cells.destination.dropdownList.SetID(entry->id);
        EditorOf(deviceType).OnChange(&cells.destination);
    }

    // Keeps the order of the radio buttons. Comparing two juce::Array objects depends on order, so
    // the cases check the sequence of the options as well as their presence.
    static juce::Array<int> Options(Cells& cells)
    {
        juce::Array<int> values;
        for (auto* option : cells.operationMode.GetRadioButtons().GetOptions())
            values.add(option->GetId());
        return values;
    }
};

// Each case opens a fresh document, so no assignment carries over to the next. The expected flags
// are compared with the top level of the tree, and then single entries are checked for being
// enabled or disabled.
TEST_F(KeySetEditorTest, DestinationTreePerEditorViewKeyAndLock)
{
    struct Case
    {
        const char* name;
        int deviceType;
        bool alternate;
        int key;
        // The cases named handsfree use 2 and those named talk-through use 3; OpenKeys takes 0 by
        // default.
        int lockMode;
        // Two flags cover several entries: groups stands for the talk groups, the public addresses
        // and the controls together, and specials for both System|Silent and System|Mute.
        bool channels, groups, micKill, specials, roles;
        const char* caption;
    };
    // The tree depends on device, key and lock mode together. In mode 3 station key 0 loses the
    // groups while key 1 keeps them; in mode 2 key 1 loses them on the beltpack but keeps them on
    // the desktop. Wireless key 0 keeps both channels and groups even in mode 3.
    const Case cases[] = {
        { "station talk key", DeviceType_SpeakerStation, false, 0, 0, true, true, false, false, false, "Talk Button" },
        { "station talk-through key 0", DeviceType_SpeakerStation, false, 0, 3, true, false, false, false, false,
          "Talk Button" },
        { "station talk-through key 1", DeviceType_SpeakerStation, false, 1, 3, true, true, false, false, false,
          "Talk Button" },
        { "station key 5", DeviceType_SpeakerStation, false, 5, 0, false, true, false, true, true, "Button" },
        { "station key 9", DeviceType_SpeakerStation, true, 9, 2, false, true, false, true, true, "Button" },
        { "station upper key, alternate view", DeviceType_SpeakerStation, true, 0, 2, true, true, false, false, false,
          "Talk Button" },
        { "beltpack handsfree key 1", DeviceType_Beltpack, false, 1, 2, true, false, false, false, false,
          "Talk Button" },
        { "beltpack alternate key 2", DeviceType_Beltpack, true, 2, 2, false, true, true, true, true, "Button" },
        { "desktop handsfree key 1", DeviceType_Wallmount, false, 1, 2, true, true, false, false, false,
          "Talk Button" },
        { "desktop handsfree key 0", DeviceType_Wallmount, false, 0, 2, true, false, false, false, false,
          "Talk Button" },
        { "wireless main key 0", DeviceType_KWLAN, false, 0, 3, true, true, false, false, false, "Talk Button" },
        { "wireless alternate key 3", DeviceType_KWLAN, true, 3, 0, false, true, true, true, false, "Button" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto role = OpenKeys(c.deviceType, c.lockMode);
        // One key of the role uses the first partyline, another the group.
        for (auto* keySet : role->m_KeySets)
        {
            // Key sets of these three kinds get the partyline on key 1, all others of the role get
            // the group on key 0. That makes both destinations used within the role, which is what
            // the disabled entries further down depend on.
            if (keySet->GetKind() == DT_BeltpackMainKeySet || keySet->GetKind() == DT_SpeakerStationMain2WaysKeySet
                || keySet->GetKind() == DT_KWLANMainKeySet)
                keySet->GetKey(1)->SetChannelIdentity(DT_Channel, "PL|1");
            else
                keySet->GetKey(0)->SetChannelIdentity(DT_TTMGroup, "Group 1");
        }
        // Has to follow the assignments above, because this refresh is the last one before the
        // tree and its enabled marks are read.
        Select(c.deviceType, c.alternate, c.key);
        auto& cells = CellsOf(c.deviceType);
        const auto top = TopLevel(cells);

        EXPECT_EQ(top.contains("[Channels]"), c.channels) << top.joinIntoString(",");
        EXPECT_EQ(top.contains("[Talk to Many Groups]"), c.groups);
        EXPECT_EQ(top.contains("[Public Addresses]"), c.groups);
        EXPECT_EQ(top.contains("[Control]"), c.groups);
        EXPECT_EQ(top.contains("Mic Kill"), c.micKill);
        EXPECT_EQ(top.contains("System|Silent"), c.specials);
        EXPECT_EQ(top.contains("System|Mute"), c.specials);
        EXPECT_EQ(top.contains("[Roles]"), c.roles);
        EXPECT_EQ(cells.destination.dropdownList.captionLabel.text, c.caption);

        // Find returns null for an entry the tree lacks, so entries are looked at only where the
        // case expects their group. PL|1 is expected to be disabled even when the selected key is
        // the one that uses it, as in "beltpack handsfree key 1".
        if (c.channels)
        {
            EXPECT_FALSE(Find(cells, DT_Channel, "PL|1")->enabled);
            EXPECT_TRUE(Find(cells, DT_Channel, "PL|2")->enabled);
        }
        if (c.groups)
        {
            EXPECT_FALSE(Find(cells, DT_TTMGroup, "Group 1")->enabled);
        }
        if (c.roles)
        {
            // OpenKeys opens the first role of the kind, so item 1 is a different role. A role is
            // not offered as a switch target for itself, while the other one is.
            const auto* list = m_System->GetRoleList(c.deviceType);
            ASSERT_GE(list->GetCount(), 2);
            EXPECT_FALSE(Find(cells, DT_FastRoleSwitch, role->GetInternalName())->enabled);
            EXPECT_TRUE(Find(cells, DT_FastRoleSwitch, list->GetItem(1)->GetInternalName())->enabled);
        }
    }
}

// Writes destination and quiet mode straight into the key, selects it, and then compares which
// cells are visible and enabled. The choice of a destination through the dropdown is left to the
// tests that check edits.
TEST_F(KeySetEditorTest, OptionsAndCellsByDestination)
{
    using KC = KChannelConfig;
    struct Case
    {
        const char* name;
        int deviceType;
        int lockMode;
        int key;
        // The value -1 marks a key without a destination, as in "station no destination".
        int destinationType;
        // Not used for DT_FastRoleSwitch: the loop takes the name of the second role from the role
        // list instead.
        const char* destination;
        bool quiet;
        juce::Array<int> options; ///< empty: the operation-mode cell is hidden
        // quietEnabled and callEnabled are compared only when the cell is shown. callShown also
        // holds for the IFB cell, and the isolate cell has no flag because it is expected exactly
        // where the operation mode is.
        bool quietShown, quietEnabled, callShown, callEnabled, altTextShown;
    };
    // Partylines get all four options when nothing restricts them. Groups get the three talk modes
    // without the off option.
    const juce::Array<int> all { KC::TalkAuto, KC::TalkLatch, KC::TalkPush, Cells::OV_Off };
    const juce::Array<int> three { KC::TalkAuto, KC::TalkLatch, KC::TalkPush };
    // On the station an unlocked partyline offers four options; quiet mode cuts them to auto and
    // latch, lock mode 3 to push and off, and lock mode 2 to the single handsfree option. The
    // wireless partyline has quiet set and lock mode 3 at once and still offers all four, with the
    // quiet cell hidden.
    const Case cases[] = {
        { "station partyline", DeviceType_SpeakerStation, 0, 0, DT_Channel, "PL|2", false, all, true, true, true, true,
          false },
        { "station quiet partyline",
          DeviceType_SpeakerStation,
          0,
          0,
          DT_Channel,
          "PL|2",
          true,
          { KC::TalkAuto, KC::TalkLatch },
          true,
          true,
          true,
          true,
          false },
        { "station talk-through partyline",
          DeviceType_SpeakerStation,
          3,
          0,
          DT_Channel,
          "PL|2",
          false,
          { KC::TalkPush, Cells::OV_Off },
          true,
          false,
          true,
          false,
          false },
        { "station handsfree partyline",
          DeviceType_SpeakerStation,
          2,
          0,
          DT_Channel,
          "PL|2",
          false,
          { Cells::OV_Handsfree },
          true,
          true,
          true,
          false,
          false },
        { "station group", DeviceType_SpeakerStation, 0, 1, DT_TTMGroup, "Group 1", false, three, false, false, false,
          false, false },
        { "station talk-through address",
          DeviceType_SpeakerStation,
          3,
          0,
          DT_PublicAddress,
          "Hall",
          false,
          { KC::TalkPush },
          false,
          false,
          false,
          false,
          false },
        { "beltpack handsfree key 1 group",
          DeviceType_Beltpack,
          2,
          1,
          DT_TTMGroup,
          "Group 1",
          false,
          { Cells::OV_Handsfree },
          false,
          false,
          false,
          false,
          false },
        { "desktop handsfree key 1 partyline", DeviceType_Wallmount, 2, 1, DT_Channel, "PL|2", false, all, true, true,
          true, true, false },
        { "station control",
          DeviceType_SpeakerStation,
          0,
          1,
          DT_Control,
          "Door",
          false,
          {},
          false,
          false,
          false,
          false,
          false },
        { "station role switch",
          DeviceType_SpeakerStation,
          0,
          5,
          DT_FastRoleSwitch,
          "",
          false,
          {},
          false,
          false,
          false,
          false,
          true },
        { "station no destination",
          DeviceType_SpeakerStation,
          0,
          1,
          -1,
          "",
          false,
          {},
          false,
          false,
          false,
          false,
          false },
        { "wireless partyline ignores locks", DeviceType_KWLAN, 3, 0, DT_Channel, "PL|2", true, all, false, false, true,
          true, false },
        { "wireless group", DeviceType_KWLAN, 2, 0, DT_TTMGroup, "Group 1", false, three, false, false, false, false,
          false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto role = OpenKeys(c.deviceType, c.lockMode);
        // In the main view the station's keys are split over two key sets: 0 to 3 are in the
        // two-way set, 4 and up in the one-way set.
        const bool lower = c.deviceType == DeviceType_SpeakerStation && c.key >= 4;
        // The desktop device has no kind of its own here: it falls through to the beltpack's main
        // key set.
        const int kind = c.deviceType == DeviceType_SpeakerStation
                             ? (lower ? DT_SpeakerStationMain1WayKeySet : DT_SpeakerStationMain2WaysKeySet)
                         : c.deviceType == DeviceType_KWLAN ? DT_KWLANMainKeySet
                                                            : DT_BeltpackMainKeySet;
        // Turns the key number of the picture into an index within its key set: station key 5 is
        // index 1 of the one-way set, since 5 % 4 = 1. Keys 0 to 3 stay as they are.
        auto& key = *role->GetKeyset(kind)->GetKey(c.key % 4);
        const juce::String name = c.destinationType == DT_FastRoleSwitch
                                      ? m_System->GetRoleList(c.deviceType)->GetItem(1)->GetInternalName()
                                      : juce::String(c.destination);
        key.SetChannelIdentity(c.destinationType, name);
        key.m_QuietMode = c.quiet;
        Select(c.deviceType, false, c.key);
        auto& cells = CellsOf(c.deviceType);

        EXPECT_EQ(cells.operationMode.isVisible(), ! c.options.isEmpty());
        if (! c.options.isEmpty())
        {
            EXPECT_EQ(Options(cells), c.options);
        }
        EXPECT_EQ(cells.quiet.isVisible(), c.quietShown);
        if (c.quietShown)
        {
            EXPECT_EQ(cells.quiet.isEnabled(), c.quietEnabled);
        }
        EXPECT_EQ(cells.call.isVisible(), c.callShown);
        EXPECT_EQ(cells.ifb.isVisible(), c.callShown);
        if (c.callShown)
        {
            EXPECT_EQ(cells.call.isEnabled(), c.callEnabled);
        }
        EXPECT_EQ(cells.isolate.isVisible(), ! c.options.isEmpty());
        EXPECT_EQ(cells.altText.isVisible(), c.altTextShown);
        EXPECT_TRUE(cells.destination.isVisible());
        // Holds for every case, whatever the destination: the quiet switch uses the alternate
        // colours and the call switch the normal ones.
        EXPECT_TRUE(cells.quiet.GetButton().GetAltOnColours());
        EXPECT_FALSE(cells.call.GetButton().GetAltOnColours());
    }
}

// Draws the quiet and call switches and compares the colour of one pixel in each knob, which
// proves that the alternate colours reach the drawing and are not just set as a flag.
TEST_F(KeySetEditorTest, QuietSwitchDrawsTheAlternateOnColours)
{
    auto role = OpenKeys(DeviceType_SpeakerStation);
    auto& key = *role->GetKeyset(DT_SpeakerStationMain2WaysKeySet)->GetKey(0);
    key.SetChannelIdentity(DT_Channel, "PL|2");
    key.m_QuietMode = true;
    Select(DeviceType_SpeakerStation, false, 0);
    auto& cells = CellsOf(DeviceType_SpeakerStation);

    // The knob of a switch that is on sits at its right end.
    const auto knob = [](KOnOffButtonGridCell& cell) {
        // The size set on the toggle is repeated as 60 and 24 in the calculation below, so these
        // numbers have to change together.
        auto& toggle = *cell.GetButton().GetToggle();
        toggle.setSize(60, 24);
        const auto image = toggle.createComponentSnapshot(toggle.getLocalBounds());
        // Knob diameter: the smaller of 0.45 * 60 = 27 and 0.9 * 24 = 21.6, so 21.6. With a margin
        // of 2 its centre lies at 60 - 2 - 10.8 = 47.2, and pixel 47 is read at half height, 12.
        // If the knob is drawn with another size or margin, this has to follow.
        const float d = juce::jmin(0.45f * 60.0f, 0.9f * 24.0f);
        return image.getPixelAt((int) (60.0f - 2.0f - d / 2.0f), 12);
    };
    // Both switches must be on, or the sampled pixel would miss the knob. Quiet was set above;
    // call was not, so this relies on the call flag being on in a newly assigned key.
    ASSERT_TRUE(cells.quiet.GetButton().getToggleState());
    ASSERT_TRUE(cells.call.GetButton().getToggleState());
    EXPECT_EQ(knob(cells.quiet), cells.quiet.findColour(CPID_OnOffButton_Alt_On_Ball));
    EXPECT_EQ(knob(cells.call), cells.call.findColour(CPID_OnOffButton_On_Ball));
    // If both colours were the same, the two comparisons above could not tell the colour sets
    // apart.
    EXPECT_NE(cells.quiet.findColour(CPID_OnOffButton_Alt_On_Ball), cells.call.findColour(CPID_OnOffButton_On_Ball));
}

// The wireless editor places its cells in one column, so the order of the rows is part of what is
// checked.
TEST_F(KeySetEditorTest, WirelessCellsStackInTheRightColumn)
{
    auto role = OpenKeys(DeviceType_KWLAN);
    role->GetKeyset(DT_KWLANMainKeySet)->GetKey(0)->SetChannelIdentity(DT_Channel, "PL|1");
    Select(DeviceType_KWLAN, false, 0);
    auto& grid = m_Editor.GetKWLANKeySets().GetGrid();
    auto& cells = CellsOf(DeviceType_KWLAN);
    // From top to bottom. Quiet and the alternative text have no row in this grid.
    const KGridCell* expected[] = { &cells.destination, &cells.isolate, &cells.ifb, &cells.operationMode, &cells.call };
    // Asserted, not just expected, because the loop reads expected[] by row number and the array
    // holds five entries.
    ASSERT_EQ(grid.GetRowCount(), 5);
    for (int row = 0; row < 5; ++row)
    {
        EXPECT_EQ(grid.GetCellAt(row, 0), nullptr);
        EXPECT_EQ(grid.GetCellAt(row, 1), expected[row]) << row;
    }
    EXPECT_EQ(cells.operationMode.GetRadioButtons().GetCaption().text, "Operation Mode");
}

// Each case prepares a stored key, makes one edit through the cells, and compares the key's four
// fields and the document's modified flag. An edit that gives the stored value must leave the flag
// clear.
TEST_F(KeySetEditorTest, EditsWriteTheSelectedKeyOnlyWhenTheyChangeIt)
{
    using KC = KChannelConfig;
    struct Expect
    {
        int type;
        int talkMode;
        bool talkEnabled;
        bool quiet;
        bool modified;
    };
    // setUp writes directly into the key before the editor reads it; edit works through the cells
    // afterwards. Only what edit does can count towards the modified flag.
    struct Case
    {
        const char* name;
        int deviceType;
        int lockMode;
        std::function<void(KC&)> setUp;
        std::function<void(KeySetEditorTest&)> edit;
        Expect expect;
    };
    const int ss = DeviceType_SpeakerStation;
    const auto none = [](KC&) {};
    const auto partyline = [](KC& key) {
        key.SetChannelIdentity(DT_Channel, "PL|2");
        key.m_QuietMode = true;
    };
    // The returned function holds its own copy of the value, so it can be stored in the table and
    // run long after this call has ended.
    const auto clickOption = [](int value) {
        return [value](KeySetEditorTest& t) { t.Click(t.CellsOf(DeviceType_SpeakerStation).operationMode, value); };
    };
    // Off is stored as m_TalkEnabled = false with the talk mode untouched, so "off keeps the mode"
    // still expects TalkAuto. Moving from a quiet partyline to a group changes two more fields:
    // quiet goes off and the mode turns from auto to push. Choosing the same partyline again keeps
    // quiet on and marks nothing.
    const Case cases[] = {
        { "partyline chosen",
          ss,
          0,
          none,
          [](KeySetEditorTest& t) { t.ChooseDestination(DeviceType_SpeakerStation, DT_Channel, "PL|1"); },
          { DT_Channel, KC::TalkAuto, true, false, true } },
        { "same partyline again",
          ss,
          0,
          partyline,
          [](KeySetEditorTest& t) { t.ChooseDestination(DeviceType_SpeakerStation, DT_Channel, "PL|2"); },
          { DT_Channel, KC::TalkAuto, true, true, false } },
        { "group chosen clears quiet",
          ss,
          0,
          partyline,
          [](KeySetEditorTest& t) { t.ChooseDestination(DeviceType_SpeakerStation, DT_TTMGroup, "Group 1"); },
          { DT_TTMGroup, KC::TalkPush, true, false, true } },
        { "toggle control stores push",
          ss,
          0,
          none,
          [](KeySetEditorTest& t) { t.ChooseDestination(DeviceType_SpeakerStation, DT_Control, "Door"); },
          { DT_Control, KC::TalkPush, true, false, true } },
        { "off keeps the mode",
          ss,
          0,
          [](KC& key) { key.SetChannelIdentity(DT_Channel, "PL|2"); },
          clickOption(Cells::OV_Off),
          { DT_Channel, KC::TalkAuto, false, false, true } },
        { "push",
          ss,
          0,
          [](KC& key) { key.SetChannelIdentity(DT_Channel, "PL|2"); },
          clickOption(KC::TalkPush),
          { DT_Channel, KC::TalkPush, true, false, true } },
        { "auto as stored",
          ss,
          0,
          [](KC& key) { key.SetChannelIdentity(DT_Channel, "PL|2"); },
          clickOption(KC::TalkAuto),
          { DT_Channel, KC::TalkAuto, true, false, false } },
        { "handsfree stores auto and talk",
          ss,
          2,
          [](KC& key) {
              key.SetChannelIdentity(DT_Channel, "PL|2");
              // Latch with talk off differs from the expected result in both fields, so the click
              // has to write both auto and talk on to pass.
              key.m_TalkMode = KC::TalkLatch;
              key.m_TalkEnabled = false;
          },
          clickOption(Cells::OV_Handsfree),
          { DT_Channel, KC::TalkAuto, true, false, true } },
        { "quiet on forces auto",
          ss,
          0,
          [](KC& key) {
              key.SetChannelIdentity(DT_Channel, "PL|2");
              // Again both fields start out different from the result: switching quiet on must
              // turn push into auto and enable talk besides setting the quiet flag.
              key.m_TalkMode = KC::TalkPush;
              key.m_TalkEnabled = false;
          },
          [](KeySetEditorTest& t) { t.Click(t.CellsOf(DeviceType_SpeakerStation).quiet); },
          { DT_Channel, KC::TalkAuto, true, true, true } },
        { "quiet off",
          ss,
          0,
          partyline,
          [](KeySetEditorTest& t) { t.Click(t.CellsOf(DeviceType_SpeakerStation).quiet); },
          { DT_Channel, KC::TalkAuto, true, false, true } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto role = OpenKeys(c.deviceType, c.lockMode);
        // Fixed to the first two-way key of the station, the same key that Select picks with 0. A
        // case for another device would need its key set chosen here and its own cells in the edit
        // function.
        auto& key = *role->GetKeyset(DT_SpeakerStationMain2WaysKeySet)->GetKey(0);
        c.setUp(key);
        Select(c.deviceType, false, 0);
        // Must stand between the preparation and the edit, so that changes made while building the
        // document or preparing the key are not taken for the result of the edit.
        m_System->ClearModifiedFlag();
        c.edit(*this);
        EXPECT_EQ(key.m_DestinationType, c.expect.type);
        EXPECT_EQ(key.m_TalkMode, c.expect.talkMode);
        EXPECT_EQ(key.m_TalkEnabled, c.expect.talkEnabled);
        EXPECT_EQ(key.m_QuietMode, c.expect.quiet);
        EXPECT_EQ(m_System->IsModified(), c.expect.modified);
        // Nothing else of the role changed.
        EXPECT_EQ(role->GetKeyset(DT_SpeakerStationMain2WaysKeySet)->GetKey(1)->m_DestinationType, -1);
    }
}

// Runs through one station editor in sequence: a partyline key with talk off, then a lower key
// that becomes a role switch, then back. The cells are shared by all keys, so each Select must
// also undo what the key before it had shown.
TEST_F(KeySetEditorTest, SwitchesAndAlternativeText)
{
    auto role = OpenKeys(DeviceType_SpeakerStation);
    auto& key = *role->GetKeyset(DT_SpeakerStationMain2WaysKeySet)->GetKey(2);
    key.SetChannelIdentity(DT_Channel, "PL|2");
    key.m_TalkEnabled = false;
    // The stored flag is on purpose the opposite of what the cell must show: with talk off, the
    // isolate switch appears off and disabled although the key holds true.
    key.m_Isolate = true;
    Select(DeviceType_SpeakerStation, false, 2);
    auto& cells = CellsOf(DeviceType_SpeakerStation);

    // Talk off: "OFF" selected, isolate shown off and disabled; IFB shows its flag.
    EXPECT_EQ(cells.operationMode.GetRadioButtons().GetSelectedOption(), (int) Cells::OV_Off);
    EXPECT_FALSE(cells.isolate.GetButton().getToggleState());
    EXPECT_FALSE(cells.isolate.isEnabled());
    EXPECT_TRUE(cells.ifb.isEnabled());
    EXPECT_TRUE(cells.ifb.GetButton().getToggleState());

    m_System->ClearModifiedFlag();
    // IFB and call were not set for this key and start on, as the check above shows for IFB, so
    // one click each turns them off.
    Click(cells.ifb);
    EXPECT_FALSE(key.m_IFB);
    Click(cells.call);
    EXPECT_FALSE(key.m_CallButton);
    EXPECT_TRUE(m_System->IsModified());

    // A role switch on a lower key: only the destination and the alternative text.
    auto& lowerKey = *role->GetKeyset(DT_SpeakerStationMain1WayKeySet)->GetKey(1);
    // Key 5 in the main view is index 1 of the one-way set, the same key that lowerKey refers to.
    Select(DeviceType_SpeakerStation, false, 5);
    const auto other = m_System->GetRoleList(DeviceType_SpeakerStation)->GetItem(1)->GetInternalName();
    ChooseDestination(DeviceType_SpeakerStation, DT_FastRoleSwitch, other);
    // A role switch has its own talk mode; choosing the destination stores it without any click on
    // an option.
    EXPECT_EQ(lowerKey.m_TalkMode, KChannelConfig::TalkRoleChange);
    // Refreshes once more, so that the visibility checks see the cells as filled for the new
    // destination.
    Select(DeviceType_SpeakerStation, false, 5);
    EXPECT_TRUE(cells.altText.isVisible());
    EXPECT_FALSE(cells.operationMode.isVisible());

    m_System->ClearModifiedFlag();
    // The value is put straight into the text editor, so the change has to be reported by hand.
    // The source is the text editor inside the cell, not the cell itself as for the destination.
    cells.altText.textEditor.value = "Stage";
    m_Editor.GetSpeakerStationKeySets().OnChange(&cells.altText.textEditor);
    EXPECT_EQ(lowerKey.m_AltText, "Stage");
    EXPECT_TRUE(m_System->IsModified());
    // Cleared before the same text is reported a second time; otherwise the mark left by the first
    // report would hide whether an equal text marks the document.
    m_System->ClearModifiedFlag();
    m_Editor.GetSpeakerStationKeySets().OnChange(&cells.altText.textEditor);
    EXPECT_FALSE(m_System->IsModified());

    // Back to a partyline key: the alternative text hides again.
    Select(DeviceType_SpeakerStation, false, 2);
    EXPECT_FALSE(cells.altText.isVisible());
}

// Covers the editor without any role: picture and grid hide, the display holds no key, and a
// change reported by a cell has to pass without effect.
TEST_F(KeySetEditorTest, NoRoleHidesPictureAndGrid)
{
    auto& editor = m_Editor.GetBeltpackKeySets();
    editor.SetRole(nullptr, nullptr);
    editor._UpdateSettings();
    EXPECT_FALSE(editor.GetPicture().isVisible());
    EXPECT_FALSE(editor.GetGrid().isVisible());
    EXPECT_EQ(editor.GetPicture().GetMainDisplay(1).GetKey(), nullptr);
    editor.OnChange(&editor.GetCells().ifb); // writes nothing, no crash
}

TEST_F(KeySetEditorTest, BeltpackHandsfreeLocksThePictureToTheMainView)
{
    auto role = OpenKeys(DeviceType_Beltpack, 2);
    auto& picture = m_Editor.GetBeltpackKeySets().GetPicture();
    EXPECT_TRUE(picture.GetAltViewLock());
    EXPECT_FALSE(picture.IsAltView());

    // Written directly into the role, so the picture learns of it only through Reload().
    role->m_LockFrontPanelMode = 0;
    Reload();
    EXPECT_FALSE(picture.GetAltViewLock());
    // The displays of the main view show the role's keys with their lock data.
    EXPECT_EQ(picture.GetMainDisplay(2).GetKey(), role->GetKeyset(DT_BeltpackMainKeySet)->GetKey(1));
    // Display 2 shows the key with index 1 and reports that index as its position; the display
    // number runs one ahead of the key index.
    EXPECT_EQ(picture.GetMainDisplay(2).GetPosition(), 1);
}

// Compares no pictures: beyond the calls themselves, it fails only if an output file cannot be
// opened. The drawn pages are meant to be judged by eye.
TEST_F(KeySetEditorTest, PicturesOfTheKeySetsPages)
{
    // The role editor on KEY SETS for each device kind, main and alternate view, with a few keys set, drawn
    // into screenshots/roleio-keysets/ to look at.
    struct Kind
    {
        int deviceType;
        const char* name;
        int mainKind, alternateKind;
        // Key selected for the alternate picture; the main picture uses key 0 for every device.
        int alternateKey;
    };
    const Kind kinds[] = { { DeviceType_Beltpack, "beltpack", DT_BeltpackMainKeySet, DT_BeltpackAltKeySet, 3 },
                           { DeviceType_Wallmount, "desktop", DT_BeltpackMainKeySet, DT_BeltpackAltKeySet, 1 },
                           { DeviceType_SpeakerStation, "speaker-station", DT_SpeakerStationMain2WaysKeySet,
                             DT_SpeakerStationAltKeySet, 9 },
                           { DeviceType_KWLAN, "wireless", DT_KWLANMainKeySet, DT_KWLANAltKeySet, 2 } };
    const auto folder = testsupport::ScreenshotFolder("roleio-keysets");
    for (const auto& kind : kinds)
    {
        SCOPED_TRACE(kind.name);
        // The beltpack gets lock mode 3 because mode 2 locks its picture to the main view, and the
        // alternate view could then not be drawn.
        auto role = OpenKeys(kind.deviceType, kind.deviceType == DeviceType_Beltpack ? 3 : 2);
        auto main = role->GetKeyset(kind.mainKind);
        main->GetKey(0)->SetChannelIdentity(DT_Channel, "PL|1");
        main->GetKey(0)->m_Isolate = true;
        main->GetKey(1)->SetChannelIdentity(DT_TTMGroup, "Group 1");
        // Only a role that has this key set gets the control on a lower key; for the others the
        // lookup gives null and the step is skipped.
        if (auto lower = role->GetKeyset(DT_SpeakerStationMain1WayKeySet))
            lower->GetKey(0)->SetChannelIdentity(DT_Control, "Door");
        auto alternate = role->GetKeyset(kind.alternateKind);
        alternate->GetKey(0)->SetChannelIdentity(DT_PublicAddress, "Hall");
        alternate->GetKey(1)->SetChannelIdentity(DT_Channel, "PL|2");
        alternate->GetKey(1)->m_QuietMode = true;
        alternate->GetKey(2)->SetChannelIdentity(DT_SystemSilent, "System|Silent");
        // The keys were assigned after OpenKeys had filled the editor, so it has to read the role
        // again before anything is drawn.
        Reload();
        for (const bool alt : { false, true })
        {
            Select(kind.deviceType, alt, alt ? kind.alternateKey : 0);
            m_Editor.setSize(1100, m_Editor.GetExpectedHeight(1100));
            // setSize lays the component out only when its size changes. The second view can have
            // the same size as the first, so the layout is requested explicitly.
            m_Editor.resized();
            const auto image = m_Editor.createComponentSnapshot(m_Editor.getLocalBounds());
            const auto file =
                folder.getChildFile(juce::String("keysets-") + kind.name + (alt ? "-alternate" : "-main") + ".png");
            // juce::FileOutputStream writes at the end of an existing file. Without the deletion,
            // a second run would append the new PNG behind the old one, and viewers would keep
            // showing the old picture.
            file.deleteFile();
            juce::FileOutputStream out(file);
            ASSERT_TRUE(out.openedOk());
            juce::PNGImageFormat().writeImageToStream(image, out);
        }
    }
}
} // namespace
