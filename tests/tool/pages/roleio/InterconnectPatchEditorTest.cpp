// The connect-patch editor: what each audio and control choice stores, the patch id check, the type switch,
// loading that never writes, and pictures of a new Vantor patch and of an Oltrix patch with lines.
#include "model/config/KControlOutput.h"
#include "model/config/KProgramSource.h"
#include "model/config/KPublicAddress.h"
#include "model/config/KTTMGroup.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TempFolder.h"
#include "tests/support/X11TestDisplay.h"
#include "tests/tool/pages/roleio/RoleIOFixture.h"
#include "tool/pages/roleio/PageRoleIOConfig_PanelEditor.h"
#include "tool/pages/roleio/PageRoleIOConfig_PanelEditor_InterconnectPatch.h"

#include <climits>

// Drives the connect-patch editor without a mouse and checks what ends up in the document. The
// fixture builds a small document whose partylines, addresses, inputs and groups are known, and
// hands it to a free-standing editor. A test picks an entry in a line's list, which writes to the
// channels or control entries of the loaded patch, and then reads those fields directly. Fields
// written straight into a patch reach the screen after Reload, so tests call it between storing
// and looking. The last two tests use the fixture's page with documents of their own. The display
// is obtained during static initialisation, ahead of the first component.
const auto* const s_Display = testsupport::X11TestDisplay();

namespace
{
using roleiotest::RoleIOTest;
using Editor = PageRoleIOConfig_PanelEditor_InterconnectPatch;
using Audio = PageRoleIOConfig_PanelEditor_InterconnectPatch_AudioPatch;
using Control = PageRoleIOConfig_PanelEditor_InterconnectPatch_ControlPatch;
using Line = PageRoleIOConfig_PanelEditor_InterconnectPatch_Line;

/** A document with speaker stations and two partylines, a public address named like the first partyline,
    a program input of the system's own kind, a control output and a talk-to-many group; the connect-patch
    editor laid out without a page. */
class InterconnectPatchTest : public RoleIOTest
{
protected:
    // Empties the lists that MakeDocument may have filled, so that the names and positions used
    // below are exact: PL1 is partyline 0 and PL2 is partyline 1. Ids such as 20001 and calls such
    // as GetItem(1) depend on this order.
    InterconnectPatchTest()
    {
        m_System = MakeDocument(false, false, true, { SystemFile::UseMorvekConnect });
        const auto clear = [this](auto& list) {
            // Counts down from the initial size instead of testing for an empty list, so the loop
            // ends even if a deletion leaves its item in place. The assertion then reports it, but
            // leaves just the lambda and not the constructor.
            for (int left = list.GetCount(); left > 0; --left)
                m_System->DeleteDataListItem(list.GetItem(0), true);
            ASSERT_EQ(list.GetCount(), 0);
        };
        clear(m_System->m_Partylines);
        clear(m_System->m_PublicAddresses);
        clear(m_System->m_ProgramSources);
        clear(m_System->m_ControlOutputs);
        clear(m_System->m_TTMGroups);
        for (auto* name : { "PL1", "PL2" })
            m_System->m_Partylines.Add(new KPartyline(m_System.get(), name));
        // Shares its name with the first partyline on purpose: a lookup by name alone would
        // confuse the two, so the tests can tell whether the kind is compared as well.
        m_System->m_PublicAddresses.Add(new KPublicAddress(m_System.get(), "PL1"));
        auto* program = new KProgramSource(m_System.get(), "Radio");
        // Gives the input the type that the audio lists are expected to offer, since the "program
        // input" case below looks it up by name.
        program->SetProgramSourceType(m_System.get(), KProgramSource::TypeKorvane);
        m_System->m_ProgramSources.Add(program);
        m_System->m_ControlOutputs.Add(new KControlOutput(m_System.get(), "Door"));
        m_System->m_TTMGroups.Add(new KTTMGroup(m_System.get(), "Crew"));

        // No parent lays out this editor, so it gets a fixed size before it receives the document.
        m_Editor.setSize(1000, 1600);
        m_Editor.SetSystemFile(m_System);
    }

    /** A new patch of the type, loaded into the editor. */
    KInterconnectPatch::Ptr NewPatch(int type)
    {
        // The document returns just the internal name of the new patch, so the object is found by
        // walking the list. If no name matched, the pointer would stay null and the editor would
        // be loaded with no patch.
        const auto name = m_System->AddNewInterconnectPatch(type);
        KInterconnectPatch::Ptr patch;
        for (auto* item : m_System->m_InterconnectPatches)
            if (item->GetInternalName() == name)
                patch = item;
        Load(patch);
        return patch;
    }

    // Also switches the editor back to a patch made earlier. The layout is run by hand because the
    // size does not change between patches, and setting an equal size would not trigger it.
    void Load(KInterconnectPatch::Ptr patch)
    {
        m_Editor.Set(patch.get());
        m_Editor.resized();
    }

