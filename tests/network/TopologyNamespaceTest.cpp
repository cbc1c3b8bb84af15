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

    std::unique_ptr<TestNetwork> m_Net;
    std::unique_ptr<TestNetwork::ScopedEnter> m_Enter;
};

TEST_F(TopologyNamespaceTest, AnAddressAddedToAnAdapterIsPostedOnceATickAfterItWasSeen)
{
    m_Model = std::make_unique<NetworkModel>(&m_Handler);
    const auto before = HostInterfaces();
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

    // The log tells the interfaces as they were before the change.
    const auto lines = LogLines("Network interfaces");
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], "Engine;Network interfaces;" + before);
    EXPECT_EQ(lines[1], "Engine;Network interfaces;" + before);

    // One change, one message.
    m_Loop.RunFor(5000);
    EXPECT_EQ(m_Recorder->Count(0x5000), 1);

    // Taking the address away again is the next change.
    ASSERT_TRUE(RunOnHost(0, { "addr", "del", "10.77.1.50/24", "dev", "vtA" }));
    ASSERT_TRUE(m_Loop.RunUntil([&] { return m_Recorder->Count(0x5000) == 2; }, 12000));
    EXPECT_EQ(LogLines("Network interfaces").size(), 3);
    EXPECT_EQ(LogLines("Network interfaces")[2], "Engine;Network interfaces;" + after);
}
} // namespace
