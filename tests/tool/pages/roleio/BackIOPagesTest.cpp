// The ANALOG OUTS, GP INS, GP OUTS and INTERFACES pages of the back I/O editor: what each choice stores, the
// lists by device kind and options, the keys a GP input takes, a setting with more GP inputs than rows, a setting
// saved and read back, and pictures of the pages (screenshots/tool/roleio-back-*.png).
#include "model/config/KGPI.h"
#include "model/config/KPartyline.h"
#include "tests/support/Screenshots.h"
#include "tests/support/X11TestDisplay.h"
#include "tests/tool/pages/roleio/RoleIOFixture.h"
#include "tool/pages/roleio/PageRoleIOConfig_PanelEditor_IOSettingsBack.h"

#include <map>

// Tests the back I/O pages against the records they edit: a document is built, a setting of kind
// 77 or 80 is taken from it, and a frame is laid over that setting. Most edits take two steps,
// putting a value into a cell's control and handing the cell to the page's OnChange; the record is
// then compared. UpdateFromDocument carries records back into cells, so it must run before lists,
// ticks or captions are checked after an edit. Sliders are moved instead, and the message loop
// runs until the record has the value. The display pointer stands first because statics in one
// source file are initialised in order, ahead of the test registrations below.
const auto* const s_Display = testsupport::X11TestDisplay();

namespace
{
using roleiotest::RoleIOTest;
using Back = PageRoleIOConfig_PanelEditor_IOSettingsBack;
using GPIns = PageRoleIOConfig_PanelEditor_IOSettingsBack_GPIns;
using GPOuts = PageRoleIOConfig_PanelEditor_IOSettingsBack_GPOuts;
using AnalogOuts = PageRoleIOConfig_PanelEditor_IOSettingsBack_AnalogOuts;

/** Ids and texts of a choice tree: "Group(1 2 !3)", where "!" marks a disabled entry and "#n" a picture. */
juce::String Describe(const juce::ReferenceCountedArray<KDropdownListItem>& items)
{
    // Works by recursion: a negative id marks a group, whose text is followed by its children in
    // brackets. A group "Control" holding the disabled entry 10000 gives "Control(!10000)". A
    // group's own enabled flag is not printed.
    juce::StringArray parts;
    for (auto* item : items)
    {
        // The picture number is added just for entries with neither a text nor a config item
        // behind them, so "10#12325" is entry 10 shown by picture 12325, while a nameless entry
        // that stands for a config item prints its id alone.
        if (item->id < 0)
            parts.add(item->displayText + "(" + Describe(item->children) + ")");
        else
            parts.add((item->enabled ? "" : "!") + juce::String(item->id)
                      + (item->displayText.isEmpty() && item->configItem == nullptr
                             ? "#" + juce::String(item->selectedImageID)
                             : juce::String()));
    }
    return parts.joinIntoString(" ");
}

/** Every attribute of an XML tree by its path ("gpis/gpi#1@function"). */
void Flatten(const juce::XmlElement& element, const juce::String& path, std::map<juce::String, juce::String>& out)
{
    // The caller passes an empty path for the root, so the root's tag never appears and paths
    // begin with a slash, as in "/gpis#0/gpi#1@function".
    for (int i = 0; i < element.getNumAttributes(); ++i)
        out[path + "@" + element.getAttributeName(i)] = element.getAttributeValue(i);
    std::map<juce::String, int> counts;
    for (auto* child : element.getChildIterator())
    {
        // Numbering runs per tag name and starts at 0, since the map creates a missing counter as
        // zero. Without the number, siblings of the same tag would overwrite each other's
        // attributes in the result.
        const int n = counts[child->getTagName()]++;
        Flatten(*child, path + "/" + child->getTagName() + "#" + juce::String(n), out);
    }
}

class BackIOPagesTest : public RoleIOTest
{
protected:
    BackIOPagesTest() : RoleIOTest(WM_Development) {}

    SystemFile::Ptr Document(std::initializer_list<int> options)
    {
        // Builds a document with known contents whatever MakeDocument puts in: two partylines and
        // no control outputs. The order matters, since the function lists number partylines by
        // position: Stage becomes entry 20000 and Director 20001.
        auto system = MakeDocument(false, true, true, options);
        // Runs from the last item down because each deletion shortens the list; counting upwards
        // would skip items.
        for (int i = system->m_Partylines.GetCount(); --i >= 0;)
            system->DeleteDataListItem(system->m_Partylines.GetItem(i), true);
        for (auto* name : { "Stage", "Director" })
            system->m_Partylines.Add(new KPartyline(system.get(), name));
        // With the control outputs gone, a "Control" group in a function list can come just from
        // what a test adds itself.
        for (int i = system->m_ControlOutputs.GetCount(); --i >= 0;)
            system->DeleteDataListItem(system->m_ControlOutputs.GetItem(i), true);
        return system;
    }

