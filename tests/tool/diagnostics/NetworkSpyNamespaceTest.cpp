// The "Network" tab's panels over a network model in a test host with three interfaces (one of them down) and
// simulated devices in others: the interface rows, their colours, thread flags and per-second figures, and the
// message log attached again when the engine connects, naming the devices it talks to. Last, all four traffic
// panels at once while the devices chat and the model polls them, for the ThreadSanitizer build.
#include "network/CNMMsgLookup.h"
#include "network/NetworkModelMessages.h"
#include "protocol/CNMMessages.h"
#include "tests/network/NetworkModelFixture.h"
#include "tests/protocol/DevSimProcess.h"
#include "tests/support/NetNamespace.h"
#include "tool/diagnostics/Diag_MsgQueue.h"
#include "tool/diagnostics/Diag_NetworkSpy_InterfaceList.h"
#include "tool/diagnostics/Diag_NetworkSpy_MsgLog.h"
#include "tool/diagnostics/Diag_RemoteDeviceMsgQueue.h"

namespace
{
using testsupport::TestNetwork;
using List = Diag_NetworkSpy_InterfaceList;

class NetworkSpyNamespaceTest : public networktest::NetworkModelTest
{
protected:
    void SetUp() override
    {
        std::string reason;
        if (! TestNetwork::CanCreate(reason))
            GTEST_SKIP() << reason;
        m_Net = std::make_unique<TestNetwork>(3, std::vector<std::string> { "spyA", "spyB", "spyC" });
        ASSERT_TRUE(m_Net->IsReady()) << m_Net->GetError();
        ASSERT_TRUE(m_Net->SetLinkUp(0, 2, false));
        m_Enter = std::make_unique<TestNetwork::ScopedEnter>(*m_Net, 0);
        ASSERT_TRUE(m_Enter->IsOK());
    }

    void TearDown() override
    {
        if (m_Model != nullptr)
            m_Model->_Disconnect(false);
        m_Model.reset();
        m_Enter.reset();
        m_Net.reset();
    }

    /** The row of the interface whose full name starts with the name, or -1. */
    static int RowOf(List& list, const char* name)
    {
        int found = -1;
        for (int i = 0; i < list.getNumRows(); ++i)
            if (list.GetCellText(i, List::CID_Name).startsWith(name))
            {
                EXPECT_EQ(found, -1) << name << " is listed twice";
                found = i;
            }
        return found;
    }