    /** What the page does after the document announced a change. */
    void Reload() { m_Editor.UpdateFromDocument(); }

    Audio& AudioPart() { return m_Editor.GetContent().m_Audio; }
    Control& ControlPart() { return m_Editor.GetContent().m_Control; }

    /** Picks the item with the id in the line's list as the user does; -1 picks nothing. */
    static void Pick(Line& line, int id)
    {
        // Setting the id alone stores nothing in the patch; the OnChange call delivers the choice.
        // Both steps are needed, in this order, because the handler works from the id now in the
        // list.
        line.GetDropdown().SetID(id);
        line.OnChange(&line);
    }

    /** The id of the list's item standing for the configuration item of that kind and name. */
    static int IdOf(Line& line, int dataType, const juce::String& name)
    {
        // Compares kind and name together, so PL1 as a partyline and PL1 as a public address give
        // different ids. A missing item gives -1, which Pick treats as no choice, so the test then
        // fails on its stored values.
        auto item = __FindIdentity(*line.GetCollection(), ItemIdentity(dataType, name));
        return item != nullptr ? item->id : -1;
    }

    static juce::String ShownText(Line& line) { return line.GetDropdown().combo.innerComboBox.getText(); }

    // Declared before the editor, so the editor is destroyed first, while this reference still
    // holds the document.
    SystemFile::Ptr m_System;
    Editor m_Editor;
};

//==============================================================================
TEST_F(InterconnectPatchTest, AudioChoicesStoreBothChannelsOfTheLine)
{
    enum Side
    {
        In,
        Out
    };
    struct Case
    {
        const char* name;
        bool linkFirst; // the line is a partyline link (PL2) before the choice
        int priorInVolume;
        Side side;
        int dataType;     // the chosen configuration item's kind, or -1 for the id below
        const char* item; // its name
        int id;           // used when dataType is -1 (analog ids; -1 for no choice)
        // Expected values after the choice. The inbound target is compared with m_ChannelName and
        // the outbound one with m_PublicAddressName; outVolume is compared just for outbound
        // choices.
        int inFunction, inAnalog, inVolume;
        const char* inTarget;
        int outFunction, outAnalog, outVolume;
        const char* outTarget;
    };
    // The stored types are 0 for none, 1 for a partyline, 2 for analog, 3 for a public address and
    // 4 for a program input. An analog list id is 30000 plus the analog index, so 30001 stores
    // index 1. A partyline picked on either side sets both sides to 1, and any other choice on a
    // linked line sets the opposite side to 0. Inbound PL2 changes volume 0 to -6, while "none"
    // keeps volume 3 and the old name.
    const Case cases[] = {
        { "inbound partyline pairs the line", false, 0, In, DT_Channel, "PL2", 0, 1, 0, -6, "PL2", 1, 0, 0, "" },
        { "analog output unpairs it", true, -6, In, -1, "", 30001, 2, 1, 0, "PL2", 0, 0, 0, "" },
        { "program input", false, 0, In, DT_ProgramInput, "Radio", 0, 4, 0, -6, "Radio", 0, 0, 0, "" },
        { "inbound none unpairs", true, 3, In, -1, "", -1, 0, 0, 3, "PL2", 0, 0, 0, "" },
        { "outbound partyline keeps the inbound volume", false, 7, Out, DT_Channel, "PL1", 0, 1, 0, 7, "PL1", 1, 0, 0,
          "" },
        { "public address of a partyline's name", true, 3, Out, DT_PublicAddress, "PL1", 0, 0, 0, 3, "PL2", 3, 0, 0,
          "PL1" },
        { "analog input", false, 0, Out, -1, "", 30000, 0, 0, 0, "", 2, 0, 0, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto patch = NewPatch(KInterconnectPatch::TypeVantor);
        // A line in the middle of the six, so the check of the other lines covers neighbours on
        // both sides.
        const int n = 3;
        auto* inbound = patch->m_InChannels.getObjectPointer(n);
        auto* outbound = patch->m_OutChannels.getObjectPointer(n);
        if (c.linkFirst)
        {
            // Makes the link through the editor, so both channels are set as in real use. The
            // assertion makes sure the case really starts from a linked pair.
            Pick(*AudioPart().GetInboundLines()[n], IdOf(*AudioPart().GetInboundLines()[n], DT_Channel, "PL2"));
            ASSERT_EQ(outbound->m_ChannelType, 1);
        }
        // Set after the linking pick, because that pick writes the inbound volume itself. The
        // outbound 5 differs from every expected outbound volume, so a stray write would show.
        inbound->m_Volume = c.priorInVolume;
        outbound->m_Volume = 5;
        Reload();
        // Linking and the preparation may have marked the document as modified. Clearing the flag
        // here makes the later check speak for the pick alone.
        m_System->ClearModifiedFlag();

        // The cast gives both arms of the conditional the common base type, so one reference can
        // stand for either side.
        Line& line = c.side == In ? (Line&) *AudioPart().GetInboundLines()[n] : *AudioPart().GetOutboundLines()[n];
        Pick(line, c.dataType >= 0 ? IdOf(line, c.dataType, c.item) : c.id);
        EXPECT_EQ(inbound->m_ChannelType, c.inFunction);
        EXPECT_EQ(inbound->m_AnalogInputId, c.inAnalog);
        EXPECT_EQ(inbound->m_Volume, c.inVolume);
        EXPECT_EQ(inbound->m_ChannelName, c.inTarget);
        EXPECT_EQ(outbound->m_ChannelType, c.outFunction);
        EXPECT_EQ(outbound->m_AnalogInputId, c.outAnalog);
        EXPECT_EQ(outbound->m_Volume, c.side == Out ? c.outVolume : 5) << "only an outbound choice sets it";
        EXPECT_EQ(outbound->m_PublicAddressName, c.outTarget);
        EXPECT_TRUE(m_System->IsModified());
        // A sum of 0 means that neither channel of another line has received a type, so the choice
        // stayed on its own line.
        for (int other = 0; other < 6; ++other)
            if (other != n)
                EXPECT_EQ(patch->m_InChannels.getObjectPointer(other)->m_ChannelType
                              + patch->m_OutChannels.getObjectPointer(other)->m_ChannelType,
                          0);

        // The reload shows what is stored, the outbound item searched within its kind.
        Reload();
        auto shown = AudioPart().GetOutboundLines()[n]->GetChosenItem();
        if (c.outFunction == 1 || c.outFunction == 3)
        {
            ASSERT_NE(shown, nullptr);
            // The name alone would not be enough here: partyline PL1 and public address PL1 both
            // exist, so the kind shows which of them the list found.
            EXPECT_EQ(shown->configItem->GetItemType(), c.outFunction == 1 ? DT_Channel : DT_PublicAddress);
        }
        // Removes the patch, so the next case starts from a document in which no item is taken by
        // an earlier link.
        m_System->DeleteDataListItem(patch.get(), true);
    }
}

TEST_F(InterconnectPatchTest, SelectionShowsTheDetailCellsOfTheLineAndItsLink)
{
    auto patch = NewPatch(KInterconnectPatch::TypeOltrix);
    auto& audio = AudioPart();
    Pick(*audio.GetInboundLines()[1], IdOf(*audio.GetInboundLines()[1], DT_Channel, "PL1"));
    patch->m_InChannels.getObjectPointer(1)->m_VOXThreshold = -80; // out of range: shown at the end, not rewritten
    patch->m_InChannels.getObjectPointer(4)->m_ChannelType = 3;    // a public address, only possible from a file
    Reload();
    EXPECT_EQ(audio.GetInboundGrid().GetCellAt(0, 1), nullptr) << "no line selected at first";

    // Collects the cells of column 1 from top to bottom and skips empty rows, so the comparisons
    // check both which cells are present and their order.
    const auto rightColumn = [](KGrid& grid) {
        juce::Array<KGridCell*> cells;
        for (int row = 0; row < grid.GetRowCount(); ++row)
            if (auto* cell = grid.GetCellAt(row, 1))
                cells.add(cell);
        return cells;
    };
    audio._SelectVantorToKLine(1, true, true); // what a click on the line does
    EXPECT_EQ(audio.GetSelectedLine(), 1);
    EXPECT_EQ(rightColumn(audio.GetInboundGrid()),
              juce::Array<KGridCell*>({ &audio.m_InboundVolume, &audio.m_QuietEnvironment, &audio.m_BandpassFilter,
                                        &audio.m_VOXThreshold, &audio.m_VOXRelease }));
    EXPECT_EQ(rightColumn(audio.GetOutboundGrid()),
              juce::Array<KGridCell*>({ &audio.m_OutboundVolume, &audio.m_BuzzerFader }))
        << "the link's outbound line follows";
    EXPECT_TRUE(audio.GetOutboundLines()[1]->IsSelected());
    // The stored -80 lies below the range of the slider, which shows its lowest value, -63, with
    // the text "OFF". The stored number is checked again after the other edits to prove that this
    // limit is not written back.
    EXPECT_EQ(audio.m_VOXThreshold.Get(), -63);
    EXPECT_EQ(audio.m_VOXThreshold.slider.valueSlider.valueLabel.getText(), "OFF");
    EXPECT_EQ(audio.m_VOXRelease.slider.valueSlider.valueLabel.getText(), "0.5");

    // Detail edits go to the selected line; the on/off cells store the opposite of what they show.
    m_System->ClearModifiedFlag();
    // Stands for the state before a click: the button shows off, OnChange stores the opposite, so
    // m_QuietMode becomes true, and the reload then shows the button on.
    audio.m_QuietEnvironment.GetButton().setToggleState(false);
    audio.OnChange(&audio.m_QuietEnvironment);
    // The slider is moved without a notification, so the explicit OnChange is what delivers the
    // value. The odd 1240 shows the rounding, as 1200 is stored.
    audio.m_VOXRelease.slider.valueSlider.slider.setValue(1240.0, juce::dontSendNotification);
    audio.OnChange(&audio.m_VOXRelease);
    audio.m_BuzzerFader.slider.valueSlider.slider.setValue(-20.0, juce::dontSendNotification);
    audio.OnChange(&audio.m_BuzzerFader);
    EXPECT_TRUE(patch->m_InChannels.getObjectPointer(1)->m_QuietMode);
    EXPECT_EQ(patch->m_InChannels.getObjectPointer(1)->m_VOXReleaseTime, 1200);
    EXPECT_EQ(patch->m_OutChannels.getObjectPointer(1)->m_BuzzerFader, -20);
    EXPECT_EQ(patch->m_InChannels.getObjectPointer(1)->m_VOXThreshold, -80);
    EXPECT_TRUE(m_System->IsModified());

    // The number survives the reload; a public-address line shows neither a choice nor cells.
    Reload();
    EXPECT_TRUE(audio.m_QuietEnvironment.GetButton().getToggleState());
    EXPECT_TRUE(audio.GetInboundLines()[1]->IsSelected());
    audio._SelectVantorToKLine(4, true, true);
    EXPECT_TRUE(rightColumn(audio.GetInboundGrid()).isEmpty());
    EXPECT_EQ(audio.GetInboundLines()[4]->GetChosenItem(), nullptr);
    EXPECT_EQ(audio.GetInboundGrid().GetRowCount(), 6) << "the rows stay";
}

// An item already used by one line must not be offered to another on the same side. Partylines
// count as used on both sides, because a link occupies the inbound and the outbound channel.
TEST_F(InterconnectPatchTest, UsedItemsAreDisabledWhenAListOpens)
{
    auto patch = NewPatch(KInterconnectPatch::TypeVantor);
    auto& audio = AudioPart();
    Pick(*audio.GetInboundLines()[0], IdOf(*audio.GetInboundLines()[0], DT_Channel, "PL1"));
    Pick(*audio.GetOutboundLines()[2], 30001);
    Reload();
    // Expects an id that is in the list, since the entry found is used directly.
    const auto enabled = [](Line& line, int id) { return __FindID(*line.GetCollection(), id)->enabled; };

    auto& in5 = *audio.GetInboundLines()[5];
    // Stands for opening the list, so the enabled flags are read after this call and not straight
    // after the reload.
    in5.OnPreEditing(&in5);
    EXPECT_FALSE(enabled(in5, IdOf(in5, DT_Channel, "PL1")));
    EXPECT_TRUE(enabled(in5, IdOf(in5, DT_Channel, "PL2")));

    auto& out5 = *audio.GetOutboundLines()[5];
    out5.OnPreEditing(&out5);
    EXPECT_FALSE(enabled(out5, IdOf(out5, DT_Channel, "PL1"))) << "linked on line 1";
    EXPECT_TRUE(enabled(out5, IdOf(out5, DT_PublicAddress, "PL1"))) << "public addresses stay free";
    EXPECT_FALSE(enabled(out5, 30001));
    EXPECT_TRUE(enabled(out5, 30000));
}

//==============================================================================
TEST_F(InterconnectPatchTest, ControlChoicesStoreFunctionAndTarget)
{
    struct Case
    {
        bool intoSystem;
        int dataType; // -1: the id below
        const char* item;
        int id;
        int function;
        const char* target;
        const char* prefix; // of the shown text after the reload
    };
    // Function numbers depend on the direction: 2 is "MIC KILL" into the system but "SYSTEM
    // SILENT" out of it, and "SYSTEM MUTE" is 4 in and 3 out. Fixed functions use their number as
    // list id. In the outgoing list, ids from 20000 are calls and ids from 30000 are talks, each
    // plus the partyline index: 20001 stores function 4 with PL2, and 30000 stores function 5 with
    // PL1.
    const Case cases[] = {
        { true, -1, "", 2, 2, "", "MIC KILL" },
        { true, -1, "", 4, 4, "", "SYSTEM MUTE" },
        { true, DT_Control, "Door", 0, 1, "Door", "Door" },
        { true, DT_Channel, "PL2", 0, 5, "PL2", "CALL to PL2" },
        { false, -1, "", 2, 2, "", "SYSTEM SILENT" },
        { false, -1, "", 3, 3, "", "SYSTEM MUTE" },
        { false, DT_Control, "Door", 0, 1, "Door", "Door" },
        { false, -1, "", 20001, 4, "PL2", "CALL on PL2" },
        { false, -1, "", 30000, 5, "PL1", "TALK on PL1" },
        { false, DT_PublicAddress, "PL1", 0, 6, "PL1", "PL1" },
        { false, DT_TTMGroup, "Crew", 0, 7, "Crew", "Crew" },
        { true, -1, "", -1, 0, "", "" },
    };
    auto patch = NewPatch(KInterconnectPatch::TypeVantor);
    // Control lines are disabled while no audio line is linked to a partyline, so one link is made
    // before the cases run.
    Pick(*AudioPart().GetInboundLines()[0], IdOf(*AudioPart().GetInboundLines()[0], DT_Channel, "PL1"));
    Reload();
    ASSERT_TRUE(ControlPart().isEnabled());
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.intoSystem ? "in " : "out ") + c.prefix);
        Line& line = c.intoSystem ? (Line&) *ControlPart().GetExtToKLines()[2] : *ControlPart().GetKToExtLines()[2];
        m_System->ClearModifiedFlag();
        Pick(line, c.dataType >= 0 ? IdOf(line, c.dataType, c.item) : c.id);
        // The names cross over: lines going into the system are stored in m_GPOuts, and lines
        // going out of it in m_GPIns.
        const int function = c.intoSystem ? patch->m_GPOuts.getObjectPointer(2)->m_Function
                                          : patch->m_GPIns.getObjectPointer(2)->m_Function;
        const auto target =
            c.intoSystem ? patch->m_GPOuts.getObjectPointer(2)->m_Target : patch->m_GPIns.getObjectPointer(2)->m_Target;
        EXPECT_EQ(function, c.function);
        EXPECT_EQ(target, c.target);
        Reload();
        // Fetched again instead of reusing the earlier reference, so the text is read from the
        // line that exists after the reload.
        Line& shown = c.intoSystem ? (Line&) *ControlPart().GetExtToKLines()[2] : *ControlPart().GetKToExtLines()[2];
        // The whole text is compared, not just its beginning.
        EXPECT_EQ(ShownText(shown), c.prefix);
    }

    // A fixed function held by one line is offered to none.
    Pick(*ControlPart().GetExtToKLines()[0], 2);
    Reload();
    for (auto* line : ControlPart().GetExtToKLines())
        EXPECT_FALSE(__FindID(*line->GetCollection(), 2)->enabled) << line->GetNumber();
    EXPECT_TRUE(__FindID(*ControlPart().GetExtToKLines()[1]->GetCollection(), 3)->enabled);
}

