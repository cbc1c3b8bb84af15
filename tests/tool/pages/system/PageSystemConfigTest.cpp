// The system configuration page: the entries shown per working mode, option and assets, the entry that vanishes,
// the editor frame and its titles, the GPO modes (written only on a change), the talk-to-many editor (ticks by the
// channel's own name, the TTA switch and its name), the global settings switch, the layout of list and editor,
// and the wireless users' list (its rule, rename and delete, and the taken-over document).
#include "tests/tool/pages/system/SystemPagesFixture.h"
#include "tool/pages/system/PageSystemConfig.h"
#include "tool/pages/system/PageSystemConfig_PanelEditor_GPOModes.h"
#include "tool/pages/system/PageSystemConfig_PanelEditor_TTM.h"
#include "tool/pages/system/PageSystemConfig_PanelEditor_TTMItem.h"
#include "tool/pages/system/PageSystemConfig_PanelListItem.h"
#include "tool/pages/system/SystemConfigPageEntries.h"

namespace
{
// Runs the page much as a user and the document would: a test builds a document in memory, hands
// it to Show, picks an entry in the selector and a row in the list, then reads the widgets and the
// document back. A click handler changes the document at once, while the widgets catch up during
// Settle, so document checks may follow a click directly and widget checks come after a Settle.
// Message boxes go to m_Asker, which records their texts and replies with a preset answer. Rows
// and cells are fetched again after a refresh instead of being kept.
class SystemConfigTest : public systempagestest::SystemPageTest<PageSystemConfig>
{
protected:
    PageSystemConfig_PanelList& List() { return m_Page->GetPanelList(); }
    // The frame is reached through the list and stays there when no row is selected; it is hidden
    // then, not absent.
    PageSystemConfig_PanelEditor& Frame() { return List().GetEditorFrame(); }

    // Keeps the visible items in selector order, so comparing the result checks the order of the
    // entries as well as which ones are shown.
    juce::Array<int> ShownEntries()
    {
        juce::Array<int> entries;
        for (auto* item : m_Page->GetSelector().GetItems())
            if (item->isVisible())
                entries.add(item->GetEntryID());
        return entries;
    }

    // Passes on the selector's own result. Tests assert it, because the list they read next
    // belongs to the chosen entry.
    bool SelectEntry(int entry)
    {
        auto& selector = m_Page->GetSelector();
        return selector.SelectIndex(selector.FindEntryIndex(entry), false, true);
    }

    /** A speaker-station document with the options given and assets added straight to its lists. */
    static SystemFile::Ptr MakeSpeakerDocument(const juce::Array<int>& options, int groups, int controls, int inputs,
                                               int outputs)
    {
        auto system = MakeDocument({ DeviceType_SpeakerStation });
        for (int option : options)
            system->m_SpeakerStationOptions[option] = true;
        // Names count from 1, so groups = 2 gives "TTM 1" and "TTM 2", which tests later use to
        // select rows.
        for (int i = 0; i < groups; ++i)
            system->m_TTMGroups.Add(new KTTMGroup(system.get(), "TTM " + juce::String(i + 1)));
        // The bar separates the two lines of a name. Titles show it as a space, so "Door|1" is
        // read back as "Door 1".
        for (int i = 0; i < controls; ++i)
            system->m_ControlOutputs.Add(new KControlOutput(system.get(), "Door|" + juce::String(i + 1)));
        for (int i = 0; i < inputs; ++i)
            system->m_ProgramSources.Add(new KProgramSource(system.get(), "Program|" + juce::String(i + 1)));
        for (int i = 0; i < outputs; ++i)
            system->m_PublicAddresses.Add(new KPublicAddress(system.get(), "PA " + juce::String(i + 1)));
        // Clears what the setup may have left in the flag, so that a later IsModified reports only
        // what the test itself caused.
        system->ClearModifiedFlag();
        return system;
    }

    // Finds the component that currently stands for a row; a missing or differently typed one is
    // reported with its row number. Call it again after the list has been refreshed.
    PageSystemConfig_PanelListItem& Row(PageSystemConfig_PanelList& list, int row)
    {
        auto* holder = list.GetList().content.GetPlaceHolders()[row];
        auto* item = holder != nullptr ? dynamic_cast<PageSystemConfig_PanelListItem*>(holder->component) : nullptr;
        EXPECT_NE(item, nullptr) << row;
        return *item;
    }