    static KIOSettingsBack::Ptr Setting(SystemFile& system, int kind)
    {
        // Adds a setting only when the list of that kind is empty, so repeated calls for one
        // document and kind return the same first setting.
        auto* list = system.GetIOSettingsBackList(kind);
        if (list->GetCount() == 0)
            system.AddNewIOSettingsBack(kind);
        return dynamic_cast<KIOSettingsBack*>(list->GetItem(0));
    }

    /** The frame over a setting, as the page drives it. */
    std::unique_ptr<Back> Frame(SystemFile::Ptr system, KIOSettingsBack::Ptr setting)
    {
        // The document goes in before the setting. The frame belongs to the caller, who also has
        // to see that the setting outlives it: here the document's list or a Ptr of the test holds
        // it.
        auto back = std::make_unique<Back>();
        back->SetSystemFile(system);
        back->Set(setting.get());
        back->setBounds(0, 0, 1000, 900);
        return back;
    }

    static void Move(KSliderGridCell& cell, double value)
    {
        // The synchronous notification informs the slider's listeners before this returns, but the
        // record may follow later. Callers therefore run the loop until the stored field has the
        // new value.
        cell.slider.valueSlider.slider.setValue(value, juce::sendNotificationSync);
    }

    void Shoot(juce::Component& component, const char* file)
    {
        m_Loop.RunFor(400); // the grids lay themselves out after a short delay
        // Lays the component out once more after the wait, so the picture is taken with the grids
        // in their final places.
        component.resized();
        const auto image = component.createComponentSnapshot(component.getLocalBounds());
        const auto out = testsupport::ScreenshotFolder("tool").getChildFile(file);
        // A JUCE file stream opened on an existing file writes at its end. Without the deletion
        // the new picture would be appended to the old one.
        out.deleteFile();
        juce::FileOutputStream stream(out);
        EXPECT_TRUE(juce::PNGImageFormat().writeImageToStream(image, stream)) << file;
    }
};

// One setting goes through a chain of choices, so each step starts from what the previous ones
// left behind; reordering the table changes the expected values.
TEST_F(BackIOPagesTest, GPInputChoicesStoreFunctionNameKeyAndLevel)
{
    auto system = Document({ SystemFile::UseGPInputs });
    auto setting = Setting(*system, 77);
    auto back = Frame(system, setting);
    auto& page = back->GetGPIns();
    ASSERT_EQ(setting->m_GPIs.size(), 4);
    const auto stage = system->m_Partylines.GetItem(0)->GetInternalName();

    // Plays one choice by the user, then reloads the cells, so the next step and the list checks
    // see entries enabled according to the records as they now stand.
    const auto choose = [&](KDropdownListGridCell& cell, int id) {
        cell.dropdownList.SetID(id);
        page.OnChange(&cell);
        back->UpdateFromDocument();
    };
    // One choice and the record expected after it. The row counts from 0, so row 0 is GP IN 1, and
    // buttonIndex counts from 0 too, whereas the ids in the key list count from 1.
    struct Step
    {
        const char* what;
        int row;
        bool key; // the key selector, else the function cell
        int id;   // -1: nothing chosen
        int function, buttonIndex;
        const char* name;
    };
    // Step three picks id 1, which is key index 0, and so puts inputs 0 and 1 on the same key.
    // When TALK is then chosen again for input 0, key 0 counts as held by input 1, and input 0
    // gets the next free index, 1.
    const Step steps[] = {
        { "TALK on GP IN 1 takes the first key", 0, false, KGPI::FunctionTalk, 6, 0, "" },
        { "TALK on GP IN 2 takes the next", 1, false, KGPI::FunctionTalk, 6, 1, "" },
        { "GP IN 2 put on the first key", 1, true, 1, 6, 0, "" },
        { "TALK again on GP IN 1 moves it off that key", 0, false, KGPI::FunctionTalk, 6, 1, "" },
        { "no key chosen keeps the key", 0, true, -1, 6, 1, "" },
        { "a partyline calls it", 2, false, GPIns::FirstPartylineId, 11, 0, "Stage" },
        { "a system function has no key nor name", 2, false, KGPI::FunctionSysMute, 2, 0, "" },
        { "nothing chosen is none", 2, false, -1, 0, 0, "" },
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.what);
        // The cast gives both branches of the conditional one type, so that a key selector and a
        // function cell can go through the same lambda.
        auto& cell = step.key ? (KDropdownListGridCell&) page.GetButtonSelector(step.row) : page.GetFunction(step.row);
        choose(cell, step.id);
        const auto& input = *setting->m_GPIs[step.row];
        EXPECT_EQ(input.m_Function, step.function);
        EXPECT_EQ(input.m_ButtonIndex, step.buttonIndex);
        // The record holds the partyline's internal name, not the name shown. "Stage" in the table
        // is just a marker for that internal name, and an empty entry means the channel must be
        // empty.
        EXPECT_EQ(input.m_Channel, juce::String(step.name) == "Stage" ? stage : juce::String());
    }

