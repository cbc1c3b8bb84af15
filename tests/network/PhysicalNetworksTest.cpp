// The grouping of adapters into physical networks, on a clock the test moves; the model exists so that the
// grouping's log lines are written.
#include "network/PhysicalNetworks.h"
#include "tests/network/NetworkModelFixture.h"

namespace
{
CNM::InstanceID Device(uint8_t n)
{
    CNM::InstanceID id;
    id.m_Bytes[0] = n;
    id.m_Bytes[15] = 0x5a;
    return id;
}

juce::String Hex64(juce::int64 value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%llx", static_cast<unsigned long long>(value));
    return text;
}

const juce::String adapterA = "vtA Ethernet [Fixed IP, 10.77.1.1]";
const juce::String adapterB = "vtB Ethernet [Fixed IP, 10.77.2.1]";
const juce::String adapterC = "vtC Ethernet [DHCP, 10.77.3.1]";

class PhysicalNetworksTest : public networktest::NetworkModelTest
{
protected:
    PhysicalNetworksTest()
    {
        m_Model = std::make_unique<NetworkModel>(&m_Handler);
        m_Networks = std::make_unique<PhysicalNetworks>([this] { return m_Now; });
    }

    ~PhysicalNetworksTest() override { m_Networks.reset(); }

    /** One pass of the grouping timer, its bus message delivered. */
    void Regroup()
    {
        m_Networks->sharedTimerCallback();
        Dispatch();
    }

    juce::StringArray GroupLines() { return LogLines("Network groups"); }