    // Takes the channel's index in m_Partylines, although the grid shows two channels side by
    // side. Returns null when there is no such cell, so callers can assert before they use it.
    PageSystemConfig_PanelEditor_TTMItem* Cell(PageSystemConfig_PanelEditor_TTM& editor, int row)
    {
        auto* holder = editor.GetGrid().content.GetPlaceHolders()[row];
        return holder != nullptr ? dynamic_cast<PageSystemConfig_PanelEditor_TTMItem*>(holder->component) : nullptr;
    }
};

// Gives a fresh document to the page for each row of the table and compares the full list of
// visible entries, so an entry too many fails just like a missing one.
TEST_F(SystemConfigTest, EntriesFollowWorkingModeOptionsAndAssets)
{
    using S = SystemFile;
    struct Case
    {
        WorkingMode mode;
        juce::Array<int> options;
        // Asset counts in the argument order of MakeSpeakerDocument. A failure prints them without
        // separators: "0200" means two controls and nothing else.
        int groups, controls, inputs, outputs;
        juce::Array<int> shown;
    };
    // Two conditions can hide an entry besides the mode. In WM_Production the option UseGPOutputs
    // with 2 controls shows Control, but the same option with 0 controls leaves just Global
    // Settings; in WM_Development one program source without UseAnalogInputs stays hidden. The
    // mode counts too: WM_Test has the option and a source, yet Program Input is not shown.
    // Wireless App needs no asset, as the last case shows.
    const Case cases[] = {
        { WM_HardProduction, {}, 0, 0, 0, 0, { SCPE_GlobalSettings } },
        { WM_HardProduction, {}, 1, 2, 1, 1, { SCPE_GlobalSettings, SCPE_TalkToMany } },
        { WM_Production, { S::UseGPOutputs }, 0, 2, 0, 0, { SCPE_GlobalSettings, SCPE_Control } },
        { WM_Production, { S::UseGPOutputs }, 0, 0, 0, 0, { SCPE_GlobalSettings } },
        { WM_Test,
          { S::UseAnalogInputs, S::UseGPOutputs, S::UseWirelessApp },
          2,
          1,
          1,
          1,
          { SCPE_GlobalSettings, SCPE_TalkToMany, SCPE_Control, SCPE_WirelessApp } },
        { WM_Development,
          { S::UseAnalogInputs },
          0,
          0,
          1,
          1,
          { SCPE_GlobalSettings, SCPE_ProgramInput, SCPE_NetworkAudioOutput } },
        { WM_Development, {}, 0, 0, 1, 0, { SCPE_GlobalSettings } },
        { WM_AppCoding,
          { S::UseAnalogInputs, S::UseGPOutputs, S::UseWirelessApp },
          1,
          1,
          1,
          1,
          { SCPE_GlobalSettings, SCPE_TalkToMany, SCPE_Control, SCPE_ProgramInput, SCPE_NetworkAudioOutput,
            SCPE_WirelessApp } },
        { WM_AppCoding, { S::UseWirelessApp }, 0, 0, 0, 0, { SCPE_GlobalSettings, SCPE_WirelessApp } },
    };
    for (const auto& c : cases)
    {
        // The mode is set before the document is shown, so it is already in force when the page
        // works out its entries.
        SetWorkingMode(c.mode);
        Show(MakeSpeakerDocument(c.options, c.groups, c.controls, c.inputs, c.outputs));
        EXPECT_EQ(ShownEntries(), c.shown)
            << "mode " << c.mode << ", " << c.groups << c.controls << c.inputs << c.outputs;
    }
}

// Follows the selection through three situations: a first activation with nothing chosen, an entry
// that disappears while the page is inactive, and an activation with a valid entry still chosen.
TEST_F(SystemConfigTest, FirstActivationSelectsGlobalSettingsAndAVanishedEntryIsDropped)
{
    auto system = MakeSpeakerDocument({}, 0, 0, 0, 0);
    Show(system);
    EXPECT_EQ(m_Page->GetSelectedEntry(), SCPE_GlobalSettings);
    EXPECT_TRUE(m_Page->GetGlobalSettings().isVisible());
    EXPECT_FALSE(List().isVisible());

    // Talk To Many needs a group before it can be selected, so one is added and the page gets time
    // to follow.
    system->AddNewAsset(DT_TTMGroup);
    Settle();
    ASSERT_TRUE(SelectEntry(SCPE_TalkToMany));
    EXPECT_FALSE(m_Page->GetGlobalSettings().isVisible());
    EXPECT_TRUE(List().isVisible());
    EXPECT_EQ(List().GetTitle(), "TALK TO MANY");
    EXPECT_EQ(List().GetSelectedRow(), -1); // an entry starts without a row
    EXPECT_FALSE(Frame().isVisible());
    // Selecting the row brings up the frame, whose title joins the entry's prefix and the item's
    // name.
    List().SelectItem("TTM 1");
    EXPECT_TRUE(Frame().isVisible());
    EXPECT_EQ(Frame().GetTitle(), "TTM GROUP - TTM 1");

    // Deleted while the page is not shown: the selector follows the bus all the same.
    m_Page->SetActive(false);
    system->DeleteDataListItem(system->m_TTMGroups.GetItem(0), true);
    Settle();
    // Losing the entry leaves the selection empty instead of jumping to a neighbour. Global
    // Settings is chosen later, when the page is activated again.
    EXPECT_EQ(m_Page->GetSelectedEntry(), SCPE_None);
    // Coming back takes three calls in this order: the page becomes active, reads the current
    // data, and is then told of its activation. The empty selection must be filled by the end of
    // them.
    m_Page->SetActive(true);
    m_Page->OnSystemConfigDataChange();
    m_Page->OnPageActivated();
    EXPECT_EQ(m_Page->GetSelectedEntry(), SCPE_GlobalSettings);
    EXPECT_TRUE(m_Page->GetGlobalSettings().isVisible());

    // A shown page keeps its entry.
    system->AddNewAsset(DT_TTMGroup);
    Settle();
    ASSERT_TRUE(SelectEntry(SCPE_TalkToMany));
    m_Page->OnPageActivated();
    EXPECT_EQ(m_Page->GetSelectedEntry(), SCPE_TalkToMany);
}

// Keeps one document on show while the selected item changes under the frame: by selection, by a
// rename and by a deletion made outside the page. After each step the title must belong to the
// item that is really selected.
TEST_F(SystemConfigTest, FrameFollowsTheSelectedRowAndItsName)
{
    auto system = MakeSpeakerDocument({ SystemFile::UseGPOutputs }, 0, 3, 0, 0);
    Show(system);
    ASSERT_TRUE(SelectEntry(SCPE_Control));
    EXPECT_EQ(List().GetTitle(), "CONTROL");
    List().SelectItem("Door|1");
    EXPECT_EQ(Frame().GetTitle(), "CONTROL - Door 1");
    // Compares addresses: the frame holds several editors and makes one of them current, here the
    // one for GPO modes.
    EXPECT_EQ(Frame().GetCurrentEditor(), &Frame().GetGPOModesEditor());
    EXPECT_TRUE(Frame().GetGPOModesEditor().isVisible());

    // Rows are read-only and offer no delete button.
    auto& row = Row(List(), 1);
    ASSERT_NE(row.GetNameEditor(), nullptr);
    EXPECT_FALSE(row.GetDeleteButton().isEnabled());
    EXPECT_EQ(row.GetHelpId(), 4201);
    // displayType is a set of bits; masking it tests the read-only bit and ignores the others.
    EXPECT_EQ(row.GetNameEditor()->displayType & DT_ReadOnly, (int) DT_ReadOnly);

    List().SelectItem("Door|3");
    EXPECT_EQ(Frame().GetTitle(), "CONTROL - Door 3");
    // The editor must hold the very control from the document, at index 2 for the third door, so
    // that its writes reach that control.
    EXPECT_EQ(Frame().GetGPOModesEditor().GetControl().get(), system->m_ControlOutputs.GetItem(2));

    // Renamed elsewhere: the title follows on the next change.
    system->m_ControlOutputs.GetItem(2)->SetInternalName(system.get(), "Gate|B");
    Settle();
    EXPECT_EQ(Frame().GetTitle(), "CONTROL - Gate B");

    // The selected item deleted elsewhere: the row that takes its place is shown, not the deleted control.
    system->DeleteDataListItem(system->m_ControlOutputs.GetItem(2), true);
    Settle();
    // Row 2 was selected and is gone; rows 0 and 1 remain, so the selection moves up to row 1,
    // which is "Door|2".
    EXPECT_EQ(List().GetSelectedRow(), 1);
    EXPECT_EQ(Frame().GetItem().get(), system->m_ControlOutputs.GetItem(1));
    EXPECT_EQ(Frame().GetTitle(), "CONTROL - Door 2");
}

// A change of mode writes two things: the control's type and the talk mode of the keys that carry
// the control. The second write is why a click on the mode already chosen must do nothing, since
// it would replace a talk mode the user has set on a key.
TEST_F(SystemConfigTest, GPOModeIsWrittenOnlyOnAChange)
{
    auto system = MakeDocument({ DeviceType_SpeakerStation });
    system->m_SpeakerStationOptions[SystemFile::UseGPOutputs] = true;
    // The name given to the new control is kept, because the key is bound by it and the row is
    // selected by it.
    const auto name = system->AddNewAsset(DT_Control);
    auto* roles = system->GetRoleList(DeviceType_SpeakerStation);
    // Checked as fatal, because the next line goes straight into the first role and its first key
    // set.
    ASSERT_TRUE(roles != nullptr && roles->GetCount() > 0);
    auto* key = roles->GetItem(0)->m_KeySets[0]->GetKey(0);
    ASSERT_NE(key, nullptr);
    // Binds the key to the control by type and name; through this link the new mode finds its way
    // to the key.
    key->SetChannelIdentity(DT_Control, name);
    // Starts from a talk mode other than the TalkToggle expected below, so the change can be seen.
    key->m_TalkMode = KChannelConfig::TalkLatch;
    system->ClearModifiedFlag();
    Show(system);
    ASSERT_TRUE(SelectEntry(SCPE_Control));
    List().SelectItem(name);

    auto& modes = Frame().GetGPOModesEditor().GetModes();
    ASSERT_EQ(modes.GetOptions().size(), 2);
    EXPECT_EQ(modes.GetOptions()[0]->GetText(), "Toggle");
    // The selected option is compared with the control type's value, whereas GetOptions is indexed
    // by position.
    EXPECT_EQ(modes.GetSelectedOption(), (int) KControlOutput::PushButton); // a new control pushes

    // The handler is called directly, so the document can be checked at once. The radio buttons
    // are read after the Settle below.
    modes.GetOptions()[0]->clicked();
    EXPECT_EQ(system->m_ControlOutputs.GetItem(0)->m_ControlOutputType, (int) KControlOutput::ToggleButton);
    EXPECT_TRUE(system->IsModified());
    EXPECT_EQ(key->m_TalkMode, (int) KChannelConfig::TalkToggle);
    Settle();
    EXPECT_EQ(modes.GetSelectedOption(), (int) KControlOutput::ToggleButton);

    // The user sets the key's own talk mode; a click on the mode already chosen keeps it.
    key->m_TalkMode = KChannelConfig::TalkLatch;
    system->ClearModifiedFlag();
    // Clicks the same option again. A clean flag and the surviving TalkLatch together show that
    // neither the control nor the key was written.
    modes.GetOptions()[0]->clicked();
    EXPECT_FALSE(system->IsModified());
    EXPECT_EQ(key->m_TalkMode, (int) KChannelConfig::TalkLatch);
    EXPECT_EQ(system->m_ControlOutputs.GetItem(0)->m_ControlOutputType, (int) KControlOutput::ToggleButton);
}

// A group stores channels by internal name, bar included. "Ch 1|" has an empty second line and
// "Stage|Left" has two, so a tick that stored or searched the displayed text would miss the
// group's entry.
TEST_F(SystemConfigTest, TicksToggleTheChannelByItsOwnName)
{
    auto system = MakeSpeakerDocument({}, 1, 0, 0, 0);
    system->m_Partylines.Add(new KPartyline(system.get(), "Ch 1|"));
    system->m_Partylines.Add(new KPartyline(system.get(), "Stage|Left"));
    system->ClearModifiedFlag();
    Show(system);
    ASSERT_TRUE(SelectEntry(SCPE_TalkToMany));
    List().SelectItem("TTM 1");
    auto& editor = Frame().GetTTMEditor();
    ASSERT_TRUE(editor.isVisible());
    // The count is read from the document instead of being taken as 2, as the document may come
    // with channels of its own.
    const int channels = system->m_Partylines.GetCount();
    EXPECT_EQ(editor.getListBoxItemCount(), channels);
    // Two channels share a grid line and an odd one still needs its own, hence the + 1 before
    // halving: 3 channels give 2 lines and 2 * 70 + 49 = 189.
    EXPECT_EQ(editor.GetExpectedHeight(600), (channels + 1) / 2 * 70 + 49);

    // The two channels were added at the end, so "Ch 1|" sits at last - 1 and "Stage|Left" at
    // last.
    const int last = channels - 1;
    auto* odd = Cell(editor, last - 1);
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(odd->GetChannel()->GetInternalName(), "Ch 1|");
    EXPECT_FALSE(odd->GetTick().getToggleState());
    // Calling the handler directly does not flip the button, which still reads off. The channel
    // must be added because the group lacks it, not because of the button's state.
    odd->buttonClicked(&odd->GetTick());
    auto* group = system->m_TTMGroups.GetItem(0);
    EXPECT_EQ(group->m_Partylines, juce::StringArray({ "Ch 1|" }));
    EXPECT_TRUE(system->IsModified());
    Settle();
    // Fetched again after the refresh; the tick now shows what the group stores.
    odd = Cell(editor, last - 1);
    ASSERT_NE(odd, nullptr);
    EXPECT_TRUE(odd->GetTick().getToggleState());

    auto* twoLines = Cell(editor, last);
    ASSERT_NE(twoLines, nullptr);
    twoLines->buttonClicked(&twoLines->GetTick());
    // The second tick adds its name beside the first and leaves that one in place.
    EXPECT_EQ(group->m_Partylines, juce::StringArray({ "Ch 1|", "Stage|Left" }));
    Settle();
    odd = Cell(editor, last - 1);
    ASSERT_NE(odd, nullptr);
    // The same call on a channel the group already holds removes it, and the other name stays.
    odd->buttonClicked(&odd->GetTick());
    EXPECT_EQ(group->m_Partylines, juce::StringArray({ "Stage|Left" }));
}

// The switch sets m_TalkToAll and renames the group to "TTA" but leaves m_Partylines alone, which
// is how the earlier ticks can return when it is switched off. The test goes on, to the other
// group, off again, and finally into a name clash.
TEST_F(SystemConfigTest, TalkToAllRenamesTheGroupAndLocksTheOthers)
{
    auto system = MakeSpeakerDocument({}, 0, 0, 0, 0);
    // Two channels are needed: one is ticked and one is not, so a wrongly restored tick shows up
    // later.
    system->AddNewAsset(DT_Channel);
    system->AddNewAsset(DT_Channel);
    const auto first = system->AddNewAsset(DT_TTMGroup);
    const auto second = system->AddNewAsset(DT_TTMGroup);
    // Checked now because the group must get this same name back when the switch goes off.
    ASSERT_EQ(first, "TTM 1");
    system->ClearModifiedFlag();
    Show(system);
    ASSERT_TRUE(SelectEntry(SCPE_TalkToMany));
    List().SelectItem(first);
    auto& editor = Frame().GetTTMEditor();
    auto* group = system->m_TTMGroups.GetItem(0);
    // Ticks the first channel straight in the group; this single name is what has to survive the
    // switch.
    group->m_Partylines = { system->m_Partylines.GetItem(0)->GetInternalName() };

    EXPECT_TRUE(editor.GetSwitch().isEnabled());
    editor.buttonClicked(&editor.GetSwitch());
    EXPECT_TRUE(group->m_TalkToAll);
    EXPECT_EQ(group->GetInternalName(), "TTA");
    Settle();
    EXPECT_TRUE(editor.GetSwitch().getToggleState());
    EXPECT_FALSE(editor.GetGrid().isEnabled());
    EXPECT_EQ(Frame().GetTitle(), "TTM GROUP - TTA");
    // Each cell shows a tick although the group stores one name: while the flag is set, the ticks
    // follow the flag and not the list.
    for (int row = 0; row < editor.getListBoxItemCount(); ++row)
    {
        auto* cell = Cell(editor, row);
        ASSERT_NE(cell, nullptr);
        EXPECT_TRUE(cell->GetTick().getToggleState()) << row;
    }

    // The other group cannot become a second talk-to-all group.
    List().SelectItem(second);
    EXPECT_EQ(editor.GetGroup().get(), system->m_TTMGroups.GetItem(1));
    EXPECT_FALSE(editor.GetSwitch().isEnabled());
    // Just the switch is locked. The second group's own channels can still be ticked.
    EXPECT_TRUE(editor.GetGrid().isEnabled());

    // Off again: the first free "TTM n", and the channels ticked before.
    List().SelectItem("TTA");
    editor.buttonClicked(&editor.GetSwitch());
    EXPECT_FALSE(group->m_TalkToAll);
    // "TTM 1" became free with the rename to "TTA" and "TTM 2" is still taken by the other group,
    // so the first free number is 1.
    EXPECT_EQ(group->GetInternalName(), "TTM 1");
    EXPECT_EQ(group->m_Partylines.size(), 1);
    Settle();
    EXPECT_TRUE(Cell(editor, 0)->GetTick().getToggleState());
    EXPECT_FALSE(Cell(editor, 1)->GetTick().getToggleState());
    EXPECT_TRUE(editor.GetGrid().isEnabled());
    // Nothing has been asked up to here, so the one entry counted below comes from the clash.
    EXPECT_TRUE(m_Asker.asked.isEmpty());

    // A loaded document may already name another group "TTA": refused, nothing changes.
    system->m_TTMGroups.GetItem(1)->SetInternalName(system.get(), "TTA");
    Settle();
    List().SelectItem("TTM 1");
    system->ClearModifiedFlag();
    editor.buttonClicked(&editor.GetSwitch());
    ASSERT_EQ(m_Asker.asked.size(), 1);
    // A recorded box consists of a number, the title and the text, joined by bars.
    EXPECT_EQ(m_Asker.asked[0], "2|Name error|The name 'TTA' already exists");
    // The refusal must come before the first write: flag, name and modified state are all as they
    // were.
    EXPECT_FALSE(group->m_TalkToAll);
    EXPECT_EQ(group->GetInternalName(), "TTM 1");
    EXPECT_FALSE(system->IsModified());
}

// Calls the handler without a real click, so the button still reads on when the document receives
// false. The switch then follows the document on the next refresh.
TEST_F(SystemConfigTest, GlobalSettingsSwitchStoresTheOppositeOfWhatItShows)
{
    auto system = MakeSpeakerDocument({}, 0, 0, 0, 0);
    system->m_MessageRecording = true;
    Show(system);
    auto& cell = m_Page->GetGlobalSettings().GetMain().GetMessageRecording();
    EXPECT_TRUE(cell.GetButton().getToggleState());
    EXPECT_TRUE(m_Page->GetGlobalSettings().isEnabled());
    // The grid's height depends on the width, so the expected value is worked out from the width
    // the page has now.
    EXPECT_EQ(m_Page->GetGlobalSettings().GetMain().getHeight(),
              m_Page->GetGlobalSettings().GetMain().GetGrid().GetExpectedHeight(m_Page->GetGlobalSettings().getWidth())
                  + 24);

    cell.buttonClicked(&cell.GetButton());
    EXPECT_FALSE(system->m_MessageRecording);
    EXPECT_TRUE(system->IsModified());
    Settle();
    EXPECT_FALSE(cell.GetButton().getToggleState());

    // Writing the field tells nobody, so the notification is sent by hand before the page can lock
    // itself.
    system->m_ControlledElsewhere = true;
    system->TriggerChangeNotification();
    Settle();
    EXPECT_FALSE(m_Page->GetGlobalSettings().isEnabled());
    EXPECT_FALSE(m_Page->GetSelector().isEnabled());

    // Taking the document away must leave the switch off and the settings locked, with no value of
    // the old document on show.
    m_Page->SetSystemFile(nullptr);
    m_Page->OnSystemConfigDataChange();
    EXPECT_FALSE(cell.GetButton().getToggleState());
    EXPECT_FALSE(m_Page->GetGlobalSettings().isEnabled());
}

// Checks both branches of the layout: contents too tall for the area, where the list gives way,
// and contents that fit, where neither part is stretched.
TEST_F(SystemConfigTest, ListIsCutToAQuarterWhenTheEditorNeedsTheRest)
{
    auto system = MakeSpeakerDocument({}, 12, 0, 0, 0);
    // Counts on from the channels already present, so the total is exactly 32. That makes 16 grid
    // lines and, by the formula in the tick test, 16 * 70 + 49 = 1169 for the editor.
    for (int i = system->m_Partylines.GetCount(); i < 32; ++i)
        system->m_Partylines.Add(new KPartyline(system.get(), "Extra " + juce::String(i)));
    system->ClearModifiedFlag();
    Show(system);
    ASSERT_TRUE(SelectEntry(SCPE_TalkToMany));
    List().SelectItem("TTM 1");
    const auto area = List().GetContentArea();
    // The list keeps a quarter of the area, and the frame starts where it ends and reaches the
    // bottom, so no gap is left between or below them.
    EXPECT_EQ(List().GetList().getHeight(), area.getHeight() / 4);
    EXPECT_EQ(Frame().getY(), List().GetList().getBottom());
    EXPECT_EQ(Frame().getBottom(), area.getBottom());

    // Few rows and a small editor: the editor right below the rows, the rest empty.
    Show(MakeSpeakerDocument({ SystemFile::UseGPOutputs }, 0, 2, 0, 0));
    ASSERT_TRUE(SelectEntry(SCPE_Control));
    List().SelectItem("Door|1");
    EXPECT_EQ(List().GetList().getHeight(), 70);
    // The frame takes what its editor asks for plus 24 and no more, so it ends above the bottom of
    // the area.
    EXPECT_EQ(Frame().getHeight(), 24 + PageSystemConfig_PanelEditor_GPOModes::ExpectedHeight);
    EXPECT_LT(Frame().getBottom(), area.getBottom());
}

//==============================================================================
class WirelessUsersTest : public SystemConfigTest
{
protected:
    // This list stands alone and is not the page's, so it needs its own size and entry. Both are
    // set before a document arrives.
    WirelessUsersTest()
    {
        m_Users.setBounds(0, 0, 900, 700);
        m_Users.SetConfigEntry(SCPE_WirelessApp);
    }