    // The partyline shows with its prefix; chosen by one input, it is disabled in every row's list.
    choose(page.GetFunction(3), GPIns::FirstPartylineId + 1);
    EXPECT_TRUE(page.GetFunction(3).dropdownList.combo.innerComboBox.getText().startsWith("CALL to "));
    // The last step set row 2 back to none, which frees Stage, so 20000 is enabled. Row 3 now
    // calls Director, the second partyline, and 20001 is disabled.
    EXPECT_EQ(Describe(*page.GetFunctionList()),
              "System(1 2 3 CALL to single Channel(20000 !20001)) Speaker Station Button(5 6 7 8 9 10#12325)");

    // A key one talk input holds is disabled in the key list of every talk input, its own included.
    EXPECT_EQ(Describe(*page.GetButtonSelector(0).m_Options), "!1#12313 !2#12314 3#12315 4#12316");
    // After the chain, input 0 holds key index 1 and input 1 holds index 0. These are ids 2 and 1,
    // so both are marked in either list while 3 and 4 stay open.
    EXPECT_EQ(Describe(*page.GetButtonSelector(1).m_Options), "!1#12313 !2#12314 3#12315 4#12316");

    // The active-level tick shows the negation of activelow; a click switches the field.
    auto& level = page.GetActiveLevel(0);
    EXPECT_TRUE(level.isEnabled());
    // Active low is still false in the record, so the tick is on.
    EXPECT_TRUE(level.GetButton().getToggleState());
    // The flag is cleared first so that the check below can be met just by the click itself.
    system->ClearModifiedFlag();
    // The button is not toggled beforehand, yet the field changes: OnChange turns the stored value
    // round and does not copy the button's state. The tick follows at the next update.
    page.OnChange(&level);
    EXPECT_TRUE(setting->m_GPIs[0]->m_ActiveLow);
    EXPECT_TRUE(system->IsModified());
    back->UpdateFromDocument();
    EXPECT_FALSE(level.GetButton().getToggleState());
    EXPECT_FALSE(page.GetActiveLevel(2).isEnabled()) << "an input without function";

    // A file with two inputs on key 0 and one on a key no device has: the next talk input takes key 1.
    for (int i : { 0, 1, 2 })
    {
        // Written straight into the records, past the page, as the page would not give out such
        // keys by itself: inputs 0 and 1 get index 0, input 2 gets -2.
        setting->m_GPIs[i]->m_Function = KGPI::FunctionTalk;
        setting->m_GPIs[i]->m_ButtonIndex = i < 2 ? 0 : -2;
    }
    setting->m_GPIs[3]->m_Function = KGPI::FunctionNone;
    back->UpdateFromDocument();
    choose(page.GetFunction(3), KGPI::FunctionTalk);
    // The new key is the lowest one not held, not the number of talk inputs. Three inputs are on
    // TALK, but just index 0 is taken, because -2 matches no key, and so the answer is 1.
    EXPECT_EQ(setting->m_GPIs[3]->m_ButtonIndex, 1);
    EXPECT_EQ(page.GetButtonSelector(2).dropdownList.combo.selectedItem, nullptr) << "key -2 shows none";
}

