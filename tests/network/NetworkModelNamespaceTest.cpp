#include "tests/network/NetworkModelFixture.h"
#include "tests/protocol/DevSimProcess.h"
#include "tests/support/NetNamespace.h"

namespace
{
using testsupport::TestNetwork;

/** The model runs in the first of two test hosts, a simulated beltpack in the second. */
class NetworkModelNamespaceTest : public networktest::NetworkModelTest
{
protected:
    void SetUp() override
    {
        std::string reason;
        if (! TestNetwork::CanCreate(reason))
            GTEST_SKIP() << reason;
        m_Net = std::make_unique<TestNetwork>(2);
        ASSERT_TRUE(m_Net->IsReady()) << m_Net->GetError();
        m_Enter = std::make_unique<TestNetwork::ScopedEnter>(*m_Net, 0);
        ASSERT_TRUE(m_Enter->IsOK());
    }

    void TearDown() override
    {
        // The engine's sockets and threads belong to the host: they go before the host does.
        m_Model.reset();
        m_Enter.reset();
        m_Net.reset();
    }

    /** The host's one interface as the engine names it. */
    juce::String HostInterface() const
    {
        CNM::NetworkInterfaceList all;
        all.Reset();
        EXPECT_EQ(all.GetInterfaceCount(), 1);
        return all.GetInterfaceCount() > 0 ? juce::String(all.GetInterface(0)->GetAdapterFullName().c_str()) : "";
    }