    // Builds a document with exactly the given number of users and passes it to the separate list.
    // Settle does not refresh that list, so tests hand it the document again after a change.
    SystemFile::Ptr MakeUsers(int userManagement, int users)
    {
        auto system = MakeSpeakerDocument({ SystemFile::UseWirelessApp }, 0, 0, 0, 0);
        // Written to the field and not through SetUserManagementType, so the loop below alone
        // decides how many users there are.
        system->m_KWLANConfig.m_UserManagementType = userManagement;
        for (int i = 0; i < users; ++i)
            system->m_KWLANConfig.m_Users.Add(new KKWLANUser(system.get(), "User " + juce::String(i + 1)));
        system->ClearModifiedFlag();
        m_Users.OnSystemConfigDataChange(system);
        return system;
    }

    PageSystemConfig_PanelList m_Users;
};

// Leaving the list is refused in one situation: a document that is present, not controlled
// elsewhere, in strict mode and without a user. The other cases each change one of these
// conditions and are allowed.
TEST_F(WirelessUsersTest, AtLeastOneUserRuleAndTheTakenOverDocument)
{
    struct Case
    {
        int management, users;
        bool takenOver, noDocument;
        bool allowed;
    };
    const Case cases[] = {
        { KKWLANConfig::UserManagementStrict, 0, false, false, false },
        { KKWLANConfig::UserManagementStrict, 1, false, false, true },
        { KKWLANConfig::UserManagementNone, 0, false, false, true },
        { KKWLANConfig::UserManagementStrict, 0, true, false, true },
        { KKWLANConfig::UserManagementStrict, 0, false, true, true },
    };
    for (const auto& c : cases)
    {
        auto system = MakeUsers(c.management, c.users);
        // Set after the list has received the document, so the rule must look at the flag when it
        // is asked and not at a value remembered earlier.
        system->m_ControlledElsewhere = c.takenOver;
        if (c.noDocument)
            m_Users.OnSystemConfigDataChange(nullptr);
        juce::String reason;
        EXPECT_EQ(m_Users.CanBeDeactivated(reason), c.allowed) << c.management << c.users << c.takenOver;
        // The reason must be filled on a refusal and stay empty when leaving is allowed.
        EXPECT_EQ(reason, c.allowed ? juce::String() : juce::String(PageSystemConfig_PanelList::AtLeastOneUserText));
    }

    // The hint of an empty list asks for the plus button.
    MakeUsers(KKWLANConfig::UserManagementStrict, 0);
    EXPECT_TRUE(m_Users.GetHint().isVisible());
    EXPECT_EQ(m_Users.GetTitle(), "WIRELESS USERS");
}

// Unlike control rows, user rows can be edited and deleted. Names go through the same steps as
// typed ones: set the editor's value, then report the change.
TEST_F(WirelessUsersTest, RenameAndDelete)
{
    auto system = MakeUsers(KKWLANConfig::UserManagementStrict, 2);
    m_Users.SelectItem("User 1");
    auto& row = Row(m_Users, 0);
    ASSERT_NE(row.GetNameEditor(), nullptr);
    EXPECT_EQ(row.GetHelpId(), 4501);
    EXPECT_TRUE(row.GetDeleteButton().isEnabled());
    EXPECT_EQ(row.GetNameEditor()->displayType & DT_ReadOnly, 0);

    struct Case
    {
        const char* typed;
        const char* stored;
        // Null means that no message box may appear.
        const char* message;
    };
    // The cases build on each other: after the first one the user is "Anna", so the refused names
    // must leave "Anna" in place. Spaces around both parts and an empty second part are dropped,
    // so " | " ends up empty. The clash is found by the displayed text, which is why "User|2"
    // collides with the stored "User 2".
    const Case cases[] = {
        { "  Anna |", "Anna", nullptr },
        { "Anna| |", "Anna", nullptr }, // the same name after cleaning: nothing happens
        { " | ", "Anna", "2|Name error|The name can't be empty" },
        { "User|2", "Anna", "2|Name error|The name 'User 2' already exists" },
    };
    for (const auto& c : cases)
    {
        m_Asker.asked.clear();
        // The row is looked up again in each case, since the refresh at the end of the loop may
        // have rebuilt it.
        auto* editor = Row(m_Users, 0).GetNameEditor();
        editor->value = c.typed;
        Row(m_Users, 0).OnChange(editor);
        EXPECT_EQ(system->m_KWLANConfig.m_Users.GetItem(0)->GetInternalName(), c.stored) << c.typed;
        // Joined into one string, no box gives an empty text and a second, unexpected box would
        // make the comparison fail.
        EXPECT_EQ(m_Asker.asked.joinIntoString(";"), c.message != nullptr ? c.message : "") << c.typed;
        m_Users.OnSystemConfigDataChange(system); // this list is not on the page: refreshed by hand
    }

    // Asked first (and refused here), or deleted without a question as with Control held.
    m_Asker.answer = 1; // "No, cancel"
    auto& second = Row(m_Users, 1);
    m_Users.DeleteItem(second.GetItem(), false);
    EXPECT_EQ(system->m_KWLANConfig.m_Users.GetCount(), 2); // refused in the question
    m_Users.DeleteItem(Row(m_Users, 1).GetItem(), true);
    EXPECT_EQ(system->m_KWLANConfig.m_Users.GetCount(), 1);
    Settle();
    m_Users.OnSystemConfigDataChange(system);
    EXPECT_EQ(m_Users.GetSelectedRow(), -1);
}

// The plus button has three gates: the mode must be strict, the Wireless App entry must be the
// selected one, and the user now shown must pass its editor's leave check. The test opens them one
// after the other.
TEST_F(SystemConfigTest, WirelessPlusAddsAUserOnlyInUserAndPasswordMode)
{
    auto system = MakeSpeakerDocument({ SystemFile::UseWirelessApp }, 0, 0, 0, 0);
    Show(system);
    auto& selector = m_Page->GetSelector();
    auto* entry = selector.GetItems()[selector.FindEntryIndex(SCPE_WirelessApp)];
    ASSERT_NE(entry->GetPlusButton(), nullptr);
    EXPECT_FALSE(entry->GetPlusButton()->isVisible());
    // Without user management the count is left blank and does not read "0".
    EXPECT_EQ(entry->GetCount()->text, "");

    system->m_KWLANConfig.SetUserManagementType(KKWLANConfig::UserManagementStrict);
    system->SetModifiedFlag(true);
    Settle();
    EXPECT_TRUE(entry->GetPlusButton()->isVisible());
    // Read after the mode change, which may itself have brought in a user; the later counts are
    // relative to this one.
    const int before = system->m_KWLANConfig.m_Users.GetCount();
    EXPECT_EQ(entry->GetCount()->text, juce::String(before));

    // On Global Settings the plus does nothing; on Wireless App it adds.
    entry->GetPlusButton()->_NotifyClicked(entry->GetPlusButton());
    EXPECT_EQ(system->m_KWLANConfig.m_Users.GetCount(), before);
    ASSERT_TRUE(SelectEntry(SCPE_WirelessApp));
    // The shown user has no password yet: its editor keeps the new user from coming, and says why.
    m_Asker.asked.clear();
    entry->GetPlusButton()->_NotifyClicked(entry->GetPlusButton());
    EXPECT_EQ(system->m_KWLANConfig.m_Users.GetCount(), before);
    ASSERT_EQ(m_Asker.asked.size(), 1);
    EXPECT_TRUE(m_Asker.asked[0].contains("- password too short (minimum 4 characters)")) << m_Asker.asked[0];
    // A stored hash that is not empty satisfies the leave check. It is given to all users, so it
    // does not matter which of them is shown.
    for (auto* user : system->m_KWLANConfig.m_Users)
        user->Set(KKWLANUser::ValuePasswordHash, "e2581180b5e9b1b1de8b31c54642eb59");
    entry->GetPlusButton()->_NotifyClicked(entry->GetPlusButton());
    // The user is added during the click itself; the entry's count is compared after the Settle.
    EXPECT_EQ(system->m_KWLANConfig.m_Users.GetCount(), before + 1);
    Settle();
    EXPECT_EQ(entry->GetCount()->text, juce::String(before + 1));
}
} // namespace