// The first part calls the static list builders without a frame, as they need just the document
// and a setting. The second part checks the same lists as the pages show them.
TEST_F(BackIOPagesTest, FunctionListsFollowKindOptionAndControlOutputs)
{
    struct Case
    {
        const char* name;
        int kind;
        bool gpOutputsOption, controls;
        const char* inputs;
        const char* outputs;
    };
    // For kind 77 the inputs offer controls when a control output exists and the GP outputs option
    // is on; for kind 80 the control output alone is enough. The outputs' list shows controls
    // whenever there are some, even without the option, as the first case proves.
    const Case cases[] = {
        { "station, no GP outputs option", 77, false, true,
          "System(1 2 3 CALL to single Channel(20000 20001)) Speaker Station Button(5 6 7 8 9 10#12325)",
          "1 2 3 Control(10000) 5 6 8 9" },
        { "station with option and controls", 77, true, true,
          "System(1 2 3 Control(10000) CALL to single Channel(20000 20001)) "
          "Speaker Station Button(5 6 7 8 9 10#12325)",
          "1 2 3 Control(10000) 5 6 8 9" },
        { "station with option, no controls", 77, true, false,
          "System(1 2 3 CALL to single Channel(20000 20001)) Speaker Station Button(5 6 7 8 9 10#12325)",
          "1 2 3 5 6 8 9" },
        { "desktop, controls", 80, false, true,
          "System(1 2 3 Control(10000)) Desktop / Wallmount Button(6 7 8 10#12325)", "1 2 3 Control(10000) 5 6" },
        { "desktop, no controls", 80, false, false, "System(1 2 3) Desktop / Wallmount Button(6 7 8 10#12325)",
          "1 2 3 5 6" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both branches name the type because a bare braced list cannot be an operand of the
        // conditional operator.
        auto system = Document(c.gpOutputsOption ? std::initializer_list<int> { SystemFile::UseGPOutputs }
                                                 : std::initializer_list<int> {});
        if (c.controls)
            system->AddNewAsset(DT_Control);
        auto setting = Setting(*system, c.kind);
        EXPECT_EQ(Describe(*GPIns::MakeFunctionList(*system, *setting)), c.inputs);
        auto outputs = GPOuts::MakeFunctionList(*system, *setting);
        EXPECT_EQ(Describe(*outputs), c.outputs);
        // Entry 6 has the same id for both kinds, but its text depends on the kind of device.
        EXPECT_EQ(__FindID(*outputs, 6)->displayText, c.kind == 80 ? "INCOMING TALK" : "TALK");
    }

    // Pins: inputs 1/6 to 4/9, outputs 4/9 down to 1/6; a control output one GP output uses is disabled.
    auto system = Document({ SystemFile::UseGPInputs, SystemFile::UseGPOutputs });
    const auto control = system->AddNewAsset(DT_Control);
    auto setting = Setting(*system, 77);
    // Set in the record before the frame is made, so the page's first load already finds the
    // control output in use.
    setting->m_GPOs[2]->m_Function = KGPO::FunctionControlOutput;
    setting->m_GPOs[2]->m_ControlOutput = control;
    auto back = Frame(system, setting);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(back->GetGPIns().GetFunction(i).dropdownList.captionLabel.text,
                  "Function (Pin " + juce::String(i + 1) + "/" + juce::String(i + 6) + ")");
        EXPECT_EQ(back->GetGPOuts().GetFunction(i).dropdownList.captionLabel.text,
                  "Function (Pin " + juce::String(4 - i) + "/" + juce::String(9 - i) + ")");
        EXPECT_EQ(back->GetGPIns().GetTitle(i).GetLabel().text, "GP IN " + juce::String(i + 1));
    }
    EXPECT_EQ(Describe(*back->GetGPOuts().GetFunctionList()), "1 2 3 Control(!10000) 5 6 8 9");
    // The entry is disabled for new choices but stays selected in the row that uses it: disabling
    // must not drop an existing selection.
    EXPECT_EQ(back->GetGPOuts().GetFunction(2).dropdownList.combo.selectedItem->id, 10000);
}

// Starts with the four-output kind 77 and then sets the same frame to a kind 80 setting, so the
// page also has to rebuild its rows for another device.
TEST_F(BackIOPagesTest, GPOutputEditsAndTheDesktopActivityTicks)
{
    auto system = Document({ SystemFile::UseGPOutputs });
    const auto control = system->AddNewAsset(DT_Control);
    const auto pa = system->AddNewAsset(DT_PublicAddress);
    auto setting = Setting(*system, 77);
    auto back = Frame(system, setting);
    auto& page = back->GetGPOuts();
    auto& output = *setting->m_GPOs[0];
    // Chooses a function for the first output and reloads, because the cells beside the function
    // depend on the function stored.
    const auto choose = [&](int id) {
        page.GetFunction(0).dropdownList.SetID(id);
        page.OnChange(&page.GetFunction(0));
        back->UpdateFromDocument();
    };

    choose(KGPO::FunctionPA);
    EXPECT_EQ(output.m_Function, KGPO::FunctionPA);
    // The channel list works with internal names, which is also what AddNewAsset returned and what
    // the record stores.
    page.GetChannels(0).SetInternalNames(juce::StringArray(pa));
    page.OnChange(&page.GetChannels(0));
    EXPECT_EQ(output.m_Channels, juce::StringArray(pa));
    EXPECT_EQ(page.GetCellAt(0, 1), &page.GetChannels(0)) << "the list stands beside the title";

    choose(KGPO::FunctionCall);
    // Leaving PA for CALL empties the channel names, so no public address is left behind under a
    // function that has no use for it.
    EXPECT_TRUE(output.m_Channels.isEmpty());
    // Entry 10000 stands for the first control output. The record does not keep that id but the
    // function for control outputs together with the control's internal name.
    choose(10000);
    EXPECT_EQ(output.m_Function, KGPO::FunctionControlOutput);
    EXPECT_EQ(output.m_ControlOutput, control);

    // The desktop station's single output: no title; on CALL its two activity ticks.
    auto desk = Setting(*system, 80);
    ASSERT_EQ(desk->m_GPOs.size(), 1);
    // The function is stored before Set, so the page lays out the CALL cells at once. With no
    // title row, the function cell moves up to row 0 and the ticks fill rows 0 and 1 of the second
    // column.
    desk->m_GPOs[0]->m_Function = KGPO::FunctionCall;
    back->Set(desk.get());
    EXPECT_EQ(page.GetCellAt(0, 0), &page.GetFunction(0));
    EXPECT_EQ(page.GetCellAt(0, 1), &page.GetActivity(0));
    EXPECT_EQ(page.GetCellAt(1, 1), &page.GetActivity(1));
    EXPECT_FALSE(page.GetActivity(1).GetButton().getToggleState());
    system->ClearModifiedFlag();
    // As with the level tick, the call itself turns the stored flag round. Tick 1 belongs to flag
    // 1, and flag 0 must stay as it was.
    page.OnChange(&page.GetActivity(1));
    EXPECT_TRUE(desk->m_GPOs[0]->m_ChannelFlags[1]);
    EXPECT_FALSE(desk->m_GPOs[0]->m_ChannelFlags[0]);
    EXPECT_TRUE(system->IsModified());
}