// Follows the rule in both directions: the first partyline link enables the control part, and
// losing the last one disables it and resets the stored functions. The link can be lost through
// the editor or through the document, and both ways are tried.
TEST_F(InterconnectPatchTest, ControlLinesNeedAPartylineLink)
{
    auto patch = NewPatch(KInterconnectPatch::TypeVantor);
    EXPECT_FALSE(ControlPart().isEnabled());
    EXPECT_TRUE(ControlPart().GetInfo().isVisible());

    auto& audio = AudioPart();
    Pick(*audio.GetInboundLines()[4], IdOf(*audio.GetInboundLines()[4], DT_Channel, "PL2"));
    Reload();
    EXPECT_TRUE(ControlPart().isEnabled());
    EXPECT_FALSE(ControlPart().GetInfo().isVisible());
    Pick(*ControlPart().GetExtToKLines()[0], 2);
    Pick(*ControlPart().GetKToExtLines()[1], IdOf(*ControlPart().GetKToExtLines()[1], DT_Control, "Door"));
    Reload();

    // The choice that takes the last link clears every control function; the targets stay.
    m_System->ClearModifiedFlag();
    // An analog output replaces the only link. The stored functions are checked before the reload,
    // so it is the pick itself that has to clear them.
    Pick(*audio.GetInboundLines()[4], 30000);
    EXPECT_TRUE(m_System->IsModified());
    EXPECT_EQ(patch->m_GPOuts.getObjectPointer(0)->m_Function, 0);
    EXPECT_EQ(patch->m_GPIns.getObjectPointer(1)->m_Function, 0);
    EXPECT_EQ(patch->m_GPIns.getObjectPointer(1)->m_Target, "Door");
    Reload();
    EXPECT_FALSE(ControlPart().isEnabled());

    // So does deleting the partyline of the last link.
    Pick(*audio.GetInboundLines()[4], IdOf(*audio.GetInboundLines()[4], DT_Channel, "PL2"));
    // Written directly, so a function is present when the partyline goes. The next line deletes
    // PL2 through the document without touching the editor, so the clearing has to happen in the
    // document.
    patch->m_GPOuts.getObjectPointer(3)->m_Function = 3;
    m_System->DeleteDataListItem(m_System->m_Partylines.GetItem(1), true);
    EXPECT_EQ(patch->m_InChannels.getObjectPointer(4)->m_ChannelType, 0);
    EXPECT_EQ(patch->m_GPOuts.getObjectPointer(3)->m_Function, 0);
}

