// The online page in a window of this process, its network model connected inside a test host, with simulated
// devices in other hosts: two beltpacks named Desk and DESK, one of them with another configuration, and a
// speaker station whose connect patch is not connected and sends to an analog output set to EXT SP. The warning
// panel lists them; its screenshot lands in screenshots/tool/online-warnings.png.
#include "tests/protocol/DevSimProcess.h"
#include "tests/support/NetNamespace.h"
#include "tests/support/Screenshots.h"
#include "tests/tool/pages/online/OnlineNamespaceFixture.h"
#include "tool/pages/MainMenuMessage_AdvancedModeChanged.h"

#include <gtest/gtest.h>

#include "tests/support/X11TestDisplay.h"

namespace
{
const auto* const s_Display = testsupport::X11TestDisplay();

using testsupport::TestNetwork;

class WarningsNamespaceTest : public onlinetest::OnlineNamespaceTest
{
protected:
    void SetUp() override { EnterTestHost(4); }

    void Save(const juce::String& name)
    {
        const auto image = m_Page->createComponentSnapshot(m_Page->getLocalBounds());
        const auto file = testsupport::ScreenshotFolder("tool").getChildFile(name);
        file.deleteFile();
        juce::FileOutputStream out(file);
        EXPECT_TRUE(juce::PNGImageFormat().writeImageToStream(image, out));
    }

    juce::StringArray Texts()
    {
        juce::StringArray texts;
        for (auto* row : m_Page->GetWarningPanel().GetRows())
            texts.add(row->m_Text);
        return texts;
    }
};
} // namespace

TEST_F(WarningsNamespaceTest, NamesConfigurationAndConnectPatchInSystemMessages)
{
    auto document = MakeDocument("Show");
    document->SetUsingDevice(77, true);
    document->SetSpeakerStationOption(SystemFile::UseMorvekConnect, true);
    const auto patchName = document->AddNewInterconnectPatch(KInterconnectPatch::TypeVantor);
    auto patch = document->m_InterconnectPatches.Find(patchName);
    ASSERT_NE(patch, nullptr);
    ASSERT_GT(patch->m_InChannels.size(), 0);
    patch->m_InChannels[0]->m_ChannelType = 2;
    patch->m_InChannels[0]->m_AnalogInputId = 1;
    auto* backs = document->GetIOSettingsBackList(77);
    ASSERT_NE(backs, nullptr);
    ASSERT_GE(backs->GetCount(), 1);
    auto* back = backs->GetItem(0);
    ASSERT_GE(back->m_AnalogOutputs.size(), 2);
    back->m_AnalogOutputs[1]->m_Function = KAnalogOutput::FunctionExtSpeaker;
    document->ClearModifiedFlag();
    const std::string hash = std::to_string(document->GetNativeModel().conformanceHash);

    nettest::DevSimProcess desk(*m_Net, 1,
                                { "--name", "Desk", "--model", "78", "--system", "Show", "--config-hash", hash });
    nettest::DevSimProcess other(*m_Net, 2,
                                 { "--name", "DESK", "--model", "78", "--system", "Show", "--config-hash", "7" });
    nettest::DevSimProcess station(
        *m_Net, 3,
        { "--name", "Stage Left", "--model", "77", "--system", "Show", "--config-hash", hash, "--gps",
          "0x8000109={\"vantor\":{\"connected\":false,\"rx\":[\"Wait\"],\"tx\":[\"NC\"]}}", "--gps",
          "0x8000108=" + patchName.toStdString(), "--gps", "0x800010D=" + back->GetInternalName().toStdString() });
    for (auto* sim : { &desk, &other, &station })
        ASSERT_TRUE(sim->WaitForLine("READY"));

    m_Model->_Connect(false);
    ASSERT_TRUE(WaitFor([&] { return NetworkModel::GetAllDevices().size() == 3; }));
    m_Model->GetPhysicalNetworks().Regroup();
    // As opening the document does: the network of its devices becomes the active one.
    m_Model->EnsureCurrentPhysicalNetworkIsHostingSystem("Show");
    ASSERT_NE(m_Model->GetPhysicalNetworks().GetActivePhysicalNetworkSignature(), 0);
    LayOut(1220, 760);
    ShowPage(document);
    m_Page->setBounds(0, 0, 1220, 760);
    m_Page->addToDesktop(0);
    m_Page->setVisible(true);
    m_Page->now.reset(); // from here the page and the panel run on their own clocks, as in the tool

    const juce::String names = "Device names cannot be identical when compared in a case-insensitive manner.";
    const juce::String differs = "Online device configuration differs from the current system configuration in Tarvik";
    const juce::String notActive = "Stage Left Morvek Connect Patch is not active";
    const juce::String extSp = "On Stage Left Morvek Connect Patch uses an Analog Output set to EXT SP";
    // The station's state arrives with its polled values and is not an event the panel hears: it shows at the
    // next parameter change or rebuild, which the page makes on activation.
    auto allShown = [&] {
        const auto texts = Texts();
        return texts.contains(names) && texts.contains(differs) && texts.contains(notActive) && texts.contains(extSp);
    };
    for (int round = 0; round < 15 && ! allShown(); ++round)
        if (! WaitFor(allShown, 2000))
            m_Page->OnPageActivated();
    ASSERT_TRUE(allShown()) << Texts().joinIntoString("\n");

    const auto texts = Texts();
    EXPECT_LT(texts.indexOf(differs), texts.indexOf(notActive));
    EXPECT_LT(texts.indexOf(notActive), texts.indexOf(extSp));
    EXPECT_EQ(texts.indexOf(names), texts.size() - 1);
    const auto& rows = m_Page->GetWarningPanel().GetRows();
    const auto& hint = rows.getLast()->m_Hint;
    EXPECT_TRUE(hint.contains("Conflicting names: ") && hint.containsWholeWord("Desk")
                && hint.containsWholeWord("DESK"))
        << hint;
    EXPECT_EQ(rows[texts.indexOf(notActive)]->m_Hint, "The SpeakerStation is not connected to Vantor");

    // Open the details of the device-name row for the picture.
    auto& list = m_Page->GetWarningPanel().GetList();
    if (auto* row = dynamic_cast<PGO2_WarningPanelItem*>(list.GetRowComponent(list.GetNumRowComponents() - 1)))
        row->buttonClicked(&row->GetDetailsButton());
    m_Loop.RunFor(100);
    Save("online-warnings.png");

    // The advanced mode offers the demonstration switch; its rows replace the findings.
    TarvikSettings::SetAdvancedMode(true);
    MessageQueue::QueueMessage(new MainMenuMessage_AdvancedModeChanged());
    auto& panel = m_Page->GetWarningPanel();
    ASSERT_TRUE(WaitFor([&] { return panel.GetTitleBar().m_Buttons.getFirst()->isVisible(); }));
    panel.OnTitleBar_ButtonClick(PGO2_WarningPanel::FakeButtonId);
    ASSERT_TRUE(WaitFor(
        [&] { return panel.GetRows().size() > 0 && panel.GetRows().getLast()->m_Hint.endsWith("DevName, OtherNaMe"); },
        5000))
        << Texts().joinIntoString("\n");
    m_Loop.RunFor(100);
    Save("online-warnings-fake.png");
    TarvikSettings::SetAdvancedMode(false);
    MessageQueue::QueueMessage(new MainMenuMessage_AdvancedModeChanged());
    ASSERT_TRUE(WaitFor([&] { return ! panel.IsFake(); }));
}
