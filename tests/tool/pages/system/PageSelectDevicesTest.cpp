// The select-devices page: what ticking a kind adds to the document and how tall its widget becomes, the pending
// option switches written when the page is left (with the program-input question), and a click whose widget is
// rebuilt while the question waits for its answer.
#include "foundation/MainMenuMessage_WorkingModeChanged.h"
#include "tests/tool/pages/system/SystemPagesFixture.h"
#include "tool/pages/system/PageSelectDevices.h"
#include "tool/pages/system/PageSelectDevices_Base.h"
#include "tool/pages/system/PageSelectDevices_SPST.h"

namespace
{
class SelectDevicesTest : public systempagestest::SystemPageTest<PageSelectDevices>
{
protected:
    PageSelectDevices_Base& Widget(int deviceType)
    {
        auto* widget = m_Page->FindKindWidget(deviceType);
        EXPECT_NE(widget, nullptr) << deviceType;
        return *widget;
    }

    /** A click on a kind's tick box, through the button's own listeners. */
    void Tick(int deviceType)
    {
        auto& tick = Widget(deviceType).GetTickBox();
        tick._NotifyClicked(&tick);
    }

    /** A click on an option row's switch, through the switch's own listeners. */
    void Switch(int deviceType, int option)
    {
        auto* row = Widget(deviceType).FindOptionRow(option);
        ASSERT_NE(row, nullptr) << option;
        ASSERT_TRUE(row->isVisible()) << option;
        auto* toggle = row->GetToggle();
        toggle->_NotifyClicked(toggle);
    }

    bool Shown(int deviceType, int option) { return Widget(deviceType).FindOptionRow(option)->getToggleState(); }

    static int Count(DataListHandle* list) { return list != nullptr ? list->GetCount() : 0; }

    /** Speaker stations with analog inputs and the given number of program inputs of the system's own devices. */
    SystemFile::Ptr SpeakerStationsWithOwnInputs(int inputs)
    {
        auto system = MakeDocument({ DeviceType_SpeakerStation });
        system->SetSpeakerStationOption(SystemFile::UseAnalogInputs, true);
        for (int i = 0; i < inputs; ++i)
            system->AddNewAsset(DT_ProgramInput); // of type 4 while analog inputs are on
        system->AddNewAsset(DT_ProgramInput);
        system->m_ProgramSources.GetItem(inputs)->SetProgramSourceType(system.get(), KProgramSource::TypeSAP);
        system->ClearModifiedFlag();
        return system;
    }

