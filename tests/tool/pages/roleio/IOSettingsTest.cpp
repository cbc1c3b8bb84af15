// The I/O-setting selector in the page, the front and back I/O editors with their pages, and the defaults
// editors' writes: which entries and pages a document offers, what a cell edit stores, settings that lack a
// microphone, more partylines than levels, and pictures of the defaults, the 2-mic page and ANALOG INS.
#include "model/config/KAnalogInput.h"
#include "model/config/KBeltpackDefault.h"
#include "model/config/KSpeakerStationDefault.h"
#include "tests/support/Screenshots.h"
#include "tests/support/X11TestDisplay.h"
#include "tests/tool/pages/roleio/RoleIOFixture.h"
#include "tool/pages/roleio/PageRoleIOConfig_DeviceIOSettings.h"
#include "tool/pages/roleio/PageRoleIOConfig_PanelEditor.h"
#include "tool/pages/roleio/PageRoleIOConfig_PanelEditor_IOSettings.h"
#include "tool/pages/roleio/PageRoleIOConfig_PanelEditor_IOSettingsBack.h"

// Initialised with the program's static objects, so it has run before the first fixture builds a
// window or component.
const auto* const s_Display = testsupport::X11TestDisplay();

namespace
{
using roleiotest::RoleIOTest;
using Back = PageRoleIOConfig_PanelEditor_IOSettingsBack;

/** The page with the real I/O-setting selector in slot 1. */
class IOSettingsTest : public RoleIOTest
{
protected:
    IOSettingsTest() : RoleIOTest(WM_Development)
    {
        // The page is built once the base fixture is complete, and is large enough for the
        // selector, the panel list and an editor to be laid out together.
        m_Page = std::make_unique<PageRoleIOConfig>();
        m_Page->setBounds(0, 0, 1400, 850);
    }

    /** The button ids a back editor shows, in bar order. */
    static juce::Array<int> VisibleButtons(Back& editor)
    {
        // Page ids are the button's index in the bar plus one, hidden buttons included. With the
        // first and third button visible the result is 1, 3.
        juce::Array<int> ids;
        for (int i = 0; i < editor.GetPageBar().GetButtons().size(); ++i)
            if (editor.GetPageBar().GetButtons()[i]->isVisible())
                ids.add(i + 1);
        return ids;
    }

    /** Runs the messages already posted (the page bar's change message among them). */
    void Settle() { m_Loop.RunFor(50); }

    /** The first setting of a kind's front or back list. */
    static KDataListBaseItem::Ptr FirstSetting(SystemFile& system, int kind, bool front)
    {
        // Takes item 0 unchecked, so the document must have been made with a setting of that kind.
        // Callers cast the result to the front or back class they need.
        if (front)
            return system.GetIOSettingsFrontList(kind)->GetItem(0);
        return system.GetIOSettingsBackList(kind)->GetItem(0);
    }

