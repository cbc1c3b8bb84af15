// The role settings grid: the cells each device kind shows, every edit written into its role field (and the
// document marked modified only on a change), the lock-mode rules with their key changes, the lock-code digits
// and the IFB level shown within the editors' ranges without rewriting the stored values.
#include "tests/tool/pages/roleio/RoleEditorFixture.h"

#include <functional>

namespace
{
using roleiotest::RoleEditorTest;
using MS = PageRoleIOConfig_PanelEditor_Role_Settings::MenuSwitch;

class RoleSettingsTest : public RoleEditorTest
{
protected:
    // Joins the digit fields from left to right, so leading zeros stay visible: code 7 reads
    // "0007". It returns what the editor shows, which can differ from the number stored in the
    // role.
    juce::String ShownCode()
    {
        juce::String digits;
        for (auto* digit : Grid().GetLockCodeCell().pinEditor.pinRow.digits)
            digits << digit->field.getText();
        return digits;
    }

    // Fills the digit fields and then reports the change to the grid by hand, which is the step
    // that writes the code into the role. Without the second call the test would only change what
    // is shown.
    void TypeCode(int code)
    {
        Grid().GetLockCodeCell().pinEditor.SetCode(code);
        Grid().OnChange(&Grid().GetLockCodeCell());
    }