// Follows two outputs of one setting through their routings. They are tied together in one
// respect: the external speaker can be held by one of them at a time, and the other's list shows
// it disabled.
TEST_F(BackIOPagesTest, AnalogOutputRoutingsShowTheirCellsAndKeepOneExternalSpeaker)
{
    auto system = Document({ SystemFile::UseAnalogOutputs });
    const auto pa = system->AddNewAsset(DT_PublicAddress);
    const auto ttm = system->AddNewAsset(DT_TTMGroup);
    const auto program = system->AddNewAsset(DT_ProgramInput);
    auto setting = Setting(*system, 77);
    auto back = Frame(system, setting);
    auto& page = back->GetAnalogOuts();
    ASSERT_EQ(page.GetRoutings().size(), 2);
    auto& out0 = *setting->m_AnalogOutputs[0];
    auto& out1 = *setting->m_AnalogOutputs[1];

    // Chooses a routing and reloads, which refreshes the cells shown, the captions and the enabled
    // entries of both outputs' lists. An id of -1 means nothing chosen.
    const auto route = [&](int output, int id) {
        page.GetRoutings()[output]->dropdownList.SetID(id);
        page.OnChange(page.GetRoutings()[output]);
        back->UpdateFromDocument();
    };
    // Selects by internal name, not by id, and does not reload; the caller does that where the
    // cells matter.
    const auto pick = [&](KDropdownListGridCell& cell, const juce::String& name) {
        cell.dropdownList.combo.SetInternalName(name, {});
        page.OnChange(&cell);
    };
    // Each output has a routing list of its own, so the same entry can be enabled in one and
    // disabled in the other.
    const auto extSpeakerEnabled = [&](int output) {
        return __FindID(*page.GetRoutingLists()[output], AnalogOuts::RI_ExtSpeaker)->enabled;
    };
    // Collects the cells of one output from top to bottom and leaves out empty rows, so the array
    // shows which cells a routing brings and in what order.
    const auto column = [&](int output) {
        juce::Array<KGridCell*> cells;
        for (int row = 0; row < page.GetRowCount(); ++row)
            if (auto* cell = page.GetCellAt(row, output))
                cells.add(cell);
        return cells;
    };
    const auto master = [&](int output) { return page.GetMasters()[output]->slider.captionLabel.text; };

    route(0, AnalogOuts::RI_ExtSpeaker);
    EXPECT_EQ(out0.m_Function, 1);
    // The output that has the speaker keeps the entry enabled in its own list; just the other
    // output loses it.
    EXPECT_TRUE(extSpeakerEnabled(0));
    EXPECT_FALSE(extSpeakerEnabled(1));
    EXPECT_EQ(column(0), (juce::Array<KGridCell*> { page.GetRoutings()[0], page.GetMasters()[0] }));
    EXPECT_EQ(master(0), "Analog Out 1 Max Level");
    EXPECT_EQ(page.GetMasters()[0]->slider.helpHandler.GetHelpId(), 5158);
    EXPECT_EQ(master(1), "Analog Out 2 Master");
    EXPECT_EQ(column(1), (juce::Array<KGridCell*> { page.GetRoutings()[1] })) << "no routing, no connect option";

    route(1, AnalogOuts::RI_PAOut);
    pick(*page.GetPublicAddresses()[1], pa);
    pick(*page.GetPrograms()[1], program);
    // The stored level is compared exactly below, which works because -20 has an exact float
    // value.
    Move(*page.GetMasters()[1], -20);
    ASSERT_TRUE(m_Loop.RunUntil([&] { return out1.m_MasterVolume == -20.0f; }));
    back->UpdateFromDocument();
    EXPECT_EQ(out1.m_Channel, pa);
    EXPECT_EQ(out1.m_ProgramSource, program);
    EXPECT_EQ(column(1).size(), 7);

    struct Change
    {
        const char* what;
        int output, routing;
        int function;
        bool channelKept, programKept;
    };
    // The second change starts where the first ended. PA OUT to TTM GROUP drops the public address
    // but keeps the program, which is valid for both; choosing nothing stores function 0 and
    // empties both names.
    const Change changes[] = {
        { "PA OUT to TTM GROUP: a public address is no group", 1, AnalogOuts::RI_TTMGroup, 5, false, true },
        { "nothing chosen empties both names", 1, -1, 0, false, false },
    };
    for (const auto& c : changes)
    {
        SCOPED_TRACE(c.what);
        // Both names are copied before the routing changes, as the edit may empty the fields they
        // are compared with.
        const auto channel = setting->m_AnalogOutputs[c.output]->m_Channel;
        const auto source = setting->m_AnalogOutputs[c.output]->m_ProgramSource;
        route(c.output, c.routing);
        const auto& output = *setting->m_AnalogOutputs[c.output];
        EXPECT_EQ(output.m_Function, c.function);
        EXPECT_EQ(output.m_Channel, c.channelKept ? channel : juce::String());
        EXPECT_EQ(output.m_ProgramSource, c.programKept ? source : juce::String());
        EXPECT_EQ(output.m_MasterVolume, -20.0f) << "levels stay";
        if (c.routing == AnalogOuts::RI_TTMGroup)
        {
            // Gives the output a valid group name. Without it the channel would already be empty,
            // and the next change could not show that choosing nothing clears it.
            pick(*page.GetTTMGroups()[1], ttm);
            EXPECT_EQ(output.m_Channel, ttm);
        }
    }

    // The same routing again writes nothing; moving the speaker off frees it for the other output.
    system->ClearModifiedFlag();
    // Output 0 already has this routing, so OnChange must find no difference and leave the
    // document unmodified.
    route(0, AnalogOuts::RI_ExtSpeaker);
    EXPECT_FALSE(system->IsModified());
    route(0, AnalogOuts::RI_PAOut);
    EXPECT_TRUE(extSpeakerEnabled(1));
    EXPECT_EQ(master(0), "Analog Out 1 Master");

    // Levels from a file: clamped for the eye, kept in the record.
    for (auto [stored, shown] : { std::pair { 1e30f, 0 }, std::pair { -70.0f, -63 }, std::pair { 2.5f, 0 },
                                  std::pair { -12.7f, -12 }, std::pair { -1e30f, -63 } })
    {
        // The level goes straight into the record, as a file would bring it. The slider shows
        // whole steps from -63 to 0: -12.7 is cut to -12, 2.5 stops at 0 and -70 at -63. The
        // values of 1e30 do not fit an int, so limiting has to come before any conversion.
        out0.m_MasterVolume = stored;
        back->UpdateFromDocument();
        EXPECT_EQ(page.GetMasters()[0]->slider.valueSlider.slider.getValue(), shown) << stored;
        // Showing a limited value must not write it back; otherwise opening the page would change
        // the document.
        EXPECT_EQ(out0.m_MasterVolume, stored);
    }
}

