// The "Devices" and "Dev diags" tabs over a network model in a test host, with four simulated devices in hosts of
// their own: tiles for all, a click that updates the inspector, status changes that re-select only the selected
// device, continuous monitoring that polls only the shown device, heap graphs, and screenshots to look at.
#include "tests/network/NetworkModelFixture.h"
#include "tests/protocol/DevSimProcess.h"
#include "tests/support/NetNamespace.h"
#include "tests/support/Screenshots.h"
#include "tests/support/X11TestDisplay.h"
#include "tool/diagnostics/Diag_DeviceList.h"
#include "tool/diagnostics/Diag_DeviceList_Device.h"
#include "tool/diagnostics/Diag_Inspector.h"
#include "tool/diagnostics/Diag_Inspector_Graphs.h"
#include "tool/diagnostics/Diag_MonitoringLog.h"
#include "tool/diagnostics/DiagnosticWindow.h"
#include "tool/pages/look/MyLookAndFeel.h"

namespace
{
// Before main, so the first window finds the window-manager atoms it needs.
const auto* const s_Display = testsupport::X11TestDisplay();

using testsupport::TestNetwork;

/** Stands for an unbuilt tab and records every device offered to the panels. */
struct SelectionRecorder : Diag_EmptyPanel
{
    void OnDeviceSelected(NetworkModelDevice::Ptr device) override { offered.add(device.get()); }
    juce::Array<NetworkModelDevice*> offered;
};

class DevicesNamespaceTest : public networktest::NetworkModelTest
{
protected:
    void SetUp() override
    {
        std::string reason;
        if (! TestNetwork::CanCreate(reason))
            GTEST_SKIP() << reason;
        SetWorkingMode(WM_Development);
        juce::LookAndFeel::setDefaultLookAndFeel(&m_LookAndFeel);
        juce::Desktop::getInstance().getDisplays();
        m_Net = std::make_unique<TestNetwork>(5);
        ASSERT_TRUE(m_Net->IsReady()) << m_Net->GetError();
        m_Enter = std::make_unique<TestNetwork::ScopedEnter>(*m_Net, 0);
        ASSERT_TRUE(m_Enter->IsOK());
    }

    void TearDown() override
    {
        m_Window.reset();
        m_Model.reset();
        m_Enter.reset();
        m_Net.reset();
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    }

    DiagnosticComponent::Tab1& Devices()
    {
        return *dynamic_cast<DiagnosticComponent::Tab1*>(m_Window->GetComponent().GetPanel(0));
    }

    /** The tile of the device of that name, or null. */
    Diag_DeviceList_Device* TileOf(const juce::String& name)
    {
        auto& list = Devices().GetDeviceList();
        for (int i = 0; i < list.GetNumRowComponents(); ++i)
            if (auto* tile = dynamic_cast<Diag_DeviceList_Device*>(list.GetRowComponent(i)))
                if (tile->GetDevice() != nullptr && tile->GetDevice()->GetInstanceName() == name)
                    return tile;
        return nullptr;
    }

    void Click(juce::Component& target)
    {
        target.mouseDown(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f,
                                          0.0f, 0.0f, &target, &target, {}, {}, {}, 1, false));
    }

    bool HasItem(const juce::String& name)
    {
        auto& root = Devices().GetInspector().GetRoot();
        for (int i = 0; i < root.getNumSubItems(); ++i)
            if (root.getSubItem(i)->getUniqueName() == name)
                return true;
        return false;
    }

    /** The support-data queries a simulated device received. */
    static int SupportDataQueries(nettest::DevSimProcess& device)
    {
        int n = 0;
        for (const auto& line : device.Lines())
            n += line.rfind("RECV 23 ", 0) == 0 && line.size() > 10
                         && line.compare(line.size() - 10, 10, " 0x8000104") == 0
                     ? 1
                     : 0;
        return n;
    }