    /** Moves a slider as the user does; its report reaches the page through the throttled caller. */
    static void Move(KSliderGridCell& cell, double value)
    {
        // A JUCE slider reports nothing when the new value equals the one it has. A test must
        // therefore move to a value other than the loaded one, or the wait for the stored edit
        // runs out.
        cell.slider.valueSlider.slider.setValue(value, juce::sendNotificationSync);
    }
};

// Two tables: the first checks which selector entries a document offers, the second which pages
// the back editor allows for a kind of device. The expected arrays are compared in order, so a
// change in the order of entries fails too.
TEST_F(IOSettingsTest, UsageFlagsAndOptionsDecideTheEntriesAndTheBackPages)
{
    struct Case
    {
        const char* name;
        bool beltpacks, wallmounts, stations;
        std::initializer_list<int> options;
        std::initializer_list<int> wallmountOptions;
        // In this table the entry ids of the defaults are those of the front settings plus ten: 8
        // goes with 18, 9 with 19. Entries 11 and 12 are the back settings of wallmounts and
        // stations and have no defaults entry.
        juce::Array<int> ioEntries, defaultsEntries;
    };
    const Case cases[] = {
        { "beltpacks only", true, false, false, {}, {}, { 6 }, { 16 } },
        { "stations, no option", false, false, true, {}, {}, { 8 }, { 18 } },
        { "stations, wireless app", false, false, true, { SystemFile::UseWirelessApp }, {}, { 8, 9 }, { 18, 19 } },
        { "stations, GP outputs", false, false, true, { SystemFile::UseGPOutputs }, {}, { 8, 12 }, { 18 } },
        { "stations, connect only", false, false, true, { SystemFile::UseMorvekConnect }, {}, { 8 }, { 18 } },
        { "wallmounts, no option", false, true, false, {}, {}, { 7 }, { 17 } },
        { "wallmounts, GP outputs", false, true, false, {}, { SystemFile::WallmountUseGPOutputs }, { 7, 11 }, { 17 } },
        { "all, interface 2 and wireless",
          true,
          true,
          true,
          { SystemFile::UseInterface2, SystemFile::UseWirelessApp },
          { SystemFile::WallmountUseGPInputs },
          { 8, 12, 7, 11, 6, 9 },
          { 18, 17, 16, 19 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto system = MakeDocument(c.beltpacks, c.wallmounts, c.stations, c.options);
        // Both wallmount options are switched off first, so that the case's own list alone decides
        // and nothing set by MakeDocument leaks into the result.
        for (int option : { SystemFile::WallmountUseGPInputs, SystemFile::WallmountUseGPOutputs })
            system->SetWallmountOption(option, false);
        for (int option : c.wallmountOptions)
            system->SetWallmountOption(option, true);
        Show(system);
        EXPECT_EQ(VisibleEntries(PageRoleIOConfig::SI_IOSettings), c.ioEntries);
        EXPECT_EQ(VisibleEntries(PageRoleIOConfig::SI_DeviceDefaults), c.defaultsEntries);
    }

    struct PageCase
    {
        const char* name;
        int kind;
        std::initializer_list<int> options;
        juce::Array<int> buttons;
        // Page id expected to be open after Set: the first allowed one, or 0 when the kind and
        // options allow none.
        int shown;
    };
    // Ids run 1 analog ins, 2 analog outs, 3 GP ins, 4 GP outs, 5 interfaces. Station options
    // decide the pages of kind 77 but not those of kind 80, which has both GP pages with no option
    // given.
    const PageCase pageCases[] = {
        { "analog ins and GP ins", 77, { SystemFile::UseAnalogInputs, SystemFile::UseGPInputs }, { 1, 3 }, 1 },
        { "only GP outputs opens on GP OUTS", 77, { SystemFile::UseGPOutputs }, { 4 }, 4 },
        { "interface 2", 77, { SystemFile::UseInterface2 }, { 5 }, 5 },
        { "analog outs", 77, { SystemFile::UseAnalogOutputs, SystemFile::UseWirelessApp }, { 2 }, 2 },
        { "no option allows no page", 77, { SystemFile::UseWirelessApp }, {}, 0 },
        { "wallmount, whatever the options", 80, {}, { 3, 4 }, 3 },
        { "PW station allows none", 84, { SystemFile::UseAnalogInputs, SystemFile::UseGPOutputs }, {}, 0 },
    };
    for (const auto& c : pageCases)
    {
        SCOPED_TRACE(c.name);
        auto system = MakeDocument(false, true, true, c.options);
        KIOSettingsBack::Ptr setting = new KIOSettingsBack(system.get(), c.kind, "Back");
        // The editor stands alone here, without the page around it, so its page rules are tested
        // apart from the selector's.
        Back editor;
        editor.SetSystemFile(system);
        editor.Set(setting.get());
        EXPECT_EQ(VisibleButtons(editor), c.buttons);
        // Checked before and after the messages run. Set must open the right page at once, and the
        // bar's late change message must not move it afterwards.
        EXPECT_EQ(editor.GetShownPageID(), c.shown);
        Settle();
        EXPECT_EQ(editor.GetShownPageID(), c.shown);
        EXPECT_EQ(editor.GetPageBar().GetSelectedID(), c.shown);
        // The static rule is asked for each id, the refused ones too, and has to agree with the
        // buttons the bar really shows.
        for (int id = 1; id <= Back::PI_Count; ++id)
            EXPECT_EQ(Back::IsPageAllowed(*system, c.kind, id), c.buttons.contains(id)) << id;
    }
}

// Options are taken away while a back editor is open. The same editor pointer is used throughout,
// so the steps depend on each other and on the editor frame keeping its editor over a rebuild.
TEST_F(IOSettingsTest, APageThatGoesAwayPassesTheSelectionOnOrShowsNone)
{
    auto system = MakeDocument(false, false, true, { SystemFile::UseAnalogInputs, SystemFile::UseGPInputs });
    Show(system);
    Choose(PageRoleIOConfig::SI_IOSettings, 12);
    auto setting = FirstSetting(*system, 77, false);
    // Selecting the row makes the frame create the back editor; the cast would give null for
    // another editor class, hence the assertion before the pointer is used.
    m_Page->GetPanelList().SelectItem(setting->GetInternalName());
    auto& frame = m_Page->GetPanelList().GetEditorFrame();
    auto* editor = dynamic_cast<Back*>(frame.GetCurrentEditor());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetShownPageID(), 1);

    // The analog inputs go: the selection moves on to GP INS when the bar's message arrives.
    system->SetSpeakerStationOption(SystemFile::UseAnalogInputs, false);
    Rebuild();
    Settle();
    EXPECT_EQ(VisibleButtons(*editor), juce::Array<int>({ 3 }));
    EXPECT_EQ(editor->GetShownPageID(), 3);

    // The same setting again keeps the page; another one opens on the first allowed page.
    system->SetSpeakerStationOption(SystemFile::UseAnalogOutputs, true);
    Rebuild();
    Settle();
    // Page 2 is allowed again and comes before page 3 in the bar. Setting the same item must still
    // not jump to it, whereas a new item of the same kind opens on 2, the first allowed page.
    editor->GetPageBar().SetSelectedID(3);
    editor->Set(setting);
    EXPECT_EQ(editor->GetShownPageID(), 3);
    KIOSettingsBack::Ptr other = new KIOSettingsBack(system.get(), 77, "Other");
    editor->Set(other.get());
    EXPECT_EQ(editor->GetShownPageID(), 2);
    editor->Set(setting);

    // The last one goes too (the entry stays through another option): no page, nothing bound to a stale page.
    system->SetSpeakerStationOption(SystemFile::UseWirelessApp, true);
    system->SetSpeakerStationOption(SystemFile::UseInterface1, true);
    system->SetSpeakerStationOption(SystemFile::UseGPInputs, false);
    system->SetSpeakerStationOption(SystemFile::UseAnalogOutputs, false);
    Rebuild();
    Settle();
    EXPECT_EQ(VisibleButtons(*editor), juce::Array<int>({ 5 }));
    EXPECT_EQ(editor->GetShownPageID(), 5);
    system->SetSpeakerStationOption(SystemFile::UseInterface1, false);
    system->SetSpeakerStationOption(SystemFile::UseAnalogOutputs, false);
    // The editor is told directly instead of through a rebuild. With just the wireless app left
    // the selector no longer offers entry 12, and this step is about the editor while it has no
    // page to show.
    editor->_UpdatePages();
    Settle();
    EXPECT_TRUE(VisibleButtons(*editor).isEmpty());
    EXPECT_EQ(editor->GetPageBar().GetSelectedID(), 0);
    EXPECT_EQ(editor->GetShownPageID(), 0);
}

// Goes through the editors one after the other: microphones, beltpack defaults, analog inputs.
// Slider and mic type edits arrive late and are waited for; those passed to OnChange by hand are
// stored on return and checked at once.
TEST_F(IOSettingsTest, CellEditsStoreTheirFields)
{
    auto system = MakeDocument(true, false, true, { SystemFile::UseAnalogInputs });
    system->m_Partylines.Add(new KPartyline(system.get(), "PL|A"));
    const auto source1 = system->AddNewAsset(DT_ProgramInput);
    const auto source2 = system->AddNewAsset(DT_ProgramInput);
    Show(system);

    PageRoleIOConfig_PanelEditor_IOSettings front;
    front.SetSystemFile(system);
    KIOSettingsFront::Ptr beltpack = dynamic_cast<KIOSettingsFront*>(FirstSetting(*system, 78, true).get());
    KIOSettingsFront::Ptr station = dynamic_cast<KIOSettingsFront*>(FirstSetting(*system, 77, true).get());
    // The raw pointers stay good because the two settings above are held by reference-counted
    // pointers until the test ends.
    auto* headset = beltpack->GetMic(DT_HeadsetMic);
    auto* gooseneck = station->GetMic(DT_GooseneckMic);
    auto& oneMic = front.GetAudio1Mic().GetHeadset();
    auto& goose = front.GetAudio2Mics().GetGooseneck();

    // Loads the cells from the item again and clears the modified flag, so that the flag seen by
    // the next waitFor comes from that one edit.
    auto reload = [&](KIOSettingsFront::Ptr setting) {
        front.Set(setting.get());
        system->ClearModifiedFlag();
    };
    // Runs the message loop until the value is in the item, since edits are throttled. The
    // modified flag is checked too: a value written without it would not count as a change to the
    // document.
    auto waitFor = [&](const std::function<bool()>& stored) {
        EXPECT_TRUE(m_Loop.RunUntil(stored)) << "the edit never reached the item";
        EXPECT_TRUE(system->IsModified());
    };

    // Mic type: electret with 34 dB, back to dynamic with 42 dB, whatever the gain was.
    reload(beltpack);
    EXPECT_TRUE(front.GetAudio1Mic().isVisible());
    // Written behind the editor's back after the reload. The stored 34 can then come just from the
    // change of type, not from a gain that happened to fit.
    headset->m_Gain = 60;
    oneMic.type.GetRadioButtons().GetOptions()[1]->clicked();
    waitFor([&] { return headset->m_Electret && headset->m_Gain == 34; });
    reload(beltpack);
    headset->m_Gain = 12;
    oneMic.type.GetRadioButtons().GetOptions()[0]->clicked();
    waitFor([&] { return ! headset->m_Electret && headset->m_Gain == 42; });

    // The VOX release lands on 100 ms steps and shows seconds.
    reload(station);
    EXPECT_TRUE(front.GetAudio2Mics().isVisible());
    EXPECT_FALSE(front.GetAudio1Mic().isVisible());
    // 1234 is brought to the step at 1200, which is stored in milliseconds and shown as "1.2".
    Move(goose.voxRelease, 1234);
    waitFor([&] { return gooseneck->m_VOXReleaseTime == 1200; });
    EXPECT_EQ(goose.voxRelease.slider.valueSlider.valueLabel.getText(), "1.2");

    // A stored -64 shows "OFF" at -63 and is kept until the slider moves; its minimum then stores -63.
    gooseneck->m_VOXThreshold = -64;
    reload(station);
    EXPECT_EQ(goose.voxThreshold.slider.valueSlider.valueLabel.getText(), "OFF");
    // Moves another cell of the same microphone. If the page wrote back all its cells on each
    // edit, the shown -63 would replace the stored -64 here.
    Move(goose.gain, 50);
    waitFor([&] { return gooseneck->m_Gain == 50; });
    EXPECT_EQ(gooseneck->m_VOXThreshold, -64);
    reload(station);
    Move(goose.voxThreshold, -40);
    waitFor([&] { return gooseneck->m_VOXThreshold == -40; });
    reload(station);
    Move(goose.voxThreshold, -63);
    waitFor([&] { return gooseneck->m_VOXThreshold == -63; });

    // The speaker's output limiter lives in the gooseneck record; 0 shows "OFF".
    reload(station);
    EXPECT_EQ(goose.outputLimiter.slider.valueSlider.valueLabel.getText(), "OFF");
    Move(goose.outputLimiter, -20);
    waitFor([&] { return gooseneck->m_OutputLimit == -20; });

    // A switch stores the opposite of what it shows.
    reload(station);
    // The old state is copied first, because OnChange alters the record itself and the check needs
    // the value from before.
    const bool bandpass = gooseneck->m_BandpassFilter;
    front.GetAudio2Mics().OnChange(&goose.bandpass);
    EXPECT_EQ(gooseneck->m_BandpassFilter, ! bandpass);

    // "Screen Flipped" and a double-click on "Program Fader" in the beltpack defaults.
    Rebuild();
    auto& defaults = m_Page->GetDefaultEditor().GetEditor(DeviceType_Beltpack);
    auto* item = dynamic_cast<KBeltpackDefault*>(defaults.GetItem().get());
    ASSERT_NE(item, nullptr);
    system->ClearModifiedFlag();
    defaults.OnChange(defaults.GetScreenFlippedCell());
    EXPECT_TRUE(item->m_ScreenFlipped);
    EXPECT_TRUE(system->IsModified());
    // The fader is moved off its default and the rebuild carries -5 into the slider. Otherwise the
    // double-click value could equal the current one, and the slider would report nothing.
    item->m_ProgramFader = -5;
    Rebuild();
    system->ClearModifiedFlag();
    auto& program = defaults.GetFixedSliders()[2]->slider.valueSlider.slider;
    // A double-click on a JUCE slider sets its return value, so that value is set here directly;
    // -18 is what must reach the item.
    program.setValue(program.getDoubleClickReturnValue(), juce::sendNotificationSync);
    waitFor([&] { return item->m_ProgramFader == -18; });
    // The same value again writes nothing.
    system->ClearModifiedFlag();
    defaults.OnChange(defaults.GetFixedSliders()[2]);
    EXPECT_FALSE(system->IsModified());

    // One program source per analog input.
    Back back;
    back.SetSystemFile(system);
    auto backSetting = FirstSetting(*system, 77, false);
    auto* backItem = dynamic_cast<KIOSettingsBack*>(backSetting.get());
    back.Set(backSetting);
    auto& ins = back.GetAnalogIns();
    // An assertion and not an expectation, because the lines below index both inputs.
    ASSERT_EQ(ins.GetProgramSources().size(), 2);
    EXPECT_FALSE(ins.GetGains()[0]->isEnabled()); // no program source, no connect option
    // The choice is put into the combo first and then reported by hand; OnChange reads the
    // selection from the cell.
    ins.GetProgramSources()[0]->dropdownList.combo.SetInternalName(source1, {});
    system->ClearModifiedFlag();
    ins.OnChange(ins.GetProgramSources()[0]);
    EXPECT_EQ(backItem->m_AnalogInputs[0]->m_ProgramSource, source1);
    EXPECT_TRUE(system->IsModified());
    // The gain depends on the stored program source, so the cells are refreshed from the document.
    // Input 0 now has a source and its gain is enabled; input 1 has none and stays off.
    back.UpdateFromDocument();
    EXPECT_TRUE(ins.GetGains()[0]->isEnabled());
    EXPECT_FALSE(ins.GetGains()[1]->isEnabled());
    // Looks a source up in the list of one input's combo. A missing entry counts as not enabled,
    // so the positive checks also prove that the entry is there.
    auto enabledIn = [&](int input, const juce::String& name) {
        auto list = ins.GetProgramSources()[input]->dropdownList.combo.collection;
        auto entry = KDropdownListItemCollection::_FindInternalName(*list, name, {});
        return entry != nullptr && entry->enabled;
    };
    // A source taken by one input is disabled in the other's list but stays enabled in its own, or
    // the input could not show its present choice as a valid one.
    EXPECT_FALSE(enabledIn(1, source1));
    EXPECT_TRUE(enabledIn(1, source2));
    EXPECT_TRUE(enabledIn(0, source1));
    // Rounds to the nearest 100 ms step, here upwards: 777 becomes 800.
    Move(*ins.GetVOXReleases()[0], 777);
    EXPECT_TRUE(m_Loop.RunUntil([&] { return backItem->m_AnalogInputs[0]->m_VOXReleaseTime == 800; }));

    // Clearing the choice stores an empty name.
    ins.GetProgramSources()[0]->dropdownList.combo.SetInternalName({}, {});
    ins.OnChange(ins.GetProgramSources()[0]);
    EXPECT_TRUE(backItem->m_AnalogInputs[0]->m_ProgramSource.isEmpty());
    EXPECT_EQ(ins.GetProgramSources()[1]->dropdownList.combo.selectedItem, nullptr);
}

// The gooseneck record is removed before the editor sees the setting. The page must then disable
// those cells, leave the headset's alone, and neither write nor create a record when a change is
// reported all the same.
TEST_F(IOSettingsTest, ASettingWithoutItsGooseneckWritesNothingThere)
{
    auto system = MakeDocument(false, false, true);
    KIOSettingsFront::Ptr station = dynamic_cast<KIOSettingsFront*>(FirstSetting(*system, 77, true).get());
    station->m_Mics.removeObject(station->GetMic(DT_GooseneckMic));
    ASSERT_EQ(station->GetMic(DT_GooseneckMic), nullptr);
    system->ClearModifiedFlag();

    PageRoleIOConfig_PanelEditor_IOSettings front;
    front.SetSystemFile(system);
    front.Set(station.get());
    auto& page = front.GetAudio2Mics();
    EXPECT_FALSE(page.GetGooseneck().gain.isEnabled());
    EXPECT_FALSE(page.GetGooseneck().type.isEnabled());
    EXPECT_TRUE(page.GetHeadset().gain.isEnabled());

    // Changes the shown option first, so that the report carries a real difference and the
    // untouched document is not just the result of equal values.
    page.GetGooseneck().type.GetRadioButtons().SetSelectedOption(2);
    page.OnChange(&page.GetGooseneck().type);
    page.OnChange(&page.GetGooseneck().bandpass);
    EXPECT_FALSE(system->IsModified());
    // One microphone is still all there is: the reports have not added a gooseneck again.
    EXPECT_EQ(station->m_Mics.size(), 1);

    // A kind without a page (79) hides the page the previous setting left up.
    KIOSettingsFront::Ptr other = new KIOSettingsFront(system.get(), 79, "Other");
    front.Set(other.get());
    EXPECT_FALSE(page.isVisible());
}

// The stored user names follow the order of the rows, which is that of the document's user list,
// and not the order in which they were stored before.
TEST_F(IOSettingsTest, WirelessPageListsTheAllowedUsersInRowOrder)
{
    auto system = MakeDocument(false, false, true, { SystemFile::UseWirelessApp });
    KIOSettingsFront::Ptr setting = dynamic_cast<KIOSettingsFront*>(FirstSetting(*system, 255, true).get());
    PageRoleIOConfig_PanelEditor_IOSettings front;
    front.SetSystemFile(system);
    front.Set(setting.get());
    auto& page = front.GetAudioKWLAN();
    EXPECT_TRUE(page.isVisible());
    EXPECT_FALSE(page.GetAllowedUsers().isVisible()); // no user management

    system->m_KWLANConfig.SetUserManagementType(KKWLANConfig::UserManagementStrict);
    system->AddNewAsset(DT_WirelessUser);
    // One user is added but two are expected, so the document already had one. Both are needed to
    // tell one order from another.
    ASSERT_EQ(system->m_KWLANConfig.m_Users.GetCount(), 2);
    const auto first = system->m_KWLANConfig.m_Users.GetItem(0)->GetInternalName();
    const auto second = system->m_KWLANConfig.m_Users.GetItem(1)->GetInternalName();
    // Stored back to front on purpose. Both rows are allowed, so the set of names is right and
    // just the order differs.
    setting->m_KWLANUsers = juce::StringArray(second, first);
    front.UpdateFromDocument();
    EXPECT_TRUE(page.GetAllowedUsers().isVisible());

    // The same names in another order count as a change; the rows' order is stored.
    system->ClearModifiedFlag();
    page.OnChange(&page.GetAllowedUsers());
    EXPECT_EQ(setting->m_KWLANUsers, juce::StringArray(first, second));
    EXPECT_TRUE(system->IsModified());
    system->ClearModifiedFlag();
    // The same report again finds the rows' order already stored and leaves the document
    // unmodified.
    page.OnChange(&page.GetAllowedUsers());
    EXPECT_FALSE(system->IsModified());

    // The bandpass switch stores the opposite of what it shows.
    auto* mic = setting->GetMic(DT_KWLANMic);
    ASSERT_NE(mic, nullptr);
    const bool bandpass = mic->m_BandpassFilter;
    page.OnChange(&page.GetBandpass());
    EXPECT_EQ(mic->m_BandpassFilter, ! bandpass);
}

TEST_F(IOSettingsTest, PartylinesBeyondTheLevelsAreNamed)
{
    auto system = MakeDocument(true, false, true);
    for (int i = system->m_Partylines.GetCount(); i < 34; ++i)
        system->m_Partylines.Add(new KPartyline(system.get(), "Line|" + juce::String(i + 1)));
    Show(system);
    for (int kind : { DeviceType_Beltpack, DeviceType_SpeakerStation })
    {
        auto& grid = m_Page->GetDefaultEditor().GetEditor(kind);
        EXPECT_EQ(grid.GetFaderCells().size(), KDeviceDefaults::numPartylineFaders);
        EXPECT_EQ(grid.GetNoLevelText(), "No default level: Line 33, Line 34");
    }

    // The note below the last fader, to look at.
    auto& grid = m_Page->GetDefaultEditor().GetEditor(DeviceType_Beltpack);
    grid.setSize(966, 300);
    m_Loop.RunFor(300); // the grid lays itself out after a short delay
    auto& content = grid.GetContent();
    // Raising the top edge to 240 above the bottom keeps just the end of the content, where the
    // note stands.
    const auto image = content.createComponentSnapshot(content.getLocalBounds().withTop(content.getHeight() - 240));
    const auto out = testsupport::ScreenshotFolder("tool").getChildFile("roleio-defaults-no-level.png");
    // A JUCE file stream writes on from the end of an existing file, so an old picture has to go
    // first or the new one would be appended to it.
    out.deleteFile();
    juce::FileOutputStream stream(out);
    EXPECT_TRUE(juce::PNGImageFormat().writeImageToStream(image, stream));
}

// Loading cells from an item must not be taken for an edit. Each front and back setting is put
// into the frame, each back page selected and each defaults entry opened, and the modified flag
// has to stay clear.
TEST_F(IOSettingsTest, ShowingEveryItemOfALoadedDocumentLeavesItUnmodified)
{
    SystemFile::Ptr system = new SystemFile();
    ASSERT_TRUE(system->LoadFromJSONFile(juce::File(DOCUMENT_FIXTURE_DIR).getChildFile("large.rlns"), true));
    // Cleared after loading, so that what remains to be seen is the effect of showing items alone.
    system->ClearModifiedFlag();
    Show(system);

    auto& frame = m_Page->GetPanelList().GetEditorFrame();
    int shown = 0;
    for (auto* list : system->GetIOSettingsFrontLists())
        for (auto* item : *list)
        {
            frame.Set(item);
            Rebuild();
            ++shown;
        }
    for (auto* list : system->GetIOSettingsBackLists())
        for (auto* item : *list)
        {
            frame.Set(item);
            // Tries all page ids, allowed or not for this item. The cast is null when the frame
            // shows another kind of editor, and the item is then just displayed.
            for (int id = 1; id <= Back::PI_Count; ++id)
                if (auto* back = dynamic_cast<Back*>(frame.GetCurrentEditor()))
                    back->GetPageBar().SetSelectedID(id);
            Rebuild();
            ++shown;
        }
    for (int entry : { 16, 17, 18, 19 })
        Choose(PageRoleIOConfig::SI_DeviceDefaults, entry);
    // Lets posted messages and late cell reports arrive before the flag is read, since an unwanted
    // write could come after the last item is shown.
    Settle();
    // Guards the test itself: with almost empty lists the final check would pass without having
    // shown much.
    EXPECT_GT(shown, 2);
    EXPECT_FALSE(system->IsModified());
}

TEST_F(IOSettingsTest, PlusAddsASettingAndSelectsIt)
{
    auto system = MakeDocument(false, false, true, { SystemFile::UseAnalogInputs });
    Show(system);
    auto& selector = Selector(PageRoleIOConfig::SI_IOSettings);
    // The document offers entries 8 and 12, so the back settings are the second item. The id is
    // asserted because the rest of the test depends on it.
    auto* back = selector.GetItems()[1];
    ASSERT_EQ(back->GetEntryID(), 12);
    EXPECT_EQ(back->GetCount()->text, "1");
    Choose(PageRoleIOConfig::SI_IOSettings, 12);
    // The click is delivered through the listener interface, as the plus button itself would do
    // it.
    dynamic_cast<KButtonBase::Listener*>(back)->buttonClicked(back->GetPlusButton());
    ASSERT_EQ(system->GetIOSettingsBackList(77)->GetCount(), 2);
    // Rows count from 0, so row 1 is the setting just added. The count beside the entry follows
    // with the next rebuild.
    EXPECT_EQ(m_Page->GetPanelList().GetSelectedRow(), 1);
    Rebuild();
    EXPECT_EQ(back->GetCount()->text, "2");
    EXPECT_EQ(m_Page->GetPanelList().GetEditorFrame().GetItem().get(), system->GetIOSettingsBackList(77)->GetItem(1));
}

//==============================================================================
/** Pictures to look at: the speaker-station defaults with three partylines, the 2-mic page, ANALOG INS. */
TEST_F(IOSettingsTest, Screenshots)
{
    auto system = MakeDocument(true, true, true, { SystemFile::UseAnalogInputs, SystemFile::UseGPInputs });
    // Runs from the end to the start, because each deletion shortens the list and would shift the
    // items still to come.
    for (int i = system->m_Partylines.GetCount(); --i >= 0;)
        system->DeleteDataListItem(system->m_Partylines.GetItem(i), true);
    for (auto* name : { "Stage|Left", "Stage|Right", "Director" })
        system->m_Partylines.Add(new KPartyline(system.get(), name));
    const auto program = system->AddNewAsset(DT_ProgramInput);
    auto backSetting = FirstSetting(*system, 77, false);
    // Gives the first input a program source, so its gain is enabled and the picture shows one
    // input in use beside one without a source. The reference cast throws if the item is of
    // another class.
    dynamic_cast<KIOSettingsBack&>(*backSetting).m_AnalogInputs[0]->m_ProgramSource = program;
    Show(system);

    auto shoot = [&](const char* file) {
        m_Page->resized();
        m_Loop.RunFor(400); // the grids lay themselves out after a short delay
        // Laid out a second time after the wait, because the grids may have changed their heights
        // in the meantime and the page has to place them again before the snapshot.
        m_Page->resized();
        const auto image = m_Page->createComponentSnapshot(m_Page->getLocalBounds());
        const auto out = testsupport::ScreenshotFolder("tool").getChildFile(file);
        out.deleteFile();
        juce::FileOutputStream stream(out);
        EXPECT_TRUE(juce::PNGImageFormat().writeImageToStream(image, stream)) << file;
    };

    Choose(PageRoleIOConfig::SI_DeviceDefaults, 18);
    shoot("roleio-speaker-defaults.png");

    Choose(PageRoleIOConfig::SI_IOSettings, 8);
    m_Page->GetPanelList().SelectItem(FirstSetting(*system, 77, true)->GetInternalName());
    shoot("roleio-front-2mics.png");

    Choose(PageRoleIOConfig::SI_IOSettings, 12);
    m_Page->GetPanelList().SelectItem(backSetting->GetInternalName());
    shoot("roleio-back-analog-ins.png");
}
} // namespace