//==============================================================================
TEST_F(InterconnectPatchTest, OltrixPatchIdIsCheckedBeforeLeaving)
{
    auto vantor = NewPatch(KInterconnectPatch::TypeVantor);
    vantor->m_PatchId = 9;
    auto other = NewPatch(KInterconnectPatch::TypeOltrix);
    other->m_PatchId = 7;
    auto patch = NewPatch(KInterconnectPatch::TypeOltrix);

    struct Case
    {
        const char* text;
        int stored;
        bool conflict, canLeave;
        const char* reason;
    };
    // Accepted text changes the stored id, and refused text leaves the 5 set before each case.
    // "12abc" is read as 12, and "99999999999", too large for an int, is refused like 1000. The
    // conflict flag is raised for the duplicate 7 but not for a number out of range, although both
    // keep the user from leaving.
    const Case cases[] = {
        { "0", 5, false, false, "- Oltrix Patch ID must be 1 to 999" },
        { "1000", 5, false, false, "- Oltrix Patch ID must be 1 to 999" },
        { "", 5, false, false, "- Oltrix Patch ID must be 1 to 999" },
        { "12abc", 12, false, true, "" },
        { "99999999999", 5, false, false, "- Oltrix Patch ID must be 1 to 999" },
        { "7", 5, true, false, "- Oltrix Patch ID 7 is used by " },
        { "9", 9, false, true, "" },
        { "999", 999, false, true, "" },
    };
    auto& field = m_Editor.GetContent().m_PatchId;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        patch->m_PatchId = 5;
        Reload();
        ASSERT_TRUE(field.isVisible());
        field.intEditor.editor.setText(c.text, false);
        m_Editor.OnChange(&field);
        EXPECT_EQ(patch->m_PatchId, c.stored);
        EXPECT_EQ(field.intEditor.invalid, c.conflict);
        juce::String reason;
        EXPECT_EQ(m_Editor.CanBeDeactivated(reason), c.canLeave);
        // A conflict message ends with the display name of the patch that holds the id, so that
        // name is appended just for those cases.
        const auto expected =
            juce::String(c.reason) + (c.conflict ? ItemIdentity::GetDisplayName(other->GetInternalName()) : "");
        EXPECT_EQ(reason, expected);
    }

    // The stored id counts as soon as the field shows it: a fresh switch to Oltrix keeps id 0.
    Load(vantor);
    juce::String reason;
    EXPECT_TRUE(m_Editor.CanBeDeactivated(reason)) << "no id field for Vantor";
    // Id 0 is put in while the patch is still Vantor and shows no id field. Its lines are empty,
    // so the switch goes through without a question and brings the 0 into view.
    vantor->m_PatchId = 0;
    m_Editor.GetContent().m_Type.GetRadioButtons().SetSelectedOption(KInterconnectPatch::TypeOltrix);
    m_Editor.OnChange(&m_Editor.GetContent().m_Type);
    Reload();
    EXPECT_FALSE(m_Editor.CanBeDeactivated(reason));
    EXPECT_EQ(reason, "- Oltrix Patch ID must be 1 to 999");
}

