// The "Devices" tab without a window while simulated devices answer support data under continuous monitoring:
// the selection jumps from device to device, the switch goes on and off, and the graphs copy the samples the
// engine's threads store. Headless, so that the ThreadSanitizer build runs it.
#include "tests/network/NetworkModelFixture.h"
#include "tests/protocol/DevSimProcess.h"
#include "tests/support/NetNamespace.h"
#include "tool/diagnostics/Diag_DeviceList.h"
#include "tool/diagnostics/Diag_Inspector.h"
#include "tool/diagnostics/Diag_Inspector_Graphs.h"
#include "tool/diagnostics/DiagnosticComponent.h"

namespace
{
using testsupport::TestNetwork;

class DevicesRaceNamespaceTest : public networktest::NetworkModelTest
{
protected:
    void SetUp() override
    {
        std::string reason;
        if (! TestNetwork::CanCreate(reason))
            GTEST_SKIP() << reason;
        m_Net = std::make_unique<TestNetwork>(4);
        ASSERT_TRUE(m_Net->IsReady()) << m_Net->GetError();
        m_Enter = std::make_unique<TestNetwork::ScopedEnter>(*m_Net, 0);
        ASSERT_TRUE(m_Enter->IsOK());
    }

    void TearDown() override
    {
        m_Tab.reset();
        m_Model.reset();
        // Bus messages still pending hold devices: delivered here, their last references go on the message
        // thread rather than inside the bus's destructor, under its lock.
        m_Loop.RunFor(300);
        m_Enter.reset();
        m_Net.reset();
    }

    std::unique_ptr<TestNetwork> m_Net;
    std::unique_ptr<TestNetwork::ScopedEnter> m_Enter;
    std::unique_ptr<DiagnosticComponent::Tab1> m_Tab;
};

TEST_F(DevicesRaceNamespaceTest, SelectionJumpsWhileDevicesAnswerSupportData)
{
    std::vector<std::unique_ptr<nettest::DevSimProcess>> sims;
    const char* const models[] = { "79", "78", "80" };
    for (int i = 0; i < 3; ++i)
    {
        sims.push_back(std::make_unique<nettest::DevSimProcess>(
            *m_Net, i + 1,
            std::vector<std::string> { "--name", "Race " + std::to_string(i + 1), "--model", models[i], "--system",
                                       "Show" }));
        ASSERT_TRUE(sims.back()->WaitForLine("READY"));
    }

    m_Model = std::make_unique<NetworkModel>(&m_Handler);
    m_Tab = std::make_unique<DiagnosticComponent::Tab1>();
    m_Tab->setSize(900, 700);
    m_Tab->StartMonitoring();
    m_Model->_Connect(false);
    ASSERT_TRUE(m_Model->GetEngine().IsConnected());

    auto& list = m_Tab->GetDeviceList();
    ASSERT_TRUE(m_Loop.RunUntil(
        [&] {
            if (list.GetNumRows() < 3)
                list._RebuildLayout();
            return list.GetNumRows() == 3;
        },
        30000));

    auto& graphs = m_Tab->GetGraphs();
    const auto devices = list.GetDevices();
    for (int round = 0; round < 12; ++round)
    {
        auto device = devices[round % devices.size()];
        list.OnSelected(device);
        graphs.buttonClicked(&graphs.GetButton()); // on
        m_Loop.RunFor(700);
        graphs._FeedDataSet();
        if (round % 4 == 3)
            graphs.buttonClicked(&graphs.GetButton()); // off again
        m_Loop.RunFor(100);
    }

    // The last device shown keeps being monitored; its samples reach the graphs.
    if (! graphs.GetButton().getToggleState())
        graphs.buttonClicked(&graphs.GetButton());
    ASSERT_TRUE(m_Loop.RunUntil(
        [&] {
            graphs._FeedDataSet();
            const juce::ScopedLock sl(graphs.GetDataSet().m_DataLock);
            return graphs.GetDataSet().GetTimes_ToBeLocked().size() >= 2;
        },
        30000));
    for (auto* device : devices)
        if (device != graphs.GetDevice().get())
        {
            const juce::ScopedLock sl(device->m_CurrentStatus.m_Lock);
            EXPECT_FALSE(device->m_CurrentStatus.m_SupportDataInfo.m_GraphRecording) << device->GetInstanceName();
        }

    m_Tab->StopMonitoring();
    m_Model->_Disconnect(false);
}
} // namespace