    juce::int64 m_Now = 1'700'000'000'000;
    std::unique_ptr<PhysicalNetworks> m_Networks;
};

TEST_F(PhysicalNetworksTest, AdaptersThatSeeTheSameDevicesFormOneNetworkNamedByItsFirstAdapter)
{
    // B is reported first; A sees the same three devices; C sees only one of them.
    for (uint8_t d : { 1, 2, 3 })
        m_Networks->OnDiscovery(Device(d), adapterB);
    for (uint8_t d : { 3, 1, 2 })
        m_Networks->OnDiscovery(Device(d), adapterA);
    m_Networks->OnDiscovery(Device(1), adapterC);
    EXPECT_TRUE(m_Networks->IsArmed());

    Regroup();
    const auto sigB = PhysicalNetworks::GetTextHash(adapterB);
    const auto sigC = PhysicalNetworks::GetTextHash(adapterC);
    const auto networks = m_Networks->GetPhysicalNetworks();
    ASSERT_EQ(networks.size(), 2u);
    EXPECT_EQ(networks[0].number, 1);
    EXPECT_EQ(networks[0].signature, sigB);
    EXPECT_EQ(networks[0].names, juce::StringArray(adapterA, adapterB));
    EXPECT_EQ(networks[0].deviceCount, 3);
    EXPECT_EQ(networks[1].number, 2);
    EXPECT_EQ(networks[1].signature, sigC);
    EXPECT_EQ(networks[1].names, juce::StringArray(adapterC));

    const juce::StringArray expected {
        "Engine;Network groups;Recalc groups",
        "Engine;Network groups;Topo Chg, #groups 0->2",
        "Engine;Network groups;[0] Sig " + Hex64(sigB) + " Devs 3 NICs " + adapterA + " & " + adapterB + " | [1] Sig "
            + Hex64(sigC) + " Devs 1 NICs " + adapterC,
    };
    EXPECT_EQ(GroupLines(), expected);
    EXPECT_EQ(m_Recorder->Count(0x4006), 1);

    EXPECT_EQ(m_Networks->GetPhysicalNetworkSignatureForDevice(Device(2)), sigB);
    EXPECT_EQ(m_Networks->GetPhysicalNetworkSignatureForDevice(Device(1)), sigB); // the first adapter that has it
    EXPECT_EQ(m_Networks->GetPhysicalNetworkSignatureForDevice(Device(9)), 0);
    const auto onC = m_Networks->GetDeviceInstancesForPhysicalNetworkSignature(sigC);
    ASSERT_EQ(onC.size(), 1);
    EXPECT_TRUE(onC[0] == Device(1));
    EXPECT_EQ(m_Networks->GetDeviceInstancesForPhysicalNetworkSignature(sigB).size(), 3);
    EXPECT_TRUE(m_Networks->GetDeviceInstancesForPhysicalNetworkSignature(12345).isEmpty());

    // Nothing changed: a pass neither regroups nor posts.
    m_Now += 1000;
    Regroup();
    EXPECT_EQ(GroupLines().size(), 3);
    EXPECT_EQ(m_Recorder->Count(0x4006), 1);

    // A device new to a known adapter only marks the topology; the groups stay until something falls silent.
    m_Networks->OnDiscovery(Device(4), adapterA);
    Regroup();
    EXPECT_EQ(GroupLines().size(), 3);
    EXPECT_EQ(m_Recorder->Count(0x4006), 2);
    EXPECT_EQ(m_Networks->GetPhysicalNetworks().size(), 2u);
}

TEST_F(PhysicalNetworksTest, SilentAdaptersAndDevicesAreDroppedAfterTenSeconds)
{
    const auto start = m_Now;
    m_Networks->OnDiscovery(Device(1), adapterA);
    m_Networks->OnDiscovery(Device(2), adapterA);
    m_Networks->OnDiscovery(Device(1), adapterB);
    m_Networks->OnDiscovery(Device(2), adapterB);
    Regroup();
    ASSERT_EQ(m_Networks->GetPhysicalNetworks().size(), 1u);
    const int linesBefore = GroupLines().size();
    const int postedBefore = m_Recorder->Count(0x4006);

    // Only device 1 keeps talking, and only through A.
    m_Now = start + 5000;
    m_Networks->OnDiscovery(Device(1), adapterA);

    // Heard 10000 ms ago: everything stays.
    m_Now = start + 10000;
    Regroup();
    EXPECT_EQ(GroupLines().size(), linesBefore);
    EXPECT_EQ(m_Recorder->Count(0x4006), postedBefore);

    // 10001 ms: B falls silent, and A lost device 2 (which the model does not know by name). The count stays
    // at one network, but the lost device marks the topology.
    m_Now = start + 10001;
    Regroup();
    auto lines = GroupLines();
    ASSERT_GE(lines.size(), linesBefore + 2);
    // Adapters in the order first reported.
    EXPECT_EQ(lines[linesBefore], "Engine;Network groups;" + adapterA + " lost device > ");
    EXPECT_EQ(lines[linesBefore + 1], "Engine;Network groups;" + adapterB + " no longer active");
    EXPECT_TRUE(lines.contains("Engine;Network groups;Topo Chg, #groups 1->1"));
    EXPECT_EQ(m_Recorder->Count(0x4006), postedBefore + 1);
    auto networks = m_Networks->GetPhysicalNetworks();
    ASSERT_EQ(networks.size(), 1u);
    EXPECT_EQ(networks[0].names, juce::StringArray(adapterA));
    EXPECT_EQ(networks[0].deviceCount, 1);
    // The network is named after A now, its founder.
    EXPECT_EQ(networks[0].signature, PhysicalNetworks::GetTextHash(adapterA));

    // A removed adapter alone marks the topology only when the count changes.
    m_Networks->OnDiscovery(Device(1), adapterC);
    Regroup();
    ASSERT_EQ(m_Networks->GetPhysicalNetworks().size(), 1u); // A and C see the same device
    const int posted = m_Recorder->Count(0x4006);
    m_Now += 10001 - 1;
    m_Networks->OnDiscovery(Device(1), adapterA);
    m_Now += 1;
    Regroup(); // C is silent: removed, still one network
    EXPECT_EQ(m_Networks->GetPhysicalNetworks().size(), 1u);
    EXPECT_EQ(m_Recorder->Count(0x4006), posted);
    EXPECT_EQ(GroupLines()[GroupLines().size() - 1], "Engine;Network groups;Topo Chg, #groups 1->1");

    // Without any network, every pass regroups.
    m_Now += 20000;
    Regroup();
    EXPECT_TRUE(m_Networks->GetPhysicalNetworks().empty());
    const int count = GroupLines().size();
    Regroup();
    lines = GroupLines();
    ASSERT_EQ(lines.size(), count + 2);
    EXPECT_EQ(lines[count], "Engine;Network groups;Recalc groups");
    EXPECT_EQ(lines[count + 1], "Engine;Network groups;Topo Chg, #groups 0->0");
}

TEST_F(PhysicalNetworksTest, TheActiveNetworkIsStoredAndLoggedOnlyWhenItChanges)
{
    m_Networks->OnDiscovery(Device(1), adapterB);
    m_Networks->OnDiscovery(Device(1), adapterA);
    Regroup();
    const auto sig = PhysicalNetworks::GetTextHash(adapterB);

    m_Networks->SetActivePhysicalNetworkSignature(sig);
    m_Networks->SetActivePhysicalNetworkSignature(sig);
    EXPECT_EQ(m_Networks->GetActivePhysicalNetworkSignature(), sig);
    m_Networks->SetActivePhysicalNetworkSignature(77);
    EXPECT_EQ(m_Networks->GetActivePhysicalNetworkSignature(), 77);
    const juce::StringArray expected { "Engine;Set active network group;" + adapterA + " & " + adapterB,
                                       "Engine;Set active network group;" };
    EXPECT_EQ(LogLines("Set active network group"), expected);
}

TEST_F(PhysicalNetworksTest, DisablingForgetsTheAdaptersAndTheNextNewAdapterStartsAgain)
{
    m_Networks->OnDiscovery(Device(1), adapterA);
    Regroup();
    m_Networks->SetActivePhysicalNetworkSignature(PhysicalNetworks::GetTextHash(adapterA));
    ASSERT_TRUE(m_Networks->IsArmed());

    m_Networks->Enable(false);
    EXPECT_FALSE(m_Networks->IsArmed());
    EXPECT_TRUE(m_Networks->GetPhysicalNetworks().empty());
    EXPECT_EQ(m_Networks->GetPhysicalNetworkSignatureForDevice(Device(1)), 0);
    EXPECT_EQ(m_Networks->GetActivePhysicalNetworkSignature(), PhysicalNetworks::GetTextHash(adapterA));

    m_Networks->Enable(true);
    EXPECT_FALSE(m_Networks->IsArmed());
    m_Networks->OnDiscovery(Device(1), adapterA);
    EXPECT_TRUE(m_Networks->IsArmed());
    EXPECT_LE(m_Networks->GetPeriod(), PhysicalNetworks::FirstGroupingDelayMs);
}

TEST_F(PhysicalNetworksTest, TheSignatureIsATextHashThatWraps)
{
    EXPECT_EQ(PhysicalNetworks::GetTextHash(""), 0);
    EXPECT_EQ(PhysicalNetworks::GetTextHash("ab"), 97 * 101 + 98);
    // Code points, not bytes.
    EXPECT_EQ(PhysicalNetworks::GetTextHash(juce::String(juce::CharPointer_UTF8("\xc3\xa9"))), 0xe9);
    juce::uint64 h = 0;
    for (char c : adapterA.toStdString())
        h = h * 101u + (unsigned char) c;
    EXPECT_EQ(PhysicalNetworks::GetTextHash(adapterA), (juce::int64) h);
}

TEST_F(PhysicalNetworksTest, ADeviceIsAccessibleInTheSubnetOfAnAdapterThatHeardIt)
{
    struct Case
    {
        const char* what;
        std::vector<juce::String> address; // the fields of the device's address
        CNM::IPAddress itf, mask;
        bool inSubnet;
    };
    const CNM::IPAddress itf(10, 77, 1, 1), mask24(255, 255, 255, 0), none;
    const Case cases[] = {
        { "inside", { "10", "77", "1", "9" }, itf, mask24, true },
        { "another subnet", { "10", "77", "2", "9" }, itf, mask24, false },
        { "no address on a real interface", { "0", "0", "0", "0" }, itf, mask24, false },
        { "no address, interface gone", { "0", "0", "0", "0" }, none, none, true },
        { "any address, interface gone", { "192", "168", "0", "4" }, none, none, true },
        { "malformed: three fields", { "10", "77", "1" }, none, none, false },
        { "malformed: an octet above 255", { "10", "77", "1", "300" }, itf, mask24, false },
        { "malformed: not a number", { "10", "x", "1", "9" }, none, none, false },
        { "a mask with a hole", { "10", "77", "1", "9" }, itf, CNM::IPAddress(255, 0, 255, 0), false },
    };
    for (auto& c : cases)
    {
        KIP address;
        for (auto& f : c.address)
            address.fields.add(f);
        EXPECT_EQ(PhysicalNetworks::IsAddressInSubnet(address, c.itf, c.mask), c.inSubnet) << c.what;
    }

    // Through the adapters: one that is not among the host's interfaces tests as network 0.0.0.0.
    KIP address;
    address.SetFromString("10.77.1.9");
    EXPECT_FALSE(m_Networks->IsDeviceAccessible(Device(1), address)); // heard through no adapter
    m_Networks->OnDiscovery(Device(1), "gone0 Ethernet [Fixed IP, 10.99.0.1]");
    EXPECT_TRUE(m_Networks->IsDeviceAccessible(Device(1), address));
    EXPECT_FALSE(m_Networks->IsDeviceAccessible(Device(2), address));
    KIP malformed;
    malformed.SetFromString("10.77.1.9");
    malformed.fields.set(3, "9x");
    EXPECT_FALSE(m_Networks->IsDeviceAccessible(Device(1), malformed));
}
} // namespace

namespace
{
TEST_F(PhysicalNetworksTest, AGroupingRegroupedByHandPostsNothingAndReportsEachChangeOnce)
{
    m_Networks->OnDiscovery(Device(1), adapterA);
    m_Networks->OnDiscovery(Device(1), adapterB);
    m_Networks->stop();
    EXPECT_TRUE(m_Networks->Regroup());
    Dispatch();
    ASSERT_EQ(m_Networks->GetPhysicalNetworks().size(), 1u);
    EXPECT_EQ(m_Networks->GetPhysicalNetworks()[0].names, juce::StringArray(adapterA, adapterB));
    EXPECT_FALSE(m_Networks->IsArmed());
    EXPECT_FALSE(m_Networks->Regroup()) << "the change was reported once";

    // A device new to an adapter is a change of its own.
    m_Networks->OnDiscovery(Device(2), adapterB);
    EXPECT_TRUE(m_Networks->Regroup());
    EXPECT_FALSE(m_Networks->Regroup());
    Dispatch();
    EXPECT_EQ(m_Recorder->Count(0x4006), 0) << "the model's topology message is never posted";
}
} // namespace
