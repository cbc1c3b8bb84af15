#include "network/NetworkModelDeviceShellOutput.h"
#include "tests/network/OnlineDeviceFixture.h"

namespace
{
/** Records each listener call with the text and the time it came. */
struct ShellListener : NetworkModelDeviceShellOutput::Listener
{
    void onDeviceShellOutputChange(NetworkModelDevice* device) override
    {
        calls.push_back({ device, device->GetShellOutput().GetText(), juce::Time::currentTimeMillis() });
    }

    struct Call
    {
        NetworkModelDevice* device;
        juce::String text;
        juce::int64 timeMs;
    };
    std::vector<Call> calls;
};

class DeviceShellOutputTest : public networktest::OnlineDeviceTest
{
protected:
    int HostCount() const override { return 5; }

    /** Starts one fetch and returns the time the timer fired (about 100 ms after the start). */
    juce::int64 Fetch(NetworkModelDevice& device)
    {
        device.GetShellOutput().AddListener(&m_Listener);
        device.GetShellOutput().startTimer(100);
        return juce::Time::currentTimeMillis() + 100;
    }

    ShellListener m_Listener;
};

TEST_F(DeviceShellOutputTest, FetchesTheLogOnceWithTheCommandsInOrderAndClearsIt)
{
    auto& sim = StartDevice(1, "Beltpack 1");
    Connect();
    auto device = MeetReady("Beltpack 1");
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->GetRemoteServerIP().ToString(), juce::String(m_Net->GetAddress(1)));

    for (auto* command : { "ps", "sys time" })
        device->SendGeneralPurposeString(0x8000200, command, false);
    ASSERT_TRUE(sim.WaitForLine("SHELL sys time"));

    const auto fired = Fetch(*device);
    ASSERT_TRUE(m_Loop.RunUntil([&] { return ! m_Listener.calls.empty(); }, 5000));
    m_Loop.RunFor(1200);
    ASSERT_EQ(m_Listener.calls.size(), 1u) << "one listener call per start";
    const auto& call = m_Listener.calls[0];
    EXPECT_EQ(call.device, device.get());
    EXPECT_GE(call.timeMs - fired, 490);
    EXPECT_TRUE(call.text.contains("ps\nPID NAME\n1 init\n2 audio\ndev://shell/>\nsys time\nuptime 12:34:56\n"))
        << call.text;

    // Clearing reaches the device: the next fetch finds an empty log.
    device->GetShellOutput().ClearLog();
    EXPECT_EQ(device->GetShellOutput().GetText(), "");
    m_Loop.RunFor(300);
    Fetch(*device);
    ASSERT_TRUE(m_Loop.RunUntil([&] { return m_Listener.calls.size() == 2; }, 5000));
    EXPECT_EQ(m_Listener.calls[1].text, "");
}

TEST_F(DeviceShellOutputTest, ADeviceNotYetReadyGetsNoFetchNorCall)
{
    StartDevice(1, "Beltpack 1");
    Connect();
    auto device = Meet("Beltpack 1");
    ASSERT_NE(device, nullptr);
    ASSERT_FALSE(device->IsReadyToCommunicate()) << "heard less than 2000 ms ago";
    Fetch(*device);
    m_Loop.RunFor(1200);
    EXPECT_TRUE(m_Listener.calls.empty());
    EXPECT_EQ(device->GetShellOutput().GetText(), "");
}

TEST_F(DeviceShellOutputTest, RefusedStalledAndOversizedLogsEndBounded)
{
    StartDevice(1, "Refusing", { "--shell-http", "0" });
    // The stalling device holds its answer far longer than any wait here, so a call can only come from the
    // fetch giving up by itself, however slowly the machine runs.
    StartDevice(2, "Stalling", { "--shell-stall-ms", "600000" });
    StartDevice(3, "Chatty", { "--shell-padding", "3000000" });
    Connect();
    struct Case
    {
        const char* name;
        bool empty;
    };
    const Case cases[] = { { "Refusing", true }, { "Stalling", true }, { "Chatty", false } };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto device = MeetReady(c.name);
        ASSERT_NE(device, nullptr);
        m_Listener.calls.clear();
        Fetch(*device);
        // Only a bound against hanging: the stalling device would answer ten minutes later.
        ASSERT_TRUE(m_Loop.RunUntil([&] { return ! m_Listener.calls.empty(); }, 120000));
        const auto& text = m_Listener.calls[0].text;
        EXPECT_EQ(text.isEmpty(), c.empty);
        EXPECT_LE(text.getNumBytesAsUTF8(), (size_t) NetworkModelDeviceShellOutput::MaxLogBytes);
    }
}

TEST_F(DeviceShellOutputTest, CleanupDuringAFetchSilencesTheOldListener)
{
    StartDevice(1, "Stalling", { "--shell-stall-ms", "600000" });
    Connect();
    auto device = MeetReady("Stalling");
    ASSERT_NE(device, nullptr);
    Fetch(*device);
    m_Loop.RunFor(900); // the fetch is under way
    const auto before = juce::Time::getMillisecondCounter();
    device->GetShellOutput().Cleanup(&m_Listener);
    // A cleanup that waited for the request would wait out the device's ten-minute stall.
    EXPECT_LT(juce::Time::getMillisecondCounter() - before, 60000u) << "the request is cancelled, not waited for";
    EXPECT_FALSE(device->GetShellOutput().HasListener(&m_Listener));
    m_Loop.RunFor(2000);
    EXPECT_TRUE(m_Listener.calls.empty());
}

TEST_F(DeviceShellOutputTest, TwoUsersOfOneDeviceEachGetEveryFetchAndOneLeavingStopsNothing)
{
    auto& sim = StartDevice(1, "Beltpack 1");
    Connect();
    auto device = MeetReady("Beltpack 1");
    ASSERT_NE(device, nullptr);
    device->SendGeneralPurposeString(0x8000200, "ps", false);
    ASSERT_TRUE(sim.WaitForLine("SHELL ps"));

    // The second user restarts the read the first one started: both hear of the one fetch.
    ShellListener second;
    Fetch(*device);
    device->GetShellOutput().AddListener(&second);
    device->GetShellOutput().AddListener(&second);
    device->GetShellOutput().startTimer(100);
    ASSERT_TRUE(m_Loop.RunUntil([&] { return ! m_Listener.calls.empty() && ! second.calls.empty(); }, 5000));
    m_Loop.RunFor(1200);
    EXPECT_EQ(m_Listener.calls.size(), 1u);
    EXPECT_EQ(second.calls.size(), 1u) << "added twice, told once";
    EXPECT_TRUE(second.calls[0].text.contains("PID NAME"));

    // The first user leaves during the second one's fetch: the fetch goes on and reaches the second only.
    device->GetShellOutput().startTimer(100);
    m_Loop.RunFor(300);
    device->GetShellOutput().Cleanup(&m_Listener);
    ASSERT_TRUE(m_Loop.RunUntil([&] { return second.calls.size() == 2; }, 5000));
    EXPECT_EQ(m_Listener.calls.size(), 1u);
    EXPECT_TRUE(second.calls[1].text.contains("PID NAME"));
    device->GetShellOutput().Cleanup(&second);
    EXPECT_EQ(device->GetShellOutput().GetNumListeners(), 0);
}
} // namespace