// Covers each way through the switch: the same type, a refused change, an accepted change, and a
// change with nothing to lose. The asker counts its questions over the whole test, so the expected
// total stays at 2 when the last switch asks nothing.
TEST_F(InterconnectPatchTest, TypeSwitchAsksBeforeDroppingLines)
{
    auto patch = NewPatch(KInterconnectPatch::TypeVantor);
    patch->m_PatchId = 42;
    auto& type = m_Editor.GetContent().m_Type.GetRadioButtons();
    const auto choose = [&](int id) {
        type.SetSelectedOption(id);
        m_Editor.OnChange(&m_Editor.GetContent().m_Type);
    };

    m_System->ClearModifiedFlag();
    choose(KInterconnectPatch::TypeVantor);
    EXPECT_FALSE(m_System->IsModified()) << "the same type changes nothing";

    // One analog line is enough to make the switch ask first.
    Pick(*AudioPart().GetInboundLines()[0], 30000);
    Reload();
    m_System->ClearModifiedFlag();
    m_Asker.answer = 1; // "No"
    choose(KInterconnectPatch::TypeOltrix);
    EXPECT_EQ(m_Asker.asked.size(), 1);
    EXPECT_EQ(patch->m_InterconnectType, KInterconnectPatch::TypeVantor);
    // After "No" the radio buttons must return to the stored type, or they would show a type that
    // the patch does not have.
    EXPECT_EQ(type.GetSelectedOption(), KInterconnectPatch::TypeVantor);
    EXPECT_EQ(patch->m_InChannels.getObjectPointer(0)->m_ChannelType, 2);
    EXPECT_FALSE(m_System->IsModified());

    m_Asker.answer = 0; // "Yes"
    choose(KInterconnectPatch::TypeOltrix);
    EXPECT_EQ(patch->m_InterconnectType, KInterconnectPatch::TypeOltrix);
    EXPECT_EQ(patch->GetItemType(), DT_OltrixInterconnectPatch);
    // The lines are emptied but not removed: six channels remain, and the patch id 42 survives the
    // change.
    EXPECT_EQ(patch->m_InChannels.getObjectPointer(0)->m_ChannelType, 0);
    EXPECT_EQ(patch->m_InChannels.size(), 6);
    EXPECT_EQ(patch->m_PatchId, 42);
    EXPECT_TRUE(m_System->IsModified());
    EXPECT_TRUE(m_Editor.GetContent().m_PatchId.isVisible());
    EXPECT_EQ(m_Editor.GetContent().m_PatchId.getX(), (int) (0.78f * (float) m_Editor.GetContent().getWidth()));

    // Empty lines switch back without a question.
    choose(KInterconnectPatch::TypeVantor);
    EXPECT_EQ(m_Asker.asked.size(), 2);
    EXPECT_EQ(patch->m_InterconnectType, KInterconnectPatch::TypeVantor);
    Reload();
    EXPECT_FALSE(m_Editor.GetContent().m_PatchId.isVisible());
    EXPECT_EQ(AudioPart().GetInboundTitle().m_FloatingTexts[0]->text, "Vantor to KorVane");

    // A stored type of neither kind shows only the type row, nothing pressed.
    patch->m_InterconnectType = 7;
    Reload();
    EXPECT_FALSE(AudioPart().isVisible());
    EXPECT_FALSE(ControlPart().isVisible());
    EXPECT_EQ(type.GetSelectedOption(), 7);
    for (auto* option : type.GetOptions())
        EXPECT_FALSE(option->getToggleState());
}