    std::unique_ptr<TestNetwork> m_Net;
    std::unique_ptr<TestNetwork::ScopedEnter> m_Enter;
};

TEST_F(NetworkSpyNamespaceTest, EnginePortsInGreenWithTheirFiguresAndTheOtherInterfacesInRed)
{
    nettest::DevSimProcess device(*m_Net, 1, { "--name", "Beltpack 1", "--model", "78", "--system", "Show" });
    ASSERT_TRUE(device.WaitForLine("READY"));

    List list;
    list.StartMonitoring();
    for (const char* name : { "spyA", "spyB", "spyC" })
    {
        const int row = RowOf(list, name);
        ASSERT_GE(row, 0) << name;
        EXPECT_EQ(list.GetCellColour(row, List::CID_Name), juce::Colour(juce::Colours::indianred));
        juce::StringArray figures;
        for (int column = List::CID_TCPServer; column <= List::CID_OutPerSecond; ++column)
            figures.add(list.GetCellText(row, column));
        EXPECT_EQ(figures.joinIntoString(" "), "N N N 0 0") << name;
    }

    // Connected, the engine runs on the two interfaces that are up; the connect message rebuilds the rows.
    m_Model = std::make_unique<NetworkModel>(&m_Handler);
    m_Model->_Connect(false);
    ASSERT_TRUE(m_Loop.RunUntil([&] { return list.GetRows().size() > 0 && list.GetRows()[1]->m_IsEnginePort; }, 10000));
    ASSERT_EQ(m_Model->GetEngine().GetPorts().GetPortCount(), 2);
    for (const char* name : { "spyA", "spyB" })
    {
        const int row = RowOf(list, name);
        ASSERT_GE(row, 0) << name;
        EXPECT_LT(row, 2) << "engine ports come first";
        EXPECT_EQ(list.GetCellColour(row, List::CID_Name), juce::Colour(juce::Colours::green));
        EXPECT_EQ(list.GetCellColour(row, List::CID_IP), juce::Colour(juce::Colours::white));
        EXPECT_TRUE(list.GetCellText(row, List::CID_IP).startsWith("10.77.")) << list.GetCellText(row, List::CID_IP);
    }
    const int down = RowOf(list, "spyC");
    EXPECT_EQ(down, 2);
    EXPECT_EQ(list.GetCellColour(down, List::CID_Name), juce::Colour(juce::Colours::indianred));
    for (int row = 0; row < list.getNumRows(); ++row)
        EXPECT_EQ(list.GetCellText(row, List::CID_PhysNW), "");

    // The device's traffic arrives on the first segment: the first tick shows no rate, the second the difference.
    // The ticks are the test's own: the refresh timer is stopped, the rows stay.
    list.StopMonitoring();
    auto& row = *list.GetRows()[RowOf(list, "spyA")];
    row.On1sTimer(1000);
    EXPECT_EQ(row.m_IncomingPerSecond, 0);
    EXPECT_TRUE(row.m_TCPServerRunning && row.m_MulticastReceiverRunning && row.m_UnicastReceiverRunning);
    const auto before = row.m_LastIncoming;
    ASSERT_TRUE(m_Loop.RunUntil([&] { return (juce::int32) row.m_pPort->m_ReceivedCount.load() != before; }, 10000));
    row.On1sTimer(2000);
    EXPECT_EQ(row.m_IncomingPerSecond, row.m_LastIncoming - before);
    EXPECT_GT(row.m_IncomingPerSecond, 0);
    EXPECT_EQ(list.GetCellText(RowOf(list, "spyA"), List::CID_TCPServer), "Y");

    // A second tick in the same millisecond changes no figure.
    const auto rate = row.m_IncomingPerSecond;
    ASSERT_TRUE(m_Loop.RunUntil([&] { return (juce::int32) row.m_pPort->m_ReceivedCount.load() != row.m_LastIncoming; },
                                10000));
    row.On1sTimer(2000);
    EXPECT_EQ(row.m_IncomingPerSecond, rate);

    // Stopped, a connect message leaves the panel stopped.
    MessageQueue::QueueMessage(new NetworkModelMessages_OnConnect());
    Dispatch();
    EXPECT_FALSE(list.IsMonitoring());
}

TEST_F(NetworkSpyNamespaceTest, TheLogFollowsTheEngineAcrossAConnectAndNamesTheDevices)
{
    nettest::DevSimProcess device(*m_Net, 1, { "--name", "Beltpack 1", "--model", "78", "--system", "Show" });
    ASSERT_TRUE(device.WaitForLine("READY"));

    m_Model = std::make_unique<NetworkModel>(&m_Handler);
    Diag_NetworkSpy_MsgLog log;
    log.StartMonitoring(); // before the engine runs: nothing to attach to yet
    m_Model->_Connect(false);

    const auto hasEvent = [&](const std::function<bool(const Diag_NetworkSpy_MsgLog::Event&)>& match) {
        for (const auto& e : log.GetEvents())
            if (match(e))
                return true;
        return false;
    };
    // The model queries the device: unicast requests out, replies in, both with the device's name.
    ASSERT_TRUE(m_Loop.RunUntil(
        [&] { return hasEvent([](const auto& e) { return e.m_Received && e.m_Device == "Beltpack 1"; }); }, 20000));
    ASSERT_TRUE(m_Loop.RunUntil(
        [&] { return hasEvent([](const auto& e) { return ! e.m_Received && e.m_Device == "Beltpack 1"; }); }, 20000));
    for (const auto& e : log.GetEvents())
    {
        EXPECT_NE(e.m_Message, "MT_Discovery");
        EXPECT_TRUE(e.m_Interface.startsWith("spyA") || e.m_Interface.startsWith("spyB")) << e.m_Interface;
        EXPECT_GT(e.m_Size, 0);
    }

    // A sender the model does not know shows as "?"; hiding "?" hides such messages.
    CNM::MsgTest msg;
    auto* itf = m_Model->GetEngine().GetInterfaces().GetInterface(0);
    const auto stranger = CNM::InstanceID::CreateRandom();
    // Only the injected kind counts: live traffic may also show a sender the name table does not know yet.
    const auto injected = CNMMsgLookup::GetMsgTypeName(msg.m_TypeWord);
    const auto unknown = [&] {
        int n = 0;
        for (const auto& e : log.GetEvents())
            n += e.m_Device == "?" && e.m_Message == injected ? 1 : 0;
        return n;
    };
    log.NetworkInterfaceMonitoring_UDPReceived(itf, &msg, stranger);
    EXPECT_EQ(unknown(), 1);
    log.ToggleHiddenDevice("?");
    log.NetworkInterfaceMonitoring_UDPReceived(itf, &msg, stranger);
    EXPECT_LE(unknown(), 1);

    // Detached, the engine's interfaces have no monitor.
    log.StopMonitoring();
    auto& interfaces = m_Model->GetEngine().GetInterfaces();
    for (int i = 0; i < interfaces.GetInterfaceCount(); ++i)
        EXPECT_EQ(interfaces.GetInterface(i)->GetMonitor(), nullptr);
}

TEST_F(NetworkSpyNamespaceTest, AllFourTrafficPanelsWhileDevicesChatAndRowsAreClicked)
{
    nettest::DevSimProcess first(*m_Net, 1, { "--name", "Beltpack 1", "--model", "78", "--system", "Show" });
    nettest::DevSimProcess second(*m_Net, 2, { "--name", "Station 2", "--model", "79", "--system", "Show" });
    ASSERT_TRUE(first.WaitForLine("READY"));
    ASSERT_TRUE(second.WaitForLine("READY"));

    m_Model = std::make_unique<NetworkModel>(&m_Handler);
    List list;
    Diag_NetworkSpy_MsgLog log;
    Diag_MsgQueue bus;
    Diag_RemoteDeviceMsgQueue queue;
    for (auto* c : std::initializer_list<juce::Component*> { &list, &log, &bus, &queue })
        c->setSize(700, 300);
    bus.buttonClicked(&bus.GetDiscoveryButton()); // the engine's discovery traffic too
    list.StartMonitoring();
    log.StartMonitoring();
    bus.StartMonitoring();
    queue.StartMonitoring();
    m_Model->_Connect(false);

    const auto heard = [&](const char* name) {
        for (const auto& e : log.GetEvents())
            if (e.m_Device == name)
                return true;
        return false;
    };
    juce::Random random(11);
    const auto deadline = juce::Time::getMillisecondCounter() + 30000;
    while (
        ! (heard("Beltpack 1") && heard("Station 2") && bus.getNumRows() > 0 && ! queue.GetTable().GetItems().empty())
        && juce::Time::getMillisecondCounter() < deadline)
    {
        m_Loop.RunFor(20);
        if (const int rows = bus.getNumRows(); rows > 0)
            bus.GetTable().selectRow(random.nextInt(rows));
        if (const int rows = queue.GetTable().getNumRows(); rows > 0)
            queue.GetTable().selectRow(random.nextInt(rows));
        list.sharedTimerCallback();
    }
    EXPECT_TRUE(heard("Beltpack 1"));
    EXPECT_TRUE(heard("Station 2"));
    EXPECT_GT(bus.getNumRows(), 0);
    EXPECT_FALSE(queue.GetTable().GetItems().empty());

    // Reconnecting while everything watches: the log and the list follow the new interfaces.
    m_Model->_Connect(false);
    m_Loop.RunFor(500);
    EXPECT_TRUE(log.IsMonitoring());
    EXPECT_EQ(m_Model->GetEngine().GetInterfaces().GetInterface(0)->GetMonitor(), &log);

    queue.StopMonitoring();
    bus.StopMonitoring();
    log.StopMonitoring();
    list.StopMonitoring();
    m_Model->_Disconnect(false);
}
} // namespace
