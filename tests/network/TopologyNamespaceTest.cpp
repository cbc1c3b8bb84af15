// The model in a test host with two adapters on two segments, simulated devices in two other hosts: the
// adapter watch, the grouping into physical networks and the model's handling of devices coming and going.
#include "tests/network/NetworkModelFixture.h"
#include "tests/protocol/DevSimProcess.h"
#include "tests/support/NetNamespace.h"

namespace
{
using testsupport::TestNetwork;

/** Host 0 runs the model on two adapters, "vtA" on segment 0 (10.77.1.0/24) and "vtB" on segment 1
    (10.77.2.0/24); hosts 1 and 2 run devices. */
class TopologyNamespaceTest : public networktest::NetworkModelTest
{
protected:
    void SetUp() override
    {
        std::string reason;
        if (! TestNetwork::CanCreate(reason))
            GTEST_SKIP() << reason;
        m_Net = std::make_unique<TestNetwork>(3, std::vector<std::string> { "vtA", "vtB" });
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

    /** The model host's interfaces as the engine names them, "; "-joined. */
    static juce::String HostInterfaces()
    {
        CNM::NetworkInterfaceList all;
        all.Reset();
        return juce::String::fromUTF8(all.ToString().c_str());
    }

    bool RunOnHost(int host, std::vector<std::string> words)
    {
        words.insert(words.begin(), { "ip", "-n", m_Net->GetNamespace(host) });
        return testsupport::RunCommand(words) == 0;
    }

    /** The distinct descriptions of the messages of a type received so far, for failure reports. */
    std::string Received(int typeId) const
    {
        juce::StringArray seen;
        for (auto& r : m_Recorder->received)
            if (r.typeId == typeId)
                seen.addIfNotAlreadyThere(r.description);
        return seen.joinIntoString("\n").toStdString() + "\n";
    }

    std::unique_ptr<TestNetwork> m_Net;
    std::unique_ptr<TestNetwork::ScopedEnter> m_Enter;
};

TEST_F(TopologyNamespaceTest, AnAddressAddedToAnAdapterIsPostedOnceATickAfterItWasSeenAndReconnects)
{
    m_Model = std::make_unique<NetworkModel>(&m_Handler);
    const auto before = HostInterfaces();
    m_Model->_Connect(false);
    ASSERT_TRUE(m_Model->GetEngine().IsConnected());
    m_Loop.RunFor(100);

    const auto added = juce::Time::currentTimeMillis();
    ASSERT_TRUE(RunOnHost(0, { "addr", "add", "10.77.1.50/24", "dev", "vtA" }));
    const auto after = HostInterfaces();
    ASSERT_NE(after, before);
    ASSERT_TRUE(after.contains("[Fixed IP, 10.77.1.50]"));

    ASSERT_TRUE(m_Loop.RunUntil([&] { return m_Recorder->Count(0x5000) == 1; }, 12000));
    juce::int64 posted = 0;
    for (auto& r : m_Recorder->received)
        if (r.typeId == 0x5000)
            posted = r.createdMs;
    // Seen at the next comparison (at most two ticks away) and posted one tick after that.
    EXPECT_GE(posted - added, 2000 - 50);
    EXPECT_LE(posted - added, 6000 + 1500);

    // The log tells the interfaces as they were before the change; the log escapes the field separator.
    const auto logged = [](const juce::String& text) { return text.replace(";", "\\;"); };
    const auto lines = LogLines("Network interfaces");
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], "Engine;Network interfaces;" + logged(before));
    EXPECT_EQ(lines[1], "Engine;Network interfaces;" + logged(before));

    // The model reconnected on the interfaces as they are now, and regroups soon.
    m_Loop.RunFor(50);
    const auto connects = LogLines("Connect...");
    ASSERT_EQ(connects.size(), 2);
    EXPECT_EQ(connects[1], "Engine;Connect...;" + logged(after));
    EXPECT_EQ(juce::String(m_Model->GetEngine().GetInterfaces().ToString().c_str()), after);
    EXPECT_TRUE(m_Model->GetPhysicalNetworks().IsArmed());

    // One change, one message.
    m_Loop.RunFor(5000);
    EXPECT_EQ(m_Recorder->Count(0x5000), 1);
    EXPECT_EQ(LogLines("Connect...").size(), 2);