// First checks which interface the options make visible, then edits the second of two interfaces,
// where a write to the wrong record would show up in the first.
TEST_F(BackIOPagesTest, InterfacesFollowTheOptionsAndStoreTheirFields)
{
    struct Case
    {
        const char* name;
        std::initializer_list<int> options;
        int shown;
        bool selectable;
    };
    // Interfaces are numbered from 1 here. With one option on, its interface is shown and the
    // selector is disabled; with both on, the page starts at 1 and the selector is enabled.
    const Case cases[] = {
        { "interface 1 only", { SystemFile::UseInterface1 }, 1, false },
        { "interface 2 only", { SystemFile::UseInterface2 }, 2, false },
        { "both", { SystemFile::UseInterface1, SystemFile::UseInterface2 }, 1, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto system = Document(c.options);
        auto back = Frame(system, Setting(*system, 77));
        auto& page = back->GetInterfaces();
        EXPECT_EQ(page.GetShownInterface(), c.shown);
        EXPECT_EQ(page.m_Selection.isEnabled(), c.selectable);
        EXPECT_EQ(page.m_Selection.dropdownList.combo.selectedItem->id, c.shown);
        EXPECT_EQ(page.GetCellAt(0, 0), &page.m_Selection);
    }

    auto system = Document({ SystemFile::UseInterface1, SystemFile::UseInterface2 });
    auto setting = Setting(*system, 77);
    auto back = Frame(system, setting);
    auto& page = back->GetInterfaces();
    // The record at index 1 belongs to interface 2, as the array counts from 0.
    auto& second = *setting->m_Interfaces[1];
    EXPECT_EQ(page.m_VOXThreshold.slider.valueSlider.valueLabel.getText(), "OFF");
    // The record holds 500 for a new interface, as the check further down shows; the label gives
    // it divided by 1000.
    EXPECT_EQ(page.m_VOXRelease.slider.valueSlider.valueLabel.getText(), "0.5");

    // Switching the interface changes no record; nothing chosen keeps the one shown.
    system->ClearModifiedFlag();
    // The selector is part of the page's view and not of the setting, so neither choosing 2 nor
    // choosing nothing may set the modified flag.
    page.m_Selection.dropdownList.SetID(2);
    page.OnChange(&page.m_Selection);
    EXPECT_EQ(page.GetShownInterface(), 2);
    page.m_Selection.dropdownList.SetID(-1);
    page.OnChange(&page.m_Selection);
    EXPECT_EQ(page.GetShownInterface(), 2);
    EXPECT_EQ(page.GetCellAt(0, 0), &page.m_Selection) << "the page keeps its cells";
    EXPECT_FALSE(system->IsModified());

    Move(page.m_VOXRelease, 2500);
    ASSERT_TRUE(m_Loop.RunUntil([&] { return second.m_VOXReleaseTime == 2500; }));
    EXPECT_TRUE(system->IsModified());
    // Interface 2 is on show, so the slider wrote to its record; interface 1 keeps its initial
    // 500.
    EXPECT_EQ(setting->m_Interfaces[0]->m_VOXReleaseTime, 500);

    page.m_GPInput.dropdownList.SetID(3);
    // Here the id chosen is stored as the function unchanged, and -1 becomes 0. That differs from
    // the selector above, where -1 leaves things as they are.
    page.OnChange(&page.m_GPInput);
    EXPECT_EQ(second.m_GPIFunction, 3);
    page.m_GPInput.dropdownList.SetID(-1);
    page.OnChange(&page.m_GPInput);
    EXPECT_EQ(second.m_GPIFunction, 0) << "nothing chosen is none";

    back->UpdateFromDocument();
    EXPECT_TRUE(page.m_SplitMode.GetButton().getToggleState() == false);
    // Both ticks turn the stored field round when OnChange is called. Split mode is shown as
    // stored, while the level tick shows the opposite of active low and is therefore on to begin
    // with.
    page.OnChange(&page.m_SplitMode);
    EXPECT_TRUE(second.m_SplitMode);
    EXPECT_TRUE(page.m_GPInputLevel.GetButton().getToggleState());
    page.OnChange(&page.m_GPInputLevel);
    EXPECT_TRUE(second.m_GPIActiveLow);
}

// Two separate checks: a setting with six inputs that is never added to the document's list, and
// then a comparison of a setting's XML before the edits and after saving and loading.
TEST_F(BackIOPagesTest, SixGPInputsShowFourRowsAndASavedSettingReadsBackAsEdited)
{
    auto system = Document({ SystemFile::UseGPInputs, SystemFile::UseAnalogOutputs, SystemFile::UseInterface1 });
    auto setting = Setting(*system, 77);
    {
        // A setting from a file with more inputs than the connector has rows.
        KIOSettingsBack::Ptr wide = new KIOSettingsBack(system.get(), 77, "wide");
        // The default inputs are replaced by six. The setting is declared before the frame, so at
        // the end of the block the frame is destroyed first.
        wide->m_GPIs.clear();
        for (int i = 0; i < 6; ++i)
            wide->m_GPIs.add(new KGPI(system.get(), i));
        auto back = Frame(system, wide);
        auto& page = back->GetGPIns();
        // Each block takes three rows and there are four blocks, so the title of the fourth is at
        // row 3 * 3 = 9. Inputs 4 and 5 get no rows.
        EXPECT_EQ(page.GetRowCount(), 12) << "four blocks of title, function and level";
        EXPECT_EQ(page.GetCellAt(9, 0), &page.GetTitle(3));
        // An input past the rows still holds its key: the fourth row's talk input takes the next one.
        wide->m_GPIs[5]->m_Function = KGPI::FunctionTalk;
        // Input 5 is on TALK with its initial key, index 0. A search for a free key must look at
        // all six records, not just the four shown, to arrive at index 1.
        back->UpdateFromDocument();
        page.GetFunction(3).dropdownList.SetID(KGPI::FunctionTalk);
        page.OnChange(&page.GetFunction(3));
        EXPECT_EQ(wide->m_GPIs[3]->m_ButtonIndex, 1);
    }

    std::map<juce::String, juce::String> before;
    // Taken before the first edit, so the later comparison holds just what the edits and the round
    // trip changed.
    Flatten(*setting->SaveToXml("setting"), "", before);

    auto back = Frame(system, setting);
    back->GetGPIns().GetFunction(1).dropdownList.SetID(KGPI::FunctionCall);
    back->GetGPIns().OnChange(&back->GetGPIns().GetFunction(1));
    back->GetAnalogOuts().GetRoutings()[1]->dropdownList.SetID(AnalogOuts::RI_ExtSpeaker);
    back->GetAnalogOuts().OnChange(back->GetAnalogOuts().GetRoutings()[1]);
    Move(back->GetInterfaces().m_Gain, 30);
    // Saving must wait for this: the slider's value reaches the record through the message loop,
    // and an earlier save could miss it.
    ASSERT_TRUE(m_Loop.RunUntil([&] { return setting->m_Interfaces[0]->m_Gain == 30; }));

    juce::MemoryBlock saved;
    system->SaveToJSONString(saved, true);
    SystemFile::Ptr reloaded = new SystemFile();
    ASSERT_TRUE(reloaded->LoadFromJSONText(saved)) << reloaded->GetLastLoadError();
    KIOSettingsBack::Ptr read;
    // Looks the setting up by internal name, so the check does not depend on its place in the
    // reloaded list. If none matches, the pointer stays null and the test stops below.
    for (int i = 0; i < reloaded->GetIOSettingsBackList(77)->GetCount(); ++i)
        if (reloaded->GetIOSettingsBackList(77)->GetItem(i)->GetInternalName() == setting->GetInternalName())
            read = dynamic_cast<KIOSettingsBack*>(reloaded->GetIOSettingsBackList(77)->GetItem(i));
    ASSERT_NE(read, nullptr);
    std::map<juce::String, juce::String> after;
    Flatten(*read->SaveToXml("setting"), "", after);

    // Lists new and altered attributes with their values first, then those that vanished. The maps
    // are sorted by path, so the text has a fixed order and can be compared as one string.
    juce::StringArray changed;
    for (const auto& [path, value] : after)
        if (before.count(path) == 0 || before[path] != value)
            changed.add(path + "=" + value);
    for (const auto& [path, value] : before)
        if (after.count(path) == 0)
            changed.add(path + " gone");
    // Three edits give four entries, since routing output 1 to the external speaker also brings a
    // master volume of 0.0. Anything further would be a field lost or altered by saving and
    // loading.
    EXPECT_EQ(changed.joinIntoString(" "),
              "/analogoutputs#0/analogoutput#1@function=1 /analogoutputs#0/analogoutput#1@mastervolume=0.0 "
              "/gpis#0/gpi#1@function=7 /interfaces#0/interface#0@gain=30");
}

//==============================================================================
/** Pictures to look at: GP INS of a desktop station with the key list open, ANALOG OUTS with one external
    speaker, INTERFACES. */
TEST_F(BackIOPagesTest, Screenshots)
{
    // The records are filled directly, without the pages, before the frame exists; the frame then
    // just has to show them.
    auto system = Document({ SystemFile::UseAnalogOutputs, SystemFile::UseInterface1, SystemFile::UseInterface2 });
    system->AddNewAsset(DT_PublicAddress);
    const auto program = system->AddNewAsset(DT_ProgramInput);
    auto station = Setting(*system, 77);
    station->m_AnalogOutputs[0]->m_Function = KAnalogOutput::FunctionExtSpeaker;
    station->m_AnalogOutputs[1]->m_Function = KAnalogOutput::FunctionPAOut;
    station->m_AnalogOutputs[1]->m_Channel = system->m_PublicAddresses.GetItem(0)->GetInternalName();
    station->m_AnalogOutputs[1]->m_ProgramSource = program;
    station->m_Interfaces[0]->m_Partylines.add(system->m_Partylines.GetItem(1)->GetInternalName());
    auto desk = Setting(*system, 80);
    desk->m_GPIs[0]->m_Function = KGPI::FunctionTalk;
    desk->m_GPIs[1]->m_Function = KGPI::FunctionAD;
    // Index 2 is the third key, which the key list shows as id 3.
    desk->m_GPIs[1]->m_ButtonIndex = 2;

    Back back;
    back.SetSystemFile(system);
    // Calls the change callback by hand so that the page switches at once, without waiting for a
    // message. The height is asked for last because it depends on the setting and the page shown.
    const auto show = [&](KIOSettingsBack::Ptr setting, int pageId) {
        back.Set(setting.get());
        back.GetPageBar().SetSelectedID(pageId);
        back.changeListenerCallback(nullptr);
        back.setSize(900, juce::jmax(300, back.GetExpectedHeight(900)));
    };

    show(station, Back::PI_AnalogOuts);
    Shoot(back, "roleio-back-analog-outs.png");
    show(station, Back::PI_Interfaces);
    Shoot(back, "roleio-back-interfaces.png");

    // On the screen, with the key list of GP IN 2 open.
    show(desk, Back::PI_GPIns);
    back.setSize(900, 520);
    // An open popup is a window of its own, which a snapshot of the frame would not contain. The
    // frame is therefore put on the real display and the whole screen is captured.
    back.addToDesktop(juce::ComponentPeer::windowIsTemporary);
    back.setVisible(true);
    m_Loop.RunFor(400);
    back.GetGPIns().GetButtonSelector(1).dropdownList.combo.innerComboBox.showPopup();
    // The popup's window class is not public in JUCE, so it is recognised by its run-time type
    // name. Searching for a part of the name also works where the compiler gives mangled names.
    EXPECT_TRUE(m_Loop.RunUntil([] {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* window = desktop.getComponent(i))
                if (window->isVisible() && juce::String(typeid(*window).name()).contains("MenuWindow"))
                    return true;
        return false;
    }));
    m_Loop.RunFor(400);
    const auto out = testsupport::ScreenshotFolder("tool").getChildFile("roleio-back-gp-ins-keys.png");
    out.deleteFile();
    // Captures the root window with ImageMagick's import. It is stopped after 30 seconds and
    // killed 5 seconds later if still running, so a hanging capture ends as a failed check and not
    // as a blocked test run.
    const juce::String command = "timeout -k 5 30 import -window root '" + out.getFullPathName() + "' 2>/dev/null";
    EXPECT_EQ(std::system(command.toRawUTF8()), 0);
    // The menu is closed and the loop run before the frame leaves the desktop, so the popup's
    // closing is handled while its combo box still exists.
    juce::PopupMenu::dismissAllActiveMenus();
    m_Loop.RunFor(100);
    back.removeFromDesktop();
}
} // namespace