    static int SamplesIn(GraphDataSet* set)
    {
        if (set == nullptr)
            return 0;
        const juce::ScopedLock sl(set->m_DataLock);
        return set->GetTimes_ToBeLocked().size();
    }

    void Screenshot(int tab, const juce::String& name)
    {
        auto& tabs = m_Window->GetComponent();
        tabs.setCurrentTabIndex(tab);
        m_Loop.RunFor(300);
        const auto image = tabs.createComponentSnapshot(tabs.getLocalBounds());
        const auto file = testsupport::ScreenshotFolder("tool/diagnostics").getChildFile(name + ".png");
        file.deleteFile();
        juce::FileOutputStream out(file);
        EXPECT_TRUE(juce::PNGImageFormat().writeImageToStream(image, out)) << file.getFullPathName();
    }

    MyLookAndFeel m_LookAndFeel;
    std::unique_ptr<TestNetwork> m_Net;
    std::unique_ptr<TestNetwork::ScopedEnter> m_Enter;
    std::unique_ptr<DiagnosticWindow> m_Window;
    SelectionRecorder* m_pRecorder = nullptr;
};

TEST_F(DevicesNamespaceTest, TilesInspectorMonitoringAndHeaps)
{
    const std::vector<std::string> common { "--system", "Show", "--commands", "1", "--log-messages", "1" };
    auto args = [&](std::vector<std::string> own) {
        own.insert(own.end(), common.begin(), common.end());
        return own;
    };
    nettest::DevSimProcess bp1(*m_Net, 1, args({ "--name", "BP 1", "--model", "78" }));
    nettest::DevSimProcess bp2(*m_Net, 2, args({ "--name", "BP 2", "--model", "78" }));
    nettest::DevSimProcess station(*m_Net, 3, args({ "--name", "Station", "--model", "79", "--heaps", "2" }));
    nettest::DevSimProcess wall(*m_Net, 4, args({ "--name", "Wall", "--model", "80" }));
    for (auto* sim : { &bp1, &bp2, &station, &wall })
        ASSERT_TRUE(sim->WaitForLine("READY"));

    m_Model = std::make_unique<NetworkModel>(&m_Handler);
    m_Window = std::make_unique<DiagnosticWindow>([this](int tab) -> std::unique_ptr<Diag_Base> {
        if (tab != DiagnosticComponent::NumTabs - 1)
            return nullptr;
        auto recorder = std::make_unique<SelectionRecorder>();
        m_pRecorder = recorder.get();
        return recorder;
    });
    ASSERT_NE(m_pRecorder, nullptr);
    m_Window->Show(0);
    m_Model->_Connect(false);
    ASSERT_TRUE(m_Model->GetEngine().IsConnected());

    // Every device gets its tile once the model reports the topology.
    ASSERT_TRUE(m_Loop.RunUntil(
        [&] {
            return TileOf("BP 1") != nullptr && TileOf("BP 2") != nullptr && TileOf("Station") != nullptr
                   && TileOf("Wall") != nullptr;
        },
        30000));
    EXPECT_EQ(TileOf("Station")->GetIcon().GetImageID(), 4125);
    EXPECT_EQ(TileOf("BP 1")->GetIcon().GetImageID(), 4124);
    EXPECT_EQ(TileOf("Wall")->GetIcon().GetImageID(), 12309);

    // A click: the inspector shows the device, and its support data once the reply re-selected it.
    Click(*TileOf("Station"));
    auto stationDevice = TileOf("Station")->GetDevice();
    EXPECT_TRUE(TileOf("Station")->IsSelected());
    EXPECT_EQ(Devices().GetGraphs().GetDevice(), stationDevice);
    EXPECT_TRUE(HasItem("kwmc"));
    EXPECT_FALSE(HasItem("dcid"));
    ASSERT_TRUE(m_Loop.RunUntil([&] { return HasItem("SupportData"); }, 20000));

    // A status change of another device only repaints its tile; of the selected one, it re-selects it.
    auto bp1Device = TileOf("BP 1")->GetDevice();
    auto statusWord = [](NetworkModelDevice& d) {
        CNM::ScopedLock l(d.GetRemoteApp()->m_Lock);
        return d.GetRemoteApp()->m_StatusWord;
    };
    ASSERT_TRUE(bp1.Send("status 0x1050000"));
    ASSERT_TRUE(m_Loop.RunUntil([&] { return statusWord(*bp1Device) == 0x1050000u; }, 20000));
    m_Loop.RunFor(500);
    EXPECT_FALSE(m_pRecorder->offered.contains(bp1Device.get()));
    EXPECT_TRUE(TileOf("BP 1")->GetTexts().contains("App: Firmware Flash Succeeded"));
    const int offered = m_pRecorder->offered.size();
    ASSERT_TRUE(station.Send("status 0x1030000"));
    ASSERT_TRUE(m_Loop.RunUntil(
        [&] { return m_pRecorder->offered.size() > offered && m_pRecorder->offered.getLast() == stationDevice.get(); },
        20000));
    ASSERT_TRUE(m_Loop.RunUntil([&] { return statusWord(*stationDevice) == 0x1030000u; }, 20000));

    // Continuous monitoring: the support data is asked for again after each reply, and graphed.
    auto& graphs = Devices().GetGraphs();
    const int before = SupportDataQueries(station);
    graphs.GetButton().triggerClick();
    ASSERT_TRUE(m_Loop.RunUntil([&] { return SupportDataQueries(station) >= before + 3; }, 30000));
    EXPECT_TRUE(graphs.GetButton().getToggleState());
    ASSERT_TRUE(m_Loop.RunUntil([&] { return SamplesIn(&graphs.GetDataSet()) >= 2; }, 20000));

    // The heaps of the station in "Dev diags": two heaps, six rows, filled from its reports.
    auto* heaps = dynamic_cast<Diag_MonitoringLog*>(m_Window->GetComponent().GetPanel(3));
    ASSERT_NE(heaps, nullptr);
    heaps->SetDevice(stationDevice);
    EXPECT_EQ(heaps->getNumRows(), 6);
    ASSERT_TRUE(m_Loop.RunUntil([&] { return SamplesIn(heaps->GetDataSet()) >= 3; }, 30000));
    Screenshot(3, "devices-heaps");
    auto& root = Devices().GetInspector().GetRoot();
    root.setOpen(true);
    for (int i = 0; i < root.getNumSubItems(); ++i)
        root.getSubItem(i)->setOpen(root.getSubItem(i)->getUniqueName() == "SupportData");
    Screenshot(0, "devices-tab");

    // Choosing another device stops the first one's polling and shows the switch off.
    Click(*TileOf("Wall"));
    EXPECT_FALSE(graphs.GetButton().getToggleState());
    {
        const juce::ScopedLock sl(stationDevice->m_CurrentStatus.m_Lock);
        EXPECT_FALSE(stationDevice->m_CurrentStatus.m_SupportDataInfo.m_GraphRecording);
    }
    // A query already due may still go out; once it is answered, nothing is due any more.
    ASSERT_TRUE(m_Loop.RunUntil(
        [&] {
            const juce::ScopedLock sl(stationDevice->m_CurrentStatus.m_Lock);
            const auto& value = stationDevice->m_CurrentStatus.m_SupportDataInfo;
            return value.m_Valid && value.m_DueTime == 0;
        },
        20000));
    // Other model events may still ask for the support data now and then, but no longer after every reply: at
    // the monitoring pace three seconds would bring three queries.
    const int stopped = SupportDataQueries(station);
    m_Loop.RunFor(3000);
    EXPECT_LT(SupportDataQueries(station) - stopped, 3);

    m_Model->_Disconnect(false);
}
} // namespace