    // Taking the address away again is the next change.
    ASSERT_TRUE(RunOnHost(0, { "addr", "del", "10.77.1.50/24", "dev", "vtA" }));
    ASSERT_TRUE(m_Loop.RunUntil([&] { return m_Recorder->Count(0x5000) == 2; }, 12000));
    EXPECT_EQ(LogLines("Network interfaces").size(), 3);
    EXPECT_EQ(LogLines("Network interfaces")[2], "Engine;Network interfaces;" + logged(after));
}

/** The devices of the test, each known by the instance id it is given. */
CNM::InstanceID InstanceOf(const std::string& hex)
{
    CNM::InstanceID id;
    for (size_t i = 0; i < 16; ++i)
        id.m_Bytes[i] = static_cast<uint8_t>(std::stoul(hex.substr(2 * i, 2), nullptr, 16));
    return id;
}

TEST_F(TopologyNamespaceTest, AdaptersAreGroupedByTheDevicesBehindThemAndTheSystemFindsItsNetwork)
{
    const auto adapterA = juce::String("vtA Ethernet [Fixed IP, 10.77.1.1]");
    const auto adapterB = juce::String("vtB Ethernet [Fixed IP, 10.77.2.1]");
    // Host 1 only on segment 0, host 2 only on segment 1. The model's vtB takes a narrow mask: it hears host 2,
    // but host 2 (10.77.2.3) lies outside its subnet (10.77.2.0/31).
    ASSERT_TRUE(RunOnHost(1, { "addr", "flush", "dev", "vtB" }));
    ASSERT_TRUE(RunOnHost(2, { "addr", "flush", "dev", "vtA" }));
    ASSERT_TRUE(RunOnHost(0, { "addr", "del", m_Net->GetAddress(0, 1) + "/24", "dev", "vtB" }));
    ASSERT_TRUE(RunOnHost(0, { "addr", "add", m_Net->GetAddress(0, 1) + "/31", "dev", "vtB" }));
    ASSERT_EQ(HostInterfaces(), adapterA + "; " + adapterB);

    // The ids differ in their first bytes, which the engine also uses as the instance's host key.
    const std::string idShow = "a1a1a1a1a1a1a1a10123456789abcdef", idTour = "b2b2b2b2b2b2b2b20123456789abcdef";
    nettest::DevSimProcess show(*m_Net, 1,
                                { "--name", "BP Show", "--model", "78", "--system", "Show", "--instance-id", idShow });
    nettest::DevSimProcess tour(*m_Net, 2,
                                { "--name", "ST Tour", "--model", "80", "--system", "Tour", "--instance-id", idTour });
    ASSERT_TRUE(show.WaitForLine("READY"));
    ASSERT_TRUE(tour.WaitForLine("READY"));

    m_Model = std::make_unique<NetworkModel>(&m_Handler);
    m_Model->_Connect(false);
    ASSERT_TRUE(m_Model->GetEngine().IsConnected());
    auto& networks = m_Model->GetPhysicalNetworks();

    ASSERT_TRUE(m_Loop.RunUntil(
        [&] { return m_Model->GetAllDevices().size() == 2 && networks.GetPhysicalNetworks().size() == 2; }, 20000))
        << Received(0x3005) << LogLines("Network groups").joinIntoString("\n");
    const auto sigA = PhysicalNetworks::GetTextHash(adapterA), sigB = PhysicalNetworks::GetTextHash(adapterB);
    const auto groups = networks.GetPhysicalNetworks();
    EXPECT_EQ(groups[0].number, 1);
    EXPECT_EQ(groups[0].signature, sigA);
    EXPECT_EQ(groups[0].names, juce::StringArray(adapterA));
    EXPECT_EQ(groups[0].deviceCount, 1);
    EXPECT_EQ(groups[1].number, 2);
    EXPECT_EQ(groups[1].signature, sigB);
    EXPECT_EQ(groups[1].names, juce::StringArray(adapterB));

    const auto lines = LogLines("Network groups");
    EXPECT_TRUE(lines.contains("Engine;Network groups;Recalc groups"));
    EXPECT_TRUE(lines.contains("Engine;Network groups;[0] Sig " + PhysicalNetworks::ToHex(sigA) + " Devs 1 NICs "
                               + adapterA + " | [1] Sig " + PhysicalNetworks::ToHex(sigB) + " Devs 1 NICs " + adapterB))
        << lines.joinIntoString("\n");
    EXPECT_TRUE(lines[lines.size() - 1].startsWith("Engine;Network groups;[0] Sig ")) << lines.joinIntoString("\n");
    ASSERT_TRUE(m_Loop.RunUntil([&] { return m_Recorder->Count(0x4006) > 0; }, 3000));

    auto deviceShow = m_Model->GetDevices().FindDevice(InstanceOf(idShow));
    auto deviceTour = m_Model->GetDevices().FindDevice(InstanceOf(idTour));
    ASSERT_NE(deviceShow, nullptr);
    ASSERT_NE(deviceTour, nullptr);
    EXPECT_EQ(networks.GetPhysicalNetworkSignatureForDevice(*deviceShow), sigA);
    EXPECT_EQ(networks.GetPhysicalNetworkSignatureForDevice(*deviceTour), sigB);
    EXPECT_EQ(deviceShow->GetRemoteServerIP().ToString(), juce::String(m_Net->GetAddress(1, 0)));
    EXPECT_EQ(deviceTour->GetRemoteServerIP().ToString(), juce::String(m_Net->GetAddress(2, 1)));
    EXPECT_TRUE(networks.IsDeviceAccessible(*deviceShow));
    EXPECT_FALSE(networks.IsDeviceAccessible(*deviceTour));

    // Auto-selection: the active network follows the system asked for, and stays while it hosts it.
    auto autoLines = [&] { return LogLines("Network Auto-selection"); };
    m_Model->EnsureCurrentPhysicalNetworkIsHostingSystem("Tour");
    EXPECT_EQ(networks.GetActivePhysicalNetworkSignature(), sigB);
    EXPECT_EQ(autoLines(),
              juce::StringArray(
                  juce::String("NetworkModel;Network Auto-selection;No device present for Tour on current network"),
                  "NetworkModel;Network Auto-selection;1st device belonging to Tour: ST Tour SIG "
                      + PhysicalNetworks::ToHex(sigB)));
    EXPECT_TRUE(LogLines("Set active network group").contains("Engine;Set active network group;" + adapterB));

    m_Model->EnsureCurrentPhysicalNetworkIsHostingSystem("Tour");
    EXPECT_EQ(autoLines()[autoLines().size() - 1],
              "NetworkModel;Network Auto-selection;1 devices present for Tour on the current network");

    m_Model->EnsureCurrentPhysicalNetworkIsHostingSystem("Elsewhere");
    EXPECT_EQ(networks.GetActivePhysicalNetworkSignature(), sigB);
    EXPECT_EQ(autoLines()[autoLines().size() - 1],
              "NetworkModel;Network Auto-selection;No device present for Elsewhere on current network");

    m_Model->EnsureCurrentPhysicalNetworkIsHostingSystem("Show");
    EXPECT_EQ(networks.GetActivePhysicalNetworkSignature(), sigA);
    {
        const auto onA = m_Model->GetSortedDeviceArrayForPhysicalNetworkSignatureAndSystemName(sigA, "Show");
        ASSERT_EQ(onA.size(), 1);
        EXPECT_EQ(onA[0], deviceShow);
    }
    EXPECT_TRUE(m_Model->GetSortedDeviceArrayForPhysicalNetworkSignatureAndSystemName(sigA, "show").isEmpty());

    // The device behind vtA falls silent: it is lost, released, and its adapter no longer counts.
    EXPECT_EQ(show.Stop(SIGTERM), 0);
    ASSERT_TRUE(
        m_Loop.RunUntil([&] { return m_Model->GetDevices().FindDevice(InstanceOf(idShow)) == nullptr; }, 40000));
    EXPECT_TRUE(LogLines("Device lost").contains("BP Show;Device lost;"));
    m_Loop.RunFor(500);
    EXPECT_EQ(m_Model->GetDevices().GetLostDeviceCount(), 0);
    EXPECT_EQ(deviceShow->getReferenceCount(), 1);
    ASSERT_TRUE(m_Loop.RunUntil([&] { return networks.GetPhysicalNetworks().size() == 1; }, 25000));
    EXPECT_EQ(networks.GetPhysicalNetworks()[0].signature, sigB);
    EXPECT_EQ(tour.Stop(SIGTERM), 0);
}