//==============================================================================
TEST_F(InterconnectPatchTest, ShowingEveryPatchLeavesTheDocumentUnmodified)
{
    // Patches with and without links, one with control functions stored without a link.
    auto linked = NewPatch(KInterconnectPatch::TypeVantor);
    // Fields are written directly because the editor itself would not produce some of these
    // states, such as a control function on a patch without a link or an inbound public address.
    linked->m_InChannels.getObjectPointer(2)->m_ChannelType = 1;
    linked->m_InChannels.getObjectPointer(2)->m_ChannelName = "PL2";
    linked->m_OutChannels.getObjectPointer(2)->m_ChannelType = 1;
    linked->m_GPOuts.getObjectPointer(0)->m_Function = 2;
    linked->m_GPIns.getObjectPointer(1)->m_Function = 4;
    linked->m_GPIns.getObjectPointer(1)->m_Target = "PL1";
    auto unlinked = NewPatch(KInterconnectPatch::TypeOltrix);
    unlinked->m_PatchId = 3;
    unlinked->m_GPOuts.getObjectPointer(4)->m_Function = 3;
    unlinked->m_InChannels.getObjectPointer(1)->m_ChannelType = 2;
    unlinked->m_InChannels.getObjectPointer(0)->m_ChannelType = 3;
    unlinked->m_OutChannels.getObjectPointer(5)->m_ChannelType = 3;
    unlinked->m_OutChannels.getObjectPointer(5)->m_PublicAddressName = "PL1";
    m_System->m_SystemName = "Patches";

    testsupport::TempFolder temp;
    const auto file = juce::File(juce::String(temp.Path().string())).getChildFile("Patches.rlns");
    ASSERT_TRUE(m_System->SaveToJSONFile(file, true));
    SystemFile::Ptr loaded = new SystemFile();
    ASSERT_TRUE(loaded->LoadFromJSONFile(file, true));
    // A save stamps the document with its time and marks it modified: the reference save comes first.
    juce::MemoryBlock before;
    loaded->SaveToJSONString(before, true);
    loaded->ClearModifiedFlag();
    Show(loaded);
    Choose(PageRoleIOConfig::SI_InterconnectPatches, 14);
    auto& frame = m_Page->GetPanelList().GetEditorFrame();
    // Repeats the walk with the document marked as controlled elsewhere, since showing a patch
    // must not write in that state either.
    for (bool elsewhere : { false, true })
    {
        loaded->m_ControlledElsewhere = elsewhere;
        for (auto* patch : loaded->m_InterconnectPatches)
        {
            m_Page->GetPanelList().SelectItem(patch->GetInternalName());
            Rebuild();
            EXPECT_EQ(frame.GetCurrentEditor(), &frame.GetInterconnectPatchEditor());
        }
    }
    loaded->m_ControlledElsewhere = false;
    // Lets delayed work run before the flag is read, so a late write would be noticed too.
    m_Loop.RunFor(50);
    EXPECT_FALSE(loaded->IsModified());

    juce::MemoryBlock after;
    loaded->SaveToJSONString(after, true);
    // Equal but for the save's own time stamp.
    auto withoutTime = [](const juce::MemoryBlock& block) {
        const auto text = block.toString();
        const int at = text.indexOf("\"modTim\":\"");
        // The search key is 10 characters long, so at + 10 is the first character of the time
        // value. The search from there finds the closing quote, and the + 1 drops that quote as
        // well. Text without the key is returned unchanged.
        return at < 0 ? text : text.substring(0, at) + text.substring(text.indexOfChar(at + 10, '"') + 1);
    };
    EXPECT_EQ(withoutTime(before), withoutTime(after));
    // The unlinked patch was created last, so it is the last in the loaded list. Its control
    // function 3 must still be there, although no link allows it.
    auto* shown = loaded->m_InterconnectPatches.GetItem(loaded->m_InterconnectPatches.GetCount() - 1);
    EXPECT_EQ(dynamic_cast<KInterconnectPatch*>(shown)->m_GPOuts.getObjectPointer(4)->m_Function, 3)
        << "stored, shown disabled";
}

