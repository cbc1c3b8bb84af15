// The ping task and the echo socket under it, between two test hosts (root only, skipped otherwise).

#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <memory>
#include <thread>

#include "network/NetworkModelPingTask.h"
#include "platform/IcmpEcho.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/NetNamespace.h"

namespace
{
using testsupport::TestNetwork;

class PingTest : public testsupport::MessageLoopTest, public juce::ChangeListener
{
protected:
    void SetUp() override
    {
        std::string reason;
        if (! TestNetwork::CanCreate(reason))
            GTEST_SKIP() << reason;
        m_Net = std::make_unique<TestNetwork>(3);
        ASSERT_TRUE(m_Net->IsReady()) << m_Net->GetError();
        m_Enter = std::make_unique<TestNetwork::ScopedEnter>(*m_Net, 0);
        ASSERT_TRUE(m_Enter->IsOK());
    }

    void TearDown() override
    {
        m_Task.reset();
        m_Enter.reset();
        m_Net.reset();
    }

    /** Lets the pinging host's group open ICMP datagram sockets, or not (the system's default). */
    bool AllowDatagramPing(bool allow)
    {
        auto words = m_Net->ExecPrefix(0);
        words.insert(words.end(),
                     { "sysctl", "-q", "-w", std::string("net.ipv4.ping_group_range=") + (allow ? "0 0" : "1 0") });
        return testsupport::RunCommand(words) == 0;
    }

    static uint32_t Address(const std::string& dotted)
    {
        uint32_t a = 0;
        EXPECT_TRUE(platform::IcmpEchoSocket::Resolve(dotted, a));
        return a;
    }

    void changeListenerCallback(juce::ChangeBroadcaster*) override { ++m_Changes; }

    int ResultOf(const juce::String& host) const
    {
        for (auto& h : m_Task->GetHosts())
            if (h.host == host)
                return h.result;
        return -1;
    }

    std::unique_ptr<TestNetwork> m_Net;
    std::unique_ptr<TestNetwork::ScopedEnter> m_Enter;
    std::unique_ptr<NetworkModelPingTask> m_Task;
    int m_Changes = 0;
};

TEST(IcmpEchoChecksum, IsTheInternetChecksum)
{
    // The worked example of the checksum's definition, and an odd length padded with a zero byte.
    const uint8_t words[] = { 0x00, 0x01, 0xf2, 0x03, 0xf4, 0xf5, 0xf6, 0xf7 };
    EXPECT_EQ(platform::IcmpEchoSocket::Checksum(words, 8), (uint16_t) ~0xddf2);
    const uint8_t odd[] = { 0x01, 0x02, 0x03 };
    EXPECT_EQ(platform::IcmpEchoSocket::Checksum(odd, 3), (uint16_t) ~0x0402);
}

TEST_F(PingTest, BothSocketKindsCountOnlyTheReplyOfThatHostToThatRequest)
{
    const auto peer = Address(m_Net->GetAddress(1));
    const auto other = Address(m_Net->GetAddress(2));
    for (const bool datagram : { true, false })
    {
        SCOPED_TRACE(datagram ? "datagram" : "raw");
        ASSERT_TRUE(AllowDatagramPing(datagram));
        platform::IcmpEchoSocket socket(datagram);
        ASSERT_TRUE(socket.IsOpen()) << socket.GetError();

        ASSERT_TRUE(socket.SendRequest(peer, 7));
        EXPECT_EQ(socket.WaitForReply(peer, 7, 2000), platform::IcmpEchoSocket::kReplied);

        // The reply to sequence 8 is not the answer to 9, nor is a reply from another host.
        ASSERT_TRUE(socket.SendRequest(peer, 8));
        EXPECT_EQ(socket.WaitForReply(peer, 9, 300), platform::IcmpEchoSocket::kTimedOut);
        ASSERT_TRUE(socket.SendRequest(other, 10));
        EXPECT_EQ(socket.WaitForReply(peer, 10, 300), platform::IcmpEchoSocket::kTimedOut);
    }
}

TEST_F(PingTest, ChoosesTheDatagramSocketWhenAllowedElseRaw)
{
    ASSERT_TRUE(AllowDatagramPing(true));
    EXPECT_TRUE(platform::IcmpEchoSocket().IsDatagram());
    ASSERT_TRUE(AllowDatagramPing(false));
    platform::IcmpEchoSocket raw;
    ASSERT_TRUE(raw.IsOpen()) << raw.GetError();
    EXPECT_FALSE(raw.IsDatagram());
}

TEST_F(PingTest, AHostThatAnswersAndAnAbsentAddress)
{
    m_Task = std::make_unique<NetworkModelPingTask>();
    m_Task->addChangeListener(this);
    const juce::String present(m_Net->GetAddress(1));
    const juce::String absent("10.77.1.200"); // inside the test segment, nobody there

    m_Task->Ping(absent);
    m_Task->Ping(present);
    m_Task->Ping(absent); // queued twice before the thread reached it: pinged once
    ASSERT_TRUE(m_Loop.RunUntil([&] { return ResultOf(present) == NetworkModelPingTask::Result_Answered; }, 15000));
    EXPECT_EQ(ResultOf(absent), NetworkModelPingTask::Result_NoAnswer);
    m_Loop.RunFor(200);
    EXPECT_EQ(m_Changes, 2);
    EXPECT_TRUE(m_Task->GetError().isEmpty());

    // Asked again, the host keeps its entry and is pinged again.
    m_Task->Ping(present);
    ASSERT_TRUE(m_Loop.RunUntil([&] { return m_Changes == 3; }, 15000));
    EXPECT_EQ(m_Task->GetHosts().size(), 2u);
    EXPECT_EQ(ResultOf(present), NetworkModelPingTask::Result_Answered);
    m_Task->removeChangeListener(this);
}

/** Drops CAP_NET_RAW from the calling thread (and the threads it starts); capabilities are per thread. */
bool DropRawSocketCapability()
{
    __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
    __user_cap_data_struct data[2] {};
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    data[CAP_NET_RAW / 32].effective &= ~(1u << (CAP_NET_RAW % 32));
    data[CAP_NET_RAW / 32].permitted &= ~(1u << (CAP_NET_RAW % 32));
    return syscall(SYS_capset, &header, data) == 0;
}

TEST_F(PingTest, WithoutAnyIcmpSocketAHostIsReportedAsNotPingableNotAsSilent)
{
    ASSERT_TRUE(AllowDatagramPing(false));
    const juce::String present(m_Net->GetAddress(1));
    int result = -1;
    juce::String error;
    std::thread unprivileged([&] {
        TestNetwork::ScopedEnter enter(*m_Net, 0);
        if (! enter.IsOK() || ! DropRawSocketCapability())
            return;
        NetworkModelPingTask task; // its thread starts from here, without the capability
        task.Ping(present);
        for (int i = 0; i < 500 && result <= NetworkModelPingTask::Result_Pinging; ++i)
        {
            juce::Thread::sleep(10);
            result = task.GetHosts()[0].result;
        }
        error = task.GetError();
    });
    unprivileged.join();
    EXPECT_EQ(result, NetworkModelPingTask::Result_CannotPing);
    EXPECT_TRUE(error.startsWith("no ICMP socket")) << error;
}
} // namespace