TEST_F(TopologyNamespaceTest, ADeviceHeardThroughBothAdaptersIsCreditedToBoth)
{
    const auto adapterA = juce::String("vtA Ethernet [Fixed IP, 10.77.1.1]");
    const auto adapterB = juce::String("vtB Ethernet [Fixed IP, 10.77.2.1]");
    // Host 1 sits on both segments and announces itself on each; host 2 stays silent.
    const std::string idBoth = "c3c3c3c3c3c3c3c30123456789abcdef";
    nettest::DevSimProcess both(*m_Net, 1,
                                { "--name", "ST Both", "--model", "79", "--system", "Show", "--instance-id", idBoth });
    ASSERT_TRUE(both.WaitForLine("READY"));

    m_Model = std::make_unique<NetworkModel>(&m_Handler);
    m_Model->_Connect(false);
    ASSERT_TRUE(m_Model->GetEngine().IsConnected());
    auto& networks = m_Model->GetPhysicalNetworks();

    // Both adapters heard the one device, so they lead to one physical network.
    ASSERT_TRUE(m_Loop.RunUntil(
        [&] {
            const auto groups = networks.GetPhysicalNetworks();
            return groups.size() == 1 && groups[0].names.size() == 2;
        },
        20000))
        << Received(0x3005) << LogLines("Network groups").joinIntoString("\n");
    const auto groups = networks.GetPhysicalNetworks();
    EXPECT_EQ(groups[0].names, juce::StringArray(adapterA, adapterB));
    EXPECT_EQ(groups[0].deviceCount, 1);
    // Named by the adapter that heard it first, whichever that was.
    EXPECT_TRUE(groups[0].signature == PhysicalNetworks::GetTextHash(adapterA)
                || groups[0].signature == PhysicalNetworks::GetTextHash(adapterB));
    auto device = m_Model->GetDevices().FindDevice(InstanceOf(idBoth));
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(networks.IsDeviceAccessible(*device));
    EXPECT_EQ(both.Stop(SIGTERM), 0);
}