//==============================================================================
/** Pictures to look at: a new Vantor patch under the overlay, an Oltrix patch with lines, detail cells and
    "Quiet Environment Mode" on (screenshots/tool/roleio-patch-*.png). */
TEST_F(InterconnectPatchTest, Screenshots)
{
    auto system = MakeDocument(false, false, true, { SystemFile::UseMorvekConnect });
    system->m_SystemName = "Show";
    for (auto* name : { "Stage|Left", "Director" })
        system->m_Partylines.Add(new KPartyline(system.get(), name));
    Show(system);
    Choose(PageRoleIOConfig::SI_InterconnectPatches, 14);
    auto& entry =
        *dynamic_cast<KButtonBase::Listener*>(Selector(PageRoleIOConfig::SI_InterconnectPatches).GetItems()[0]);
    // Calls the handler of the first selector entry directly, which stands for a click on it; the
    // patch it brings into the editor is fetched below.
    entry.buttonClicked(nullptr);
    Rebuild();

    auto shoot = [&](const char* file) {
        m_Page->resized();
        m_Loop.RunFor(400); // the grids lay themselves out after a short delay
        m_Page->resized();
        const auto image = m_Page->createComponentSnapshot(m_Page->getLocalBounds());
        const auto out = testsupport::ScreenshotFolder("tool").getChildFile(file);
        // A JUCE file output stream continues at the end of an existing file, so an old picture
        // has to be removed first.
        out.deleteFile();
        juce::FileOutputStream stream(out);
        EXPECT_TRUE(juce::PNGImageFormat().writeImageToStream(image, stream)) << file;
    };
    shoot("roleio-patch-vantor-new.png");

    auto& editor = m_Page->GetPanelList().GetEditorFrame().GetInterconnectPatchEditor();
    KInterconnectPatch::Ptr patch = editor.GetPatch();
    ASSERT_NE(patch, nullptr);
    editor.GetContent().m_Type.GetRadioButtons().SetSelectedOption(KInterconnectPatch::TypeOltrix);
    editor.OnChange(&editor.GetContent().m_Type);
    // A valid id replaces the one the new patch came with, so the picture shows a proper number in
    // the field.
    patch->m_PatchId = 12;
    Rebuild();
    auto& audio = editor.GetContent().m_Audio;
    Pick(*audio.GetInboundLines()[0], IdOf(*audio.GetInboundLines()[0], DT_Channel, "Stage|Left"));
    Pick(*audio.GetInboundLines()[2], 30001);
    Pick(*audio.GetOutboundLines()[3], 30000);
    patch->m_InChannels.getObjectPointer(0)->m_QuietMode = true;
    Rebuild();
    audio._SelectVantorToKLine(0, true, true);
    auto& control = editor.GetContent().m_Control;
    Pick(*control.GetExtToKLines()[0], 2);
    Pick(*control.GetKToExtLines()[1], 20000);
    Rebuild();
    EXPECT_TRUE(audio.m_QuietEnvironment.GetButton().getToggleState());
    EXPECT_TRUE(audio.m_QuietEnvironment.GetButton().GetAltOnColours());
    shoot("roleio-patch-oltrix-lines.png");
}
} // namespace