    bool Leave() { return m_Page->CanSwitchToAnotherContext(true); }
};

TEST_F(SelectDevicesTest, TickingAKindAddsWhatItNeedsAndSizesItsWidget)
{
    struct Case
    {
        const char* name;
        int deviceType;
        bool withPatch;                    // the document holds an Oltrix patch already
        bool withRole;                     // the document holds a role of that kind already
        int roles, fronts, backs, patches; // added by the tick
        int lines;
    };
    const Case cases[] = {
        { "speaker stations", DeviceType_SpeakerStation, false, false, 1, 1, 1, 1, 13 },
        { "speaker stations beside a patch", DeviceType_SpeakerStation, true, false, 1, 1, 1, 0, 13 },
        { "beltpacks", DeviceType_Beltpack, false, false, 1, 1, 0, 0, 4 },
        { "beltpacks with a role", DeviceType_Beltpack, false, true, 0, 1, 0, 0, 4 },
        { "desktop stations", DeviceType_Wallmount, false, false, 1, 1, 1, 0, 6 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto system = MakeDocument({});
        // Beltpacks were in use in the new document: start from one without their items.
        system->GetRoleList(DeviceType_Beltpack)->Clear();
        system->GetIOSettingsFrontList(DeviceType_Beltpack)->Clear();
        if (c.withPatch)
            system->AddNewInterconnectPatch(KInterconnectPatch::TypeOltrix);
        if (c.withRole)
            system->AddNewRole(c.deviceType);
        Settle();
        Show(system);
        const int roles = Count(system->GetRoleList(c.deviceType));
        const int fronts = Count(system->GetIOSettingsFrontList(c.deviceType));
        const int backs = Count(system->GetIOSettingsBackList(c.deviceType));
        const int patches = system->m_InterconnectPatches.GetCount();
        EXPECT_EQ(Widget(c.deviceType).GetWidgetListItemLineCount(), 4);

        Tick(c.deviceType);
        EXPECT_TRUE(system->IsUsingDevice(c.deviceType));
        Settle();
        EXPECT_EQ(Count(system->GetRoleList(c.deviceType)) - roles, c.roles);
        EXPECT_EQ(Count(system->GetIOSettingsFrontList(c.deviceType)) - fronts, c.fronts);
        EXPECT_EQ(Count(system->GetIOSettingsBackList(c.deviceType)) - backs, c.backs);
        EXPECT_EQ(system->m_InterconnectPatches.GetCount() - patches, c.patches);
        if (c.patches > 0)
        {
            EXPECT_EQ(system->m_InterconnectPatches.GetItem(0)->GetItemType(), (int) DT_VantorInterconnectPatch);
        }
        auto& widget = Widget(c.deviceType);
        EXPECT_TRUE(widget.GetTickBox().getToggleState());
        EXPECT_TRUE(widget.IsSelected());
        EXPECT_EQ(widget.GetWidgetListItemLineCount(), c.lines);
        EXPECT_EQ(widget.getHeight(), 24 + 35 * c.lines);
        EXPECT_TRUE(widget.GetPicture(0).isVisible());

        // Off again: nothing leaves the document, the widget shrinks to its header part.
        Tick(c.deviceType);
        Settle();
        EXPECT_FALSE(system->IsUsingDevice(c.deviceType));
        EXPECT_EQ(Count(system->GetRoleList(c.deviceType)) - roles, c.roles);
        EXPECT_EQ(system->m_InterconnectPatches.GetCount() - patches, c.patches);
        EXPECT_EQ(Widget(c.deviceType).GetWidgetListItemLineCount(), 4);
        EXPECT_FALSE(Widget(c.deviceType).GetPicture(0).isVisible());
    }
}

TEST_F(SelectDevicesTest, OptionSwitchesAreWrittenWhenThePageIsLeft)
{
    struct Case
    {
        const char* name;
        int deviceType;
        int option; // as the row's "OPT" names it
        bool (*read)(SystemFile&);
    };
    const Case cases[] = {
        { "interface 1", DeviceType_SpeakerStation, 0,
          [](SystemFile& s) { return s.GetSpeakerStationOption(SystemFile::UseInterface1); } },
        { "GP outputs", DeviceType_SpeakerStation, 5,
          [](SystemFile& s) { return s.GetSpeakerStationOption(SystemFile::UseGPOutputs); } },
        { "wireless app", DeviceType_SpeakerStation, 7,
          [](SystemFile& s) { return s.GetSpeakerStationOption(SystemFile::UseWirelessApp); } },
        { "desktop GP inputs", DeviceType_Wallmount, 1000,
          [](SystemFile& s) { return s.GetWallmountOption(SystemFile::WallmountUseGPInputs); } },
        { "desktop GP outputs", DeviceType_Wallmount, 1001,
          [](SystemFile& s) { return s.GetWallmountOption(SystemFile::WallmountUseGPOutputs); } },
    };
    for (bool secondConnectBit : { false, true })
        for (const auto& c : cases)
        {
            SCOPED_TRACE(juce::String(c.name) + (secondConnectBit ? ", option 8 on" : ""));
            auto system = MakeDocument({ DeviceType_SpeakerStation, DeviceType_Wallmount });
            system->m_SpeakerStationOptions[SystemFile::UseMorvekConnect2] = secondConnectBit;
            system->ClearModifiedFlag();
            Show(system);

            Switch(c.deviceType, c.option);
            EXPECT_TRUE(Shown(c.deviceType, c.option));
            EXPECT_FALSE(c.read(*system)) << "written before the page is left";
            EXPECT_TRUE(system->IsModified()) << "marked at once";
            EXPECT_TRUE(Leave());
            EXPECT_TRUE(c.read(*system));
            EXPECT_EQ(system->GetSpeakerStationOption(SystemFile::UseMorvekConnect2), secondConnectBit);
            Settle();
            EXPECT_TRUE(Shown(c.deviceType, c.option));

            // And off again.
            Switch(c.deviceType, c.option);
            EXPECT_TRUE(Leave());
            EXPECT_FALSE(c.read(*system));
            EXPECT_EQ(system->GetSpeakerStationOption(SystemFile::UseMorvekConnect2), secondConnectBit);
            Settle();
        }
    EXPECT_TRUE(m_Asker.asked.isEmpty());
}

TEST_F(SelectDevicesTest, AnalogInputsOffAsksAboutTheOwnProgramInputs)
{
    auto system = SpeakerStationsWithOwnInputs(2);
    Show(system);
    Switch(DeviceType_SpeakerStation, SystemFile::UseAnalogInputs);

    // "No, cancel": the user stays, with the switch off and everything else as it was.
    m_Asker.answer = 1;
    EXPECT_FALSE(Leave());
    ASSERT_EQ(m_Asker.asked.size(), 1);
    EXPECT_EQ(m_Asker.asked[0], "1|SpeakerStation option change|The SpeakerStation Analog Ins are disabled, but some "
                                "KORVANE Program Input still exist.\n - Program 1\n - Program 2\nDo you want to "
                                "delete these Program Inputs?");
    EXPECT_TRUE(system->GetSpeakerStationOption(SystemFile::UseAnalogInputs));
    EXPECT_EQ(system->m_ProgramSources.GetCount(), 3);
    system->TriggerChangeNotification(); // a change notice meanwhile does not flip the switch back
    Settle();
    EXPECT_FALSE(Shown(DeviceType_SpeakerStation, SystemFile::UseAnalogInputs));

    // "Yes, delete": both are gone, the other program input stays, and the option is written.
    m_Asker.answer = 0;
    EXPECT_TRUE(Leave());
    EXPECT_EQ(m_Asker.asked.size(), 2);
    EXPECT_FALSE(system->GetSpeakerStationOption(SystemFile::UseAnalogInputs));
    ASSERT_EQ(system->m_ProgramSources.GetCount(), 1);
    EXPECT_EQ(system->m_ProgramSources.GetItem(0)->GetProgramSourceType(), (int) KProgramSource::TypeSAP);

    // Without program inputs of the system's own devices there is no question.
    auto plain = SpeakerStationsWithOwnInputs(0);
    Show(plain);
    Switch(DeviceType_SpeakerStation, SystemFile::UseAnalogInputs);
    EXPECT_TRUE(Leave());
    EXPECT_EQ(m_Asker.asked.size(), 2);
    EXPECT_FALSE(plain->GetSpeakerStationOption(SystemFile::UseAnalogInputs));
}

TEST_F(SelectDevicesTest, ADocumentChangeBeforeLeavingKeepsTheSwitchedOptionsOnly)
{
    auto system = MakeDocument({ DeviceType_SpeakerStation });
    Show(system);
    Switch(DeviceType_SpeakerStation, SystemFile::UseGPInputs);
    // Another change of the document arrives (its notice, or another page's edit) and sets another option.
    system->m_SpeakerStationOptions[SystemFile::UseInterface2] = true;
    system->AddNewAsset(DT_Channel);
    Settle();
    EXPECT_TRUE(Shown(DeviceType_SpeakerStation, SystemFile::UseGPInputs));
    EXPECT_TRUE(Shown(DeviceType_SpeakerStation, SystemFile::UseInterface2));
    EXPECT_TRUE(Leave());
    EXPECT_TRUE(system->GetSpeakerStationOption(SystemFile::UseGPInputs));
    EXPECT_TRUE(system->GetSpeakerStationOption(SystemFile::UseInterface2));

    // A working-mode change rebuilds the widgets with the pending copy.
    Switch(DeviceType_SpeakerStation, SystemFile::UseGPOutputs);
    m_Page->OnMessage(std::make_unique<MainMenuMessage_WorkingModeChanged>().get());
    EXPECT_TRUE(Shown(DeviceType_SpeakerStation, SystemFile::UseGPOutputs));

    // Another document starts from its own options.
    auto other = MakeDocument({ DeviceType_SpeakerStation });
    Show(other);
    EXPECT_FALSE(Shown(DeviceType_SpeakerStation, SystemFile::UseGPOutputs));
    EXPECT_TRUE(Leave());
    EXPECT_FALSE(other->GetSpeakerStationOption(SystemFile::UseGPOutputs));
}

TEST_F(SelectDevicesTest, ConnectPatchOnlyWhenTheConnectOptionIsSwitchedOn)
{
    auto system = MakeDocument({ DeviceType_SpeakerStation });
    // Ticking speaker stations made one patch: the user deleted it.
    ASSERT_EQ(system->m_InterconnectPatches.GetCount(), 1);
    system->DeleteDataListItem(system->m_InterconnectPatches.GetItem(0), true);
    Show(system);

    Switch(DeviceType_SpeakerStation, SystemFile::UseMorvekConnect);
    EXPECT_TRUE(Leave());
    ASSERT_EQ(system->m_InterconnectPatches.GetCount(), 1);
    EXPECT_EQ(system->m_InterconnectPatches.GetItem(0)->GetItemType(), (int) DT_VantorInterconnectPatch);
    Settle();

    // With connect on, the user deletes the patch; another option change must not bring it back.
    system->DeleteDataListItem(system->m_InterconnectPatches.GetItem(0), true);
    Settle();
    Switch(DeviceType_SpeakerStation, SystemFile::UseInterface1);
    EXPECT_TRUE(Leave());
    EXPECT_TRUE(system->GetSpeakerStationOption(SystemFile::UseMorvekConnect));
    EXPECT_EQ(system->m_InterconnectPatches.GetCount(), 0);
}

TEST_F(SelectDevicesTest, WithoutADocumentEverythingIsOffAndClicksDoNothing)
{
    Show(nullptr);
    for (int deviceType : { DeviceType_SpeakerStation, DeviceType_Beltpack, DeviceType_Wallmount })
    {
        auto& widget = Widget(deviceType);
        EXPECT_FALSE(widget.GetTickBox().getToggleState());
        EXPECT_FALSE(widget.GetTickBox().isEnabled());
        EXPECT_EQ(widget.GetVisibleRowCount(), 0);
        EXPECT_EQ(widget.GetWidgetListItemLineCount(), 4);
        EXPECT_FALSE(widget.GetPicture(0).isVisible());
    }
    juce::String reason;
    EXPECT_FALSE(m_Page->IsEditorPreventingContextSwitch(reason));
    EXPECT_TRUE(m_Page->GetInfo().isVisible());
}

TEST_F(SelectDevicesTest, LayoutOfTheListTheHintAndTheRows)
{
    Show(MakeDocument({ DeviceType_SpeakerStation, DeviceType_Wallmount }));
    // The main component is 1400 wide: the section column is (1400 - 542) / 2 = 429.
    auto& list = m_Page->GetWidgetList();
    EXPECT_EQ(list.getBounds(), juce::Rectangle<int>(7, 7, 419, 836));
    const int right = list.getRight();
    const int w = (int) ((1386 - right) * 0.6);
    EXPECT_EQ(m_Page->GetInfo().getBounds(), juce::Rectangle<int>(right + (1386 - 419 - w) / 2, 7, w, 836));

    auto& speakers = Widget(DeviceType_SpeakerStation);
    EXPECT_EQ(speakers.GetTickBox().getBounds(), juce::Rectangle<int>(10, 57, 25, 25));
    const auto& rows = speakers.GetRows();
    ASSERT_EQ(rows.size(), 9);
    EXPECT_EQ(rows[0]->getBounds(), juce::Rectangle<int>(20, 24 + 140, speakers.getWidth() - 40, 35));
    EXPECT_EQ(rows[6]->getBounds(), juce::Rectangle<int>(20, 24 + 140 + 6 * 35, speakers.getWidth() - 40, 35));
    EXPECT_EQ(rows[7]->getBounds(), juce::Rectangle<int>(60, 24 + 140 + 7 * 35, speakers.getWidth() - 80, 35));
    auto* header = dynamic_cast<PageSelectDevices_SPST::HeaderLine*>(rows[6]);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->GetText(), "Model dependent features");
}

/** Asks the program-input question like a user who takes a while: meanwhile the working mode changes and the
    document reports a change, both of which rebuild the page's widgets; then the answer is "Yes, delete". */
struct BusyAsker : shelltest::Asker
{
    int ShowOkCancelBox(int icon, const juce::String& title, const juce::String& text, const juce::String& first,
                        const juce::String& second, int defaultResult) override
    {
        if (onQuestion)
            onQuestion();
        shelltest::Asker::ShowOkCancelBox(icon, title, text, first, second, defaultResult);
        return 0;
    }
    std::function<void()> onQuestion;
};

TEST_F(SelectDevicesTest, AWidgetRebuiltWhileTheQuestionWaitsFinishesItsClick)
{
    BusyAsker asker;
    QuestionAsker::SetInstance(&asker);
    auto system = SpeakerStationsWithOwnInputs(2);
    Show(system);
    Switch(DeviceType_SpeakerStation, SystemFile::UseAnalogInputs);
    juce::Component::SafePointer<PageSelectDevices_Base> clicked(&Widget(DeviceType_Beltpack));
    asker.onQuestion = [&] {
        MessageQueue::QueueMessage(new MainMenuMessage_WorkingModeChanged());
        system->SetModifiedFlag(true);
        m_Loop.RunUntil([&] { return clicked == nullptr; }, 3000);
        m_Loop.RunFor(100);
    };

    Tick(DeviceType_Beltpack);
    EXPECT_EQ(clicked, nullptr) << "the widget was rebuilt while the question was open";
    ASSERT_EQ(asker.asked.size(), 1);
    EXPECT_TRUE(system->IsUsingDevice(DeviceType_Beltpack));
    EXPECT_FALSE(system->GetSpeakerStationOption(SystemFile::UseAnalogInputs));
    EXPECT_EQ(system->m_ProgramSources.GetCount(), 1);
    Settle();
    EXPECT_TRUE(Widget(DeviceType_Beltpack).IsSelected());
    EXPECT_TRUE(Widget(DeviceType_Beltpack).GetTickBox().getToggleState());
    QuestionAsker::SetInstance(&m_Asker);
}
} // namespace