TEST_F(TopologyNamespaceTest, TwoAdaptersOnOneSwitchHearTheSameDevice)
{
    // The model host's vtB moves onto segment 0 with an address of its subnet: two adapters on one switch.
    const auto hub = m_Net->GetHubNamespace();
    ASSERT_EQ(testsupport::RunCommand({ "ip", "-n", hub, "link", "set", "p0s1", "master", "br0" }), 0);
    ASSERT_TRUE(RunOnHost(0, { "addr", "flush", "dev", "vtB" }));
    ASSERT_TRUE(RunOnHost(0, { "addr", "add", "10.77.1.101/24", "dev", "vtB" }));
    // The device announces itself on segment 0 only.
    ASSERT_TRUE(RunOnHost(1, { "link", "set", "vtB", "down" }));
    const auto adapterA = juce::String("vtA Ethernet [Fixed IP, 10.77.1.1]");
    const auto adapterB = juce::String("vtB Ethernet [Fixed IP, 10.77.1.101]");
    ASSERT_EQ(HostInterfaces(), adapterA + "; " + adapterB);

    const std::string idOne = "d4d4d4d4d4d4d4d40123456789abcdef";
    nettest::DevSimProcess one(*m_Net, 1,
                               { "--name", "ST One", "--model", "79", "--system", "Show", "--instance-id", idOne });
    ASSERT_TRUE(one.WaitForLine("READY"));

    m_Model = std::make_unique<NetworkModel>(&m_Handler);
    m_Model->_Connect(false);
    ASSERT_TRUE(m_Model->GetEngine().IsConnected());
    auto& networks = m_Model->GetPhysicalNetworks();
    const bool grouped = m_Loop.RunUntil(
        [&] {
            const auto groups = networks.GetPhysicalNetworks();
            return groups.size() == 1 && groups[0].names.size() == 2;
        },
        20000);
    ASSERT_TRUE(grouped) << Received(0x3005) << LogLines("Network groups").joinIntoString("\n");
    const auto groups = networks.GetPhysicalNetworks();
    EXPECT_EQ(groups[0].names, juce::StringArray(adapterA, adapterB));
    EXPECT_EQ(groups[0].deviceCount, 1);
    EXPECT_EQ(one.Stop(SIGTERM), 0);
}
} // namespace