    std::unique_ptr<TestNetwork> m_Net;
    std::unique_ptr<TestNetwork::ScopedEnter> m_Enter;
};

TEST_F(NetworkModelNamespaceTest, ConnectsMeetsTheDeviceAndIsUpAndRunningOncePerConnection)
{
    nettest::DevSimProcess device(
        *m_Net, 1, { "--name", "Beltpack 7", "--model", "78", "--system", "Show", "--log-messages", "1" });
    ASSERT_TRUE(device.WaitForLine("READY"));

    m_Model = std::make_unique<NetworkModel>(&m_Handler);
    m_Model->_Connect(false);
    EXPECT_TRUE(m_Model->IsConnected());
    ASSERT_TRUE(m_Model->GetEngine().IsConnected());
    const auto connectTime = m_Model->GetEngine().GetConnectTime();
    EXPECT_NE(connectTime, 0);

    // The device hears the tool announce itself, and the tool admits the device.
    EXPECT_TRUE(device.WaitForLine("FOUND Controller"));
    EXPECT_TRUE(device.WaitForLine("RECV 1 Controller"));
    ASSERT_TRUE(m_Loop.RunUntil([&] { return m_Recorder->Count(0x3001) == 1; }, 15000));
    EXPECT_EQ(m_Recorder->Count(0x4001), 1);
    EXPECT_EQ(m_Recorder->Count(0x4004), 1);

    ASSERT_TRUE(m_Loop.RunUntil([&] { return m_Recorder->Count(0x4002) == 1; }, 6000));
    for (auto& r : m_Recorder->received)
    {
        if (r.typeId == 0x4002)
        {
            EXPECT_GE(r.createdMs - connectTime, 2001);
        }
    }
    m_Loop.RunFor(1000);
    EXPECT_EQ(m_Recorder->Count(0x4002), 1);

    const auto names = HostInterface();
    EXPECT_TRUE(LogLines("Connect...").contains("Engine;Connect...;" + names));
    EXPECT_TRUE(LogLines("Connect succeeded").contains("Engine;Connect succeeded;" + names));
    EXPECT_EQ(LogLines("Cancel file download"), juce::StringArray("Engine;Cancel file download;"));
    EXPECT_EQ(LogLines("Status"), juce::StringArray("NerworkModel;Status;Up and running"));

    // Unchanged interfaces: a connect that may keep the connection does nothing at all.
    m_Model->_Connect(true);
    EXPECT_EQ(LogLines("Connect...").size(), 1);
    EXPECT_EQ(m_Model->GetEngine().GetConnectTime(), connectTime);

    // A forced connect disconnects first, and the new connection is up and running once more.
    m_Model->_Connect(false);
    EXPECT_EQ(LogLines("Connect...").size(), 2);
    EXPECT_EQ(LogLines("Disconnect"), juce::StringArray("Engine;Disconnect;before connect"));
    ASSERT_TRUE(m_Loop.RunUntil([&] { return m_Recorder->Count(0x4002) == 2; }, 6000));
    EXPECT_EQ(m_Recorder->Count(0x4003), 1);
    EXPECT_EQ(m_Recorder->Count(0x4001), 2);

    m_Model->_Disconnect(false);
    EXPECT_FALSE(m_Model->IsConnected());
    EXPECT_EQ(m_Model->GetEngine().GetConnectTime(), 0);
    EXPECT_FALSE(m_Model->GetRemoteSystemFileCache().IsStarted());
    EXPECT_TRUE(LogLines("Disconnect").contains("Engine;Disconnect;"));
}

TEST_F(NetworkModelNamespaceTest, ASelectionThatNoLongerExistsFallsBackToAllInterfaces)
{
    // The interface's address changed since the user chose it.
    m_Handler.selected = { HostInterface().replace(juce::String(m_Net->GetAddress(0)), "10.77.1.99") };
    ASSERT_NE(m_Handler.selected[0], HostInterface());
    m_Model = std::make_unique<NetworkModel>(&m_Handler);
    m_Model->_Connect(false);

    EXPECT_EQ(m_Handler.cleared, 1);
    EXPECT_TRUE(m_Handler.selected.isEmpty());
    ASSERT_TRUE(m_Model->GetEngine().IsConnected());
    CNM::NetworkInterfaceList all;
    all.Reset();
    EXPECT_EQ(m_Model->GetEngine().GetInterfaces().ToString().std(), all.ToString().std());
    EXPECT_TRUE(
        LogLines("Connect succeeded").contains("Engine;Connect succeeded;" + juce::String(all.ToString().c_str())));

    // A selection naming the interface as it is keeps it and is not cleared.
    m_Handler.selected = { HostInterface() };
    m_Model->_Connect(false);
    EXPECT_EQ(m_Handler.cleared, 1);
    EXPECT_EQ(m_Model->GetEngine().GetInterfaces().ToString().std(), HostInterface().toStdString());
}
TEST_F(NetworkModelNamespaceTest, WithoutAnyInterfaceTheConnectFailsAfterItsAttemptsAndIsRetriedLater)
{
    ASSERT_TRUE(m_Net->SetLinkUp(0, 0, false));
    m_Handler.selected = { "eth9 [DHCP, 10.1.2.3]" };
    m_Model = std::make_unique<NetworkModel>(&m_Handler);

    const auto started = juce::Time::getMillisecondCounter();
    m_Model->_Connect(false);
    EXPECT_GE(juce::Time::getMillisecondCounter() - started, 10u * 200u);
    EXPECT_FALSE(m_Model->GetEngine().IsConnected());
    EXPECT_TRUE(m_Model->IsConnected()); // so that an adapter change tries again
    EXPECT_EQ(m_Handler.cleared, 1);
    EXPECT_EQ(LogLines("Connect failed").size(), 1);
    EXPECT_TRUE(LogLines("Connect failed")[0].startsWith("Engine;Connect failed;"));
    EXPECT_TRUE(LogLines("Connect succeeded").isEmpty());
    m_Loop.RunFor(300);
    EXPECT_EQ(m_Recorder->Count(0x4001), 0);

    // The interface is back: a connect that may keep the connection finds the engine down and connects.
    ASSERT_TRUE(m_Net->SetLinkUp(0, 0, true));
    ASSERT_TRUE(m_Loop.RunUntil(
        [&] {
            m_Model->_Connect(true);
            return m_Model->GetEngine().IsConnected();
        },
        15000));
    EXPECT_EQ(LogLines("Connect succeeded").size(), 1);
}
TEST_F(NetworkModelNamespaceTest, OnlyTheMakersDevicesReachTheModel)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> options;
        bool admitted;
    };
    const Case cases[] = {
        { "a device of another brand", { "--model", "78", "--brand", "3" }, false },
        { "another tool", { "--model", "8", "--subcode", "1" }, false },
        { "a station with its system ids",
          { "--model", "79", "--system-id", "7", "--config-hash", "0x1a2b3c4d", "--version", "0x02050012" },
          true },
    };
    m_Model = std::make_unique<NetworkModel>(&m_Handler);
    m_Model->_Connect(false);
    ASSERT_TRUE(m_Model->GetEngine().IsConnected());

    int index = 0;
    for (auto& c : cases)
    {
        // A fresh id per device, so that one device's lingering presence never stands for the next.
        const std::string id = "0123456789abcdef0123456789abcd0" + std::to_string(++index);
        m_Loop.RunFor(100);
        m_Recorder->received.clear();
        std::vector<std::string> args { "--name", c.what, "--system", "Show", "--instance-id", id };
        args.insert(args.end(), c.options.begin(), c.options.end());
        nettest::DevSimProcess device(*m_Net, 1, args);
        ASSERT_TRUE(device.WaitForLine("READY")) << c.what;
        ASSERT_TRUE(device.WaitForLine("FOUND Controller")) << c.what;

        // The engine knows the instance under the id it was given, admitted or not.
        CNM::InstanceID instance;
        for (size_t i = 0; i < 16; ++i)
            instance.m_Bytes[i] = static_cast<uint8_t>(std::stoul(id.substr(2 * i, 2), nullptr, 16));
        EXPECT_TRUE(m_Loop.RunUntil(
            [&] { return m_Model->GetEngine().GetRemoteApps().FindDevice(instance) != nullptr; }, 10000))
            << c.what;
        m_Loop.RunFor(1500);
        EXPECT_EQ(m_Recorder->Count(0x3001), c.admitted ? 1 : 0) << c.what;
        EXPECT_EQ(m_Recorder->Count(0x3005) > 0, c.admitted) << c.what;
        if (c.admitted)
        {
            auto app = m_Model->GetEngine().GetRemoteApps().FindDevice(instance);
            ASSERT_NE(app, nullptr);
            const auto identity = app->GetIdentity();
            EXPECT_EQ(identity.ModelCode, 79u);
            EXPECT_EQ(identity.SystemID, 7u);
            EXPECT_EQ(identity.SystemSubID, 0x1a2b3c4du);
        }
        EXPECT_EQ(device.Stop(SIGTERM), 0) << c.what;
    }
}
} // namespace