    // Adds users named "User 1", "User 2" and so on, and sets whether the document manages them.
    // Both matter for the wireless role: with users but without management its grid has no cell
    // for allowed users.
    void AddUsers(SystemFile& system, int count, bool management)
    {
        for (int i = 0; i < count; ++i)
            system.m_KWLANConfig.m_Users.Add(new KKWLANUser(&system, "User " + juce::String(i + 1)));
        system.m_KWLANConfig.m_UserManagementType =
            management ? KKWLANConfig::UserManagementStrict : KKWLANConfig::UserManagementNone;
    }
};

TEST_F(RoleSettingsTest, CellsPerDeviceKind)
{
    // The captions that beltpack, desktop and speaker station share at the top of the left column,
    // in the order shown. The cases append their own captions to a copy.
    const juce::StringArray front { "Lock Mode",
                                    "Lock Frontpanel Code",
                                    "User can change Role",
                                    "User can change Headset Settings",
                                    "User can change Program Input",
                                    "User can change Display Settings" };
    const juce::StringArray right { "Display Brightness", "Dark Screen Saver", "Program Input", "IFB DIM",
                                    "Role Priority" };
    // Copies the shared captions before adding to them, so one case does not leak its captions
    // into the next.
    auto with = [&front](std::initializer_list<const char*> more) {
        auto captions = front;
        for (auto* caption : more)
            captions.add(caption);
        return captions;
    };

    // One device kind with its document options and the grid expected for it. A switch7HelpId of 0
    // skips the help check, as the wireless grid shows no menu switches. The row count is that of
    // the longer column: the beltpack has 6 + 1 cells on the left and 5 on the right, hence 7.
    struct Case
    {
        const char* name;
        int deviceType;
        std::vector<int> options;
        int users;
        bool management;
        juce::StringArray left, right;
        int switch7HelpId;
        int rows;
    };
    // Either connect option adds the same patch switch, one row more than the plain speaker
    // station (11 instead of 10). In the wireless cases the user list is a single cell that can
    // span rows: three users push the grid to 4 rows, while one user fits beside the 3 cells on
    // the left.
    const Case cases[] = {
        { "beltpack", DeviceType_Beltpack, {}, 0, false, with({ "User can change I/O Settings" }), right, 5024, 7 },
        { "desktop",
          DeviceType_Wallmount,
          {},
          0,
          false,
          with({ "User can change Front I/O Settings", "User can change Back I/O Settings" }),
          right,
          5024,
          8 },
        { "speaker station",
          DeviceType_SpeakerStation,
          {},
          0,
          false,
          with({ "User can change Front I/O Settings", "User can change Back I/O Settings",
                 "User can change Operation Mode", "Disable Mic Kill" }),
          right,
          5017,
          10 },
        { "speaker station, connect",
          DeviceType_SpeakerStation,
          { SystemFile::UseMorvekConnect },
          0,
          false,
          with({ "User can change Front I/O Settings", "User can change Back I/O Settings",
                 "User can change Operation Mode", "User can change Morvek Connect Patches", "Disable Mic Kill" }),
          right,
          5017,
          11 },
        { "speaker station, connect 2",
          DeviceType_SpeakerStation,
          { SystemFile::UseMorvekConnect2 },
          0,
          false,
          with({ "User can change Front I/O Settings", "User can change Back I/O Settings",
                 "User can change Operation Mode", "User can change Morvek Connect Patches", "Disable Mic Kill" }),
          right,
          5017,
          11 },
        { "wireless, no user management",
          DeviceType_KWLAN,
          {},
          3,
          false,
          { "Program Input", "IFB DIM", "Role Priority" },
          {},
          0,
          3 },
        { "wireless, three users",
          DeviceType_KWLAN,
          {},
          3,
          true,
          { "Program Input", "IFB DIM", "Role Priority" },
          { "Select allowed users for this Role" },
          0,
          4 },
        { "wireless, one user",
          DeviceType_KWLAN,
          {},
          1,
          true,
          { "Program Input", "IFB DIM", "Role Priority" },
          { "Select allowed users for this Role" },
          0,
          3 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new document per case, so that options and users of one case don't reach the next.
        // Both are set before Open, so the grid is built with them in place.
        auto system = MakeRoleDocument();
        for (int option : c.options)
            system->SetSpeakerStationOption(option, true);
        AddUsers(*system, c.users, c.management);
        Open(system, c.deviceType);

        // Two columns even where the right one is empty, as for the wireless role without user
        // management. Only a grid without a role drops to one.
        EXPECT_EQ(Grid().GetColumnCount(), 2);
        EXPECT_EQ(Column(0), c.left);
        EXPECT_EQ(Column(1), c.right);
        EXPECT_EQ(Grid().GetRowCount(), c.rows);
        if (c.switch7HelpId != 0)
        {
            // The same front I/O switch carries another help id on a speaker station (5017) than
            // on a beltpack or desktop (5024), so the id has to follow the role's kind.
            EXPECT_EQ(Grid().GetMenuSwitch(MS::MS_FrontIO).GetButton().GetHelpID(), c.switch7HelpId);
        }
    }
}

// The ids are fixed per mode and not positions in the list: where Handsfree Talk is missing, Talk
// Through is still 4 and the list has a gap at 3. The other tests rely on this when they choose by
// id, and the mode stored in the role is the id minus one.
TEST_F(RoleSettingsTest, HandsfreeTalkIsOfferedToBeltpacksOnly)
{
    for (int deviceType : { DeviceType_Beltpack, DeviceType_Wallmount, DeviceType_SpeakerStation })
    {
        Open(MakeRoleDocument(), deviceType);
        juce::StringArray offered;
        // Id and text are joined into one string, so a text paired with the wrong id fails as
        // well.
        for (auto* item : *Grid().GetLockModeCell().dropdownList.combo.collection)
            offered.add(juce::String(item->id) + " " + item->displayText);
        const juce::StringArray expected =
            deviceType == DeviceType_Beltpack
                ? juce::StringArray { "1 Off", "2 Device Lock", "3 Handsfree Talk", "4 Talk Through" }
                : juce::StringArray { "1 Off", "2 Device Lock", "4 Talk Through" };
        EXPECT_EQ(offered, expected) << deviceType;
    }
}

TEST_F(RoleSettingsTest, ANewRoleShowsItsDefaults)
{
    Open(MakeRoleDocument(), DeviceType_SpeakerStation);
    EXPECT_EQ(Grid().GetLockModeCell().dropdownList.combo.selectedItem->displayText, "Off");
    EXPECT_EQ(ShownCode(), "0000");
    // The code cell is disabled because the lock mode is "Off"; it shows zeros all the same.
    EXPECT_FALSE(Grid().GetLockCodeCell().isEnabled());
    // The switches are read by index, including the connect-patch switch this document does not
    // show. Just the operation-mode switch starts off.
    for (int i = 0; i < MS::MS_Count; ++i)
        EXPECT_EQ(Grid().GetMenuSwitch(i).GetButton().getToggleState(), i != MS::MS_OperationMode) << i;
    EXPECT_EQ(Grid().GetDisplayBrightnessCell().GetRadioButtons().GetSelectedOption(), 2);
    EXPECT_FALSE(Grid().GetDarkScreenSaverCell().GetButton().getToggleState());
    // A role without a program source leaves the list without a selection; there is no item
    // standing for "none" that would be selected instead.
    EXPECT_EQ(Grid().GetProgramInputCell().dropdownList.combo.selectedItem, nullptr);
    EXPECT_EQ(Grid().GetIFBDimCell().Get(), -12);
    EXPECT_EQ(Grid().GetRolePriorityCell().GetRadioButtons().GetSelectedOption(), 1);
    EXPECT_FALSE(Grid().GetDisableMicKillCell().GetButton().getToggleState());
    // Filling the cells must not count as an edit, or opening a role would already mark the
    // document modified.
    EXPECT_FALSE(m_System->IsModified());
}

TEST_F(RoleSettingsTest, EachEditWritesItsFieldAndMarksOnlyChanges)
{
    // One edit through the grid. `prepare` shapes the stored role before it is opened, `edit` acts
    // on the cell, `field` reads the role back for comparison with `expected`, and `modified` is
    // the document flag wanted afterwards. The "as stored" cases repeat the value already there
    // and must leave the flag clear.
    struct Case
    {
        const char* name;
        int deviceType;
        std::function<void(KRole&)> prepare;
        std::function<void()> edit;
        std::function<juce::var(const KRole&)> field;
        juce::var expected;
        bool modified;
    };
    auto none = [](KRole&) {};
    const Case cases[] = {
        { "lock code typed", DeviceType_Beltpack,
          [](KRole& r) { r.m_LockFrontPanelMode = 1, r.m_LockFrontPanelPin = 0; }, [this] { TypeCode(1234); },
          [](const KRole& r) { return r.m_LockFrontPanelPin; }, 1234, true },
        { "lock code as shown", DeviceType_Beltpack,
          [](KRole& r) { r.m_LockFrontPanelMode = 1, r.m_LockFrontPanelPin = 42; }, [this] { TypeCode(42); },
          [](const KRole& r) { return r.m_LockFrontPanelPin; }, 42, false },
        { "brightness low", DeviceType_Beltpack, none, [this] { Click(Grid().GetDisplayBrightnessCell(), 0); },
          [](const KRole& r) { return r.m_DisplayBrightness; }, 0, true },
        { "brightness as stored", DeviceType_Beltpack, none, [this] { Click(Grid().GetDisplayBrightnessCell(), 2); },
          [](const KRole& r) { return r.m_DisplayBrightness; }, 2, false },
        { "dark screen saver", DeviceType_Wallmount, none, [this] { Click(Grid().GetDarkScreenSaverCell()); },
          [](const KRole& r) { return r.m_DarkScreenSaver; }, true, true },
        { "disable mic kill", DeviceType_SpeakerStation, none, [this] { Click(Grid().GetDisableMicKillCell()); },
          [](const KRole& r) { return r.m_DisableMicKill; }, true, true },
        { "program input", DeviceType_Beltpack, none, [this] { Choose(Grid().GetProgramInputCell(), 2); },
          [](const KRole& r) { return r.m_ProgramSource; }, "Program|2", true },
        { "program input as stored", DeviceType_Beltpack, [](KRole& r) { r.m_ProgramSource = "Program|2"; },
          [this] { Choose(Grid().GetProgramInputCell(), 2); }, [](const KRole& r) { return r.m_ProgramSource; },
          "Program|2", false },
        { "program input none", DeviceType_KWLAN, [](KRole& r) { r.m_ProgramSource = "Program|2"; },
          [this] { Choose(Grid().GetProgramInputCell(), -1); }, [](const KRole& r) { return r.m_ProgramSource; }, "",
          true },
        { "IFB dim", DeviceType_SpeakerStation, none,
          [this] {
              // Setting the slider only changes the shown level; the grid writes it into the role
              // when OnChange is called for the cell.
              Grid().GetIFBDimCell().slider.valueSlider.SetValue(-20);
              Grid().OnChange(&Grid().GetIFBDimCell());
          },
          [](const KRole& r) { return r.m_IFBDim; }, -20, true },
        { "IFB dim as stored", DeviceType_SpeakerStation, none, [this] { Grid().OnChange(&Grid().GetIFBDimCell()); },
          [](const KRole& r) { return r.m_IFBDim; }, -12, false },
        { "priority max", DeviceType_KWLAN, none, [this] { Click(Grid().GetRolePriorityCell(), 2); },
          [](const KRole& r) { return r.m_RolePriority; }, 2, true },
        { "priority as stored", DeviceType_Beltpack, none, [this] { Click(Grid().GetRolePriorityCell(), 1); },
          [](const KRole& r) { return r.m_RolePriority; }, 1, false },
        { "allowed users", DeviceType_KWLAN, none,
          [this] {
              // The user is named by internal name, which is also what the role stores. The cell's
              // list replaces the role's list as a whole.
              Grid().GetAllowedUsersCell().SetInternalNames({ "User 2" });
              Grid().OnChange(&Grid().GetAllowedUsersCell());
          },
          [](const KRole& r) { return r.m_KWLANUsers.joinIntoString(","); }, "User 2", true },
        { "allowed users as stored", DeviceType_KWLAN,
          [](KRole& r) {
              // Both users of the document are already allowed, so the unchanged cell hands back
              // an equal list and nothing is marked.
              r.m_KWLANUsers = { "User 1", "User 2" };
          },
          [this] { Grid().OnChange(&Grid().GetAllowedUsersCell()); },
          [](const KRole& r) { return r.m_KWLANUsers.joinIntoString(","); }, "User 1,User 2", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto system = MakeRoleDocument();
        // Two managed users in every case, because the allowed-users cases need them; the other
        // cases are not affected.
        AddUsers(*system, 2, true);
        // Written straight into the role before Open, so the cell starts from this value. A direct
        // write does not touch the modified flag, so a flag set at the end comes from the edit.
        c.prepare(*FirstRole(*system, c.deviceType));
        auto role = Open(system, c.deviceType);
        c.edit();
        EXPECT_EQ(c.field(*role), c.expected);
        EXPECT_EQ(system->IsModified(), c.modified);
    }
}

// A new role has the menu access 1933, which is bits 0, 2, 3, 7, 8, 9 and 10 (1 + 4 + 8 + 128 +
// 256 + 512 + 1024). One click must flip the switch's own bit and leave the others as they were.
TEST_F(RoleSettingsTest, EachMenuSwitchTogglesItsOwnBit)
{
    // Indexed by menu switch, and the bits don't follow that order. Bit 31 is the one entry not
    // contained in 1933, so its switch is turned on by the click while the others are turned off.
    const juce::uint32 bits[MS::MS_Count] = {
        1u << 0, 1u << 3, 1u << 2, 1u << 7, 1u << 8, 1u << 10, 1u << 31, 1u << 9
    };
    for (int i = 0; i < MS::MS_Count; ++i)
    {
        // A new role each round, since the expected value starts from 1933 again. The connect
        // option is on so that the connect-patch switch belongs to the grid as well.
        auto role = Open(MakeRoleDocument({ SystemFile::UseMorvekConnect }), DeviceType_SpeakerStation);
        Click(Grid().GetMenuSwitch(i));
        // For bit 0 the result is 1933 ^ 1 = 1932. The comparison is unsigned because bit 31 is
        // the sign bit of a 32-bit integer.
        EXPECT_EQ((juce::uint32) role->m_MenuAccess, 1933u ^ bits[i]) << i;
        EXPECT_TRUE(m_System->IsModified()) << i;
    }
}

TEST_F(RoleSettingsTest, TwoClicksBeforeTheReload)
{
    // A menu-access switch toggles its bit at each click; a flag switch stores the opposite of what it shows.
    auto role = Open(MakeRoleDocument(), DeviceType_Beltpack);
    // Each click flips the same bit of the stored value, so two of them lead back to 1933 even
    // though the switch was not refreshed in between.
    Click(Grid().GetMenuSwitch(MS::MS_Headset));
    Click(Grid().GetMenuSwitch(MS::MS_Headset));
    EXPECT_EQ(role->m_MenuAccess, 1933);

    Click(Grid().GetDarkScreenSaverCell());
    // Cleared after the first click, which stored true. The switch still shows "off" until the
    // reload, so the second click stores true once more and the flag has to stay clear.
    m_System->ClearModifiedFlag();
    Click(Grid().GetDarkScreenSaverCell());
    EXPECT_TRUE(role->m_DarkScreenSaver);
    EXPECT_FALSE(m_System->IsModified());

    // Only the reload brings the switches in line with the role: the screen saver now shows on,
    // and the headset switch shows on because its bit ended where it began.
    Reload();
    EXPECT_TRUE(Grid().GetDarkScreenSaverCell().GetButton().getToggleState());
    EXPECT_TRUE(Grid().GetMenuSwitch(MS::MS_Headset).GetButton().getToggleState());
}

TEST_F(RoleSettingsTest, LockModeSetsAndClearsTheCode)
{
    auto role = Open(MakeRoleDocument(), DeviceType_Beltpack);
    // This reference is used across several reloads, so Reload must refill the cell and not
    // replace it.
    auto& lock = Grid().GetLockModeCell();

    // List id 2 is stored as mode 1. Turning a lock on starts with the code 0.
    Choose(lock, 2); // Device Lock
    EXPECT_EQ(role->m_LockFrontPanelMode, 1);
    EXPECT_EQ(role->m_LockFrontPanelPin, 0);
    EXPECT_TRUE(m_System->IsModified());
    EXPECT_FALSE(Grid().GetLockCodeCell().isEnabled()); // until the reload
    Reload();
    EXPECT_TRUE(Grid().GetLockCodeCell().isEnabled());

    TypeCode(5678);
    // Changing from one lock to another is no reason to reset the code: id 4 becomes mode 3 and
    // 5678 stays.
    Choose(lock, 4); // Talk Through keeps the code
    EXPECT_EQ(role->m_LockFrontPanelMode, 3);
    EXPECT_EQ(role->m_LockFrontPanelPin, 5678);

    Choose(lock, 1); // Off
    EXPECT_EQ(role->m_LockFrontPanelMode, 0);
    // -1 is what the role holds when there is no lock, apart from 0, which is the valid code
    // "0000".
    EXPECT_EQ(role->m_LockFrontPanelPin, -1);

    // A role stored with no lock but a code loses the code when "Off" is chosen again.
    role->m_LockFrontPanelPin = 17;
    Reload();
    // The code 17 was written directly, so the flag is cleared to let the next check see only what
    // choosing "Off" does. The mode is 0 before and after; the dropped code alone has to mark the
    // document.
    m_System->ClearModifiedFlag();
    Choose(lock, 1);
    EXPECT_EQ(role->m_LockFrontPanelPin, -1);
    EXPECT_TRUE(m_System->IsModified());

    // No selection is no choice.
    m_System->ClearModifiedFlag();
    // Id -1 clears the list's selection. Taken through the usual id-minus-one step it would give a
    // mode of -2, so the grid has to ignore it.
    lock.dropdownList.SetID(-1);
    Grid().OnChange(&lock);
    EXPECT_EQ(role->m_LockFrontPanelMode, 0);
    EXPECT_FALSE(m_System->IsModified());
}

// Handsfree Talk also rewrites the keys of the role's main key set. This happens at each choice,
// even if the mode is already stored, so keys edited in the meantime are put back.
TEST_F(RoleSettingsTest, HandsfreeTalkSetsUpEveryMainKeyEachTimeItIsChosen)
{
    auto system = MakeRoleDocument();
    auto role = Open(system, DeviceType_Beltpack);
    auto keys = role->GetKeyset(DT_BeltpackMainKeySet);
    ASSERT_NE(keys, nullptr);
    // The checks below address keys 0 and 1 directly and expect one quiet key and one that is not.
    ASSERT_EQ(keys->GetCount(), 2);
    // Puts every field that Handsfree Talk sets at a different value, so a field that is skipped
    // shows up. Key 0 is also made quiet, because the talk mode it gets depends on that.
    auto messUp = [&keys] {
        for (auto* key : keys->GetKeys())
        {
            key->m_Isolate = true;
            key->m_IFB = false;
            key->m_CallButton = true;
            key->m_TalkMode = KChannelConfig::TalkPush;
        }
        keys->GetKey(0)->m_QuietMode = true;
    };
    // Both keys lose isolate and the call button and gain IFB. The talk mode differs: the quiet
    // key latches, the other one goes to automatic.
    auto expectHandsfree = [&keys] {
        for (int i = 0; i < 2; ++i)
        {
            const auto* key = keys->GetKey(i);
            EXPECT_FALSE(key->m_Isolate) << i;
            EXPECT_TRUE(key->m_IFB) << i;
            EXPECT_FALSE(key->m_CallButton) << i;
        }
        EXPECT_EQ(keys->GetKey(0)->m_TalkMode, KChannelConfig::TalkLatch); // the quiet key
        EXPECT_EQ(keys->GetKey(1)->m_TalkMode, KChannelConfig::TalkAuto);
    };

    messUp();
    Choose(Grid().GetLockModeCell(), 3);
    EXPECT_EQ(role->m_LockFrontPanelMode, 2);
    // The mode comes with the code 0, as Device Lock does when chosen from "Off".
    EXPECT_EQ(role->m_LockFrontPanelPin, 0);
    expectHandsfree();

    Reload();
    messUp();
    // Mode 2 is already stored at this point, so the flag set below can only come from the keys
    // being set up again.
    system->ClearModifiedFlag();
    Choose(Grid().GetLockModeCell(), 3);
    expectHandsfree();
    EXPECT_TRUE(system->IsModified());

    // Chosen again with the keys already set up, nothing changes.
    system->ClearModifiedFlag();
    // Writing the same values again is not a change, so the flag depends on a comparison per field
    // and not on the choice having been made.
    Choose(Grid().GetLockModeCell(), 3);
    EXPECT_FALSE(system->IsModified());
}

// Talk Through sets up just key 0 of the main key set. It clears quiet mode, isolate and the call
// button, turns IFB on and keeps the talk mode. Whether talk stays enabled depends on that mode: a
// latching key keeps it, while an automatic or push key loses it.
TEST_F(RoleSettingsTest, TalkThroughChangesOnlyTheFirstKey)
{
    struct Case
    {
        int deviceType;
        int keySetKind;
        int talkMode;
        bool talkEnabledAfter;
    };
    // The speaker station appears with two talk modes so that the mode, not the device kind,
    // decides over m_TalkEnabled. The desktop has its main keys in the key set of the beltpack
    // kind.
    const Case cases[] = {
        { DeviceType_SpeakerStation, DT_SpeakerStationMain2WaysKeySet, KChannelConfig::TalkLatch, true },
        { DeviceType_SpeakerStation, DT_SpeakerStationMain2WaysKeySet, KChannelConfig::TalkAuto, false },
        { DeviceType_Wallmount, DT_BeltpackMainKeySet, KChannelConfig::TalkPush, false },
    };
    for (const auto& c : cases)
    {
        // Kind and talk mode together name the round, as the speaker station occurs twice.
        SCOPED_TRACE(c.deviceType * 10 + c.talkMode);
        auto role = Open(MakeRoleDocument(), c.deviceType);
        auto keys = role->GetKeyset(c.keySetKind);
        ASSERT_NE(keys, nullptr);
        for (auto* key : keys->GetKeys())
        {
            // All keys start with the opposite of what Talk Through sets, so the first key has to
            // change in these fields and any other key that is touched gives itself away.
            key->m_QuietMode = key->m_Isolate = key->m_CallButton = key->m_TalkEnabled = true;
            key->m_IFB = false;
            key->m_TalkMode = c.talkMode;
        }
        Choose(Grid().GetLockModeCell(), 4);
        EXPECT_EQ(role->m_LockFrontPanelMode, 3);

        const auto* first = keys->GetKey(0);
        EXPECT_FALSE(first->m_QuietMode);
        EXPECT_FALSE(first->m_Isolate);
        EXPECT_TRUE(first->m_IFB);
        EXPECT_FALSE(first->m_CallButton);
        EXPECT_EQ(first->m_TalkEnabled, c.talkEnabledAfter);
        EXPECT_EQ(first->m_TalkMode, c.talkMode);
        // The keys after the first must still hold what the loop above wrote.
        for (int i = 1; i < keys->GetCount(); ++i)
        {
            const auto* key = keys->GetKey(i);
            EXPECT_TRUE(key->m_QuietMode && key->m_Isolate && key->m_CallButton && key->m_TalkEnabled) << i;
            EXPECT_FALSE(key->m_IFB) << i;
        }
    }
}

TEST_F(RoleSettingsTest, LockCodeShowsFourDigitsWithinRange)
{
    // The stored number is clamped to 0 to 9999 and padded to four digits for display: 7 reads
    // "0007", 12345 reads "9999" and -250 reads "0000". Without a lock the cell is disabled and
    // shows zeros even for a stored 1234.
    struct Case
    {
        int mode;
        int code;
        const char* shown;
        bool enabled;
    };
    const Case cases[] = {
        { 1, -1, "0000", true },   { 1, 0, "0000", true },     { 1, 7, "0007", true },    { 3, 123, "0123", true },
        { 1, 9999, "9999", true }, { 1, 12345, "9999", true }, { 1, -250, "0000", true }, { 0, 1234, "0000", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.code);
        auto system = MakeRoleDocument();
        auto stored = FirstRole(*system, DeviceType_Beltpack);
        stored->m_LockFrontPanelMode = c.mode;
        stored->m_LockFrontPanelPin = c.code;
        auto role = Open(system, DeviceType_Beltpack);
        EXPECT_EQ(ShownCode(), c.shown);
        EXPECT_EQ(Grid().GetLockCodeCell().isEnabled(), c.enabled);

        // Leaving the fields as shown keeps the stored number.
        Grid().OnChange(&Grid().GetLockCodeCell());
        // The shown value can differ from the stored one, so a change report without a new digit
        // must not write the clamped number back: 12345 stays 12345 although "9999" is shown.
        EXPECT_EQ(role->m_LockFrontPanelPin, c.code);
        EXPECT_FALSE(system->IsModified());
    }

    // Typed digits replace a code that only showed clamped; the first field is the thousands.
    auto system = MakeRoleDocument();
    auto stored = FirstRole(*system, DeviceType_Beltpack);
    stored->m_LockFrontPanelMode = 1;
    stored->m_LockFrontPanelPin = 12345;
    auto role = Open(system, DeviceType_Beltpack);
    auto& digits = Grid().GetLockCodeCell().pinEditor.pinRow.digits;
    // The code is shown as 9999. The first field becomes 1 and the last one is emptied, which
    // counts as zero, so the digits 1, 9, 9, 0 make 1990. The fields are set without a change
    // message, and the single OnChange call below reports both edits together.
    digits[0]->field.setText("1", false);
    digits[3]->field.setText("", false);
    Grid().OnChange(&Grid().GetLockCodeCell());
    EXPECT_EQ(role->m_LockFrontPanelPin, 1990);
    EXPECT_TRUE(system->IsModified());
}

TEST_F(RoleSettingsTest, IFBLevelOutsideTheSliderIsShownAtItsEndAndKept)
{
    auto system = MakeRoleDocument();
    // Below the slider's lowest level of -63. The cell shows that end while the role keeps -70, so
    // looking at a role does not alter it.
    FirstRole(*system, DeviceType_Beltpack)->m_IFBDim = -70;
    auto role = Open(system, DeviceType_Beltpack);
    EXPECT_EQ(Grid().GetIFBDimCell().Get(), -63);
    EXPECT_EQ(role->m_IFBDim, -70);
    EXPECT_FALSE(system->IsModified());

    // A level within the range that differs from the shown one is a real edit and replaces the
    // stored -70.
    Grid().GetIFBDimCell().slider.valueSlider.SetValue(-50);
    Grid().OnChange(&Grid().GetIFBDimCell());
    EXPECT_EQ(role->m_IFBDim, -50);
    EXPECT_TRUE(system->IsModified());
}

TEST_F(RoleSettingsTest, UnknownProgramSourceShowsNoSelectionAndStays)
{
    auto system = MakeRoleDocument();
    // No entry of the list matches this source, so nothing can be selected. The reload below must
    // not take the empty selection for a choice and erase the stored name.
    FirstRole(*system, DeviceType_Wallmount)->m_ProgramSource = "Program|9";
    auto role = Open(system, DeviceType_Wallmount);
    EXPECT_EQ(Grid().GetProgramInputCell().dropdownList.combo.selectedItem, nullptr);
    Reload();
    EXPECT_EQ(role->m_ProgramSource, "Program|9");
    EXPECT_FALSE(system->IsModified());
}

TEST_F(RoleSettingsTest, WithoutARoleEditsAreIgnored)
{
    auto role = Open(MakeRoleDocument(), DeviceType_Beltpack);
    // The role is taken away from the editor while the test still holds it, so a write that
    // reached the former role would be seen below.
    m_Editor.Set(nullptr);
    EXPECT_EQ(Grid().GetColumnCount(), 1);
    EXPECT_TRUE(Column(0).isEmpty());
    // The cells can still be reached through their getters although the empty grid no longer lists
    // them, so a click still arrives at the grid and has to be dropped for want of a role.
    Click(Grid().GetDarkScreenSaverCell());
    Click(Grid().GetMenuSwitch(MS::MS_ChangeRole));
    EXPECT_FALSE(role->m_DarkScreenSaver);
    EXPECT_EQ(role->m_MenuAccess, 1933);
    EXPECT_FALSE(m_System->IsModified());
}
} // namespace
