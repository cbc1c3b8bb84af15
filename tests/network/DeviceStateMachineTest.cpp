/*
 * Drives NetworkModelDeviceStateMachine without a network or real waiting: status words go in by
 * direct call, and the effects come out through hooks that write to the fixture's lists and
 * counters. The upload-request timer is replaced by a due time on a hand-moved clock, which
 * RunClockTo advances while firing the callback. Status change messages still travel through the
 * real message queue, so tests that check them must run the message loop. The clock starts shortly
 * before the 32-bit counter wraps, and times are therefore compared as unsigned offsets from the
 * start.
 */
#include <gtest/gtest.h>

#include "foundation/MessageHandler.h"
#include "foundation/MessageQueue.h"
#include "foundation/SharedTimerManager.h"
#include "network/NetworkModelDeviceStateMachine.h"
#include "network/NetworkModelMessageTypes.h"
#include "tests/support/MessageLoop.h"

namespace
{
/** A state machine whose upload-request timer runs on the test's clock. */
class ClockedStateMachine : public NetworkModelDeviceStateMachine
{
public:
    // The base class gets a function that reads the caller's variable by reference, so moving the
    // test clock is visible to it at once. The variable must outlive this object.
    ClockedStateMachine(NetworkModelDevice& device, Hooks hooks, const juce::uint32& now)
        : NetworkModelDeviceStateMachine(device, std::move(hooks), [&now] { return now; }), m_Now(now)
    {
    }

    juce::uint32 due = 0; // 0: not armed

protected:
    // Only records the due time, replacing an earlier one; nothing fires until RunClockTo gets
    // there. The sum may wrap past zero like the counter itself.
    void _ArmTimer(int ms) override { due = m_Now + juce::uint32(ms); }

private:
    const juce::uint32& m_Now;
};

// Collects the status names in order of delivery. The static cast relies on the constructor
// subscribing to this one message type only.
class StatusRecorder : public MessageHandler
{
public:
    StatusRecorder() : MessageHandler({ NetworkModelMessageTypes::OnTarvikStatusChange }) {}
    void OnMessage(MessageBaseClass* message) override
    {
        names.add(static_cast<NetworkModelMessages_OnTarvikStatusChange*>(message)->m_StatusName);
    }
    juce::StringArray names;
};

class DeviceStateMachineTest : public testsupport::MessageLoopTest
{
protected:
    DeviceStateMachineTest()
    {
        NetworkModelDeviceStateMachine::Hooks hooks;
        // The hooks capture the fixture, and the lists they fill are declared after the machine.
        // That is fine here because the constructor body runs once all members exist.
        hooks.writeDevlog = [this](const juce::String& line) { log.add(line); };
        hooks.queryOnConfigChange = [this] { ++configQueries; };
        hooks.queryOnStatusChange = [this](juce::uint32 last, juce::uint32 now) {
            statusQueries.add(juce::String(last) + ">" + juce::String(now));
        };
        hooks.sendFileUploadRequest = [this](juce::uint32 purpose, juce::int32 id) {
            EXPECT_EQ(purpose, 0x101u);
            EXPECT_EQ(id, 7);
            // Stored as an offset from the start, which stays right across the wrap: 5020 ms after
            // the start the clock reads 924, and 924 - 0xFFFFF000 is 5020 in unsigned arithmetic.
            requests.push_back(now - start);
            return true;
        };
        machine = std::make_unique<ClockedStateMachine>(*device, hooks, now);
    }

    ~DeviceStateMachineTest() override
    {
        // The machine goes first, while the members its hooks write to are still alive; member
        // destruction alone would remove those lists before it.
        machine.reset();
        m_Loop.RunFor(10); // let pending messages release the device
    }

    /** Runs the test clock forward to `until` (ms after start), firing the timer when it is due. */
    void RunClockTo(juce::uint32 until)
    {
        // Comparing offsets instead of raw times keeps the order right after the wrap. The
        // callback may arm the timer again, so the loop repeats until the next due time lies
        // beyond the limit.
        while (machine->due != 0 && machine->due - start <= until)
        {
            // The clock stops at the due time itself, so the callback sees the moment it was meant
            // for. With a timer due at 5020 and a limit of 7000, it runs at 5020 and the clock
            // ends at 7000.
            now = machine->due;
            // Cleared before the callback, because clearing it afterwards would wipe out a timer
            // the callback has just armed.
            machine->due = 0;
            machine->sharedTimerCallback();
        }
        now = start + until;
    }

    // Members are built in this order and destroyed in reverse, so the timers and the queue exist
    // before the recorder, device and machine and outlast them.
    SharedTimerManager timers;
    MessageQueue bus;
    StatusRecorder recorder;
    NetworkModelDevice::Ptr device { new NetworkModelDevice(nullptr) };
    // This is 4096 ms before the wrap, so the request expected at 5020 ms already falls behind it.
    juce::uint32 start = 0xFFFFF000u; // close to the counter's wrap
    juce::uint32 now = start;
    std::unique_ptr<ClockedStateMachine> machine;
    juce::StringArray log, statusQueries;
    int configQueries = 0;
    std::vector<juce::uint32> requests;
};

TEST_F(DeviceStateMachineTest, StatusNames)
{
    const char* names[] = { "KS_Idle",
                            "KS_UploadingFirmware",
                            "KS_FirmwareUploadRejected",
                            "KS_FirmwareUploadFailed",
                            "KS_FirmwareFlashing",
                            "KS_FirmwareFlashingFailed",
                            "KS_FirmwareFlashingSucceeded",
                            "KS_ResetFactorySettings",
                            "KS_UploadingSystemFile",
                            "KS_SystemFileUploadFailed",
                            "KS_SystemFileUploadSucceeded",
                            "KS_ResetPending",
                            "KS_Resetting" };
    // The array position must equal the numeric status value, so this also pins the order of the
    // enum. Values outside 0 to 12 give an empty string, not a null pointer.
    for (int i = 0; i < 13; ++i)
        EXPECT_STREQ(NetworkModelDeviceStateMachine::GetStatusName(i), names[i]);
    EXPECT_STREQ(NetworkModelDeviceStateMachine::GetStatusName(13), "");
    EXPECT_STREQ(NetworkModelDeviceStateMachine::GetStatusName(-1), "");
}

TEST_F(DeviceStateMachineTest, StatusWordTable)
{
    // One row feeds one word to a machine in a given status. The upper 16 bits of the word are the
    // device state, and the lower 16 carry progress or flags: 0x01008000 is state 0x0100 at 0x8000
    // / 65535, about half.
    struct Case
    {
        TarvikStatus before;
        juce::uint32 word;
        TarvikStatus after;
        float progress;
        const char* logLine; // nullptr: none
        int configQueries;
    };
    // The same state can act differently by status: 0x0101 rejects a running firmware upload but
    // leaves an idle machine idle. The last row has a state without a log line, and it is still
    // remembered as the last device state.
    const Case cases[] = {
        { KS_Idle, 0x00010000, KS_Idle, 0.0f, "OnRemoteAppStatusChange Not configured", 1 },
        { KS_FirmwareFlashingSucceeded, 0x00020003, KS_Idle, 0.0f, "OnRemoteAppStatusChange running", 0 },
        { KS_Idle, 0x01008000, KS_UploadingFirmware, 0x8000 / 65535.0f, "OnRemoteAppStatusChange Downloading firmware",
          0 },
        { KS_UploadingFirmware, 0x01010000, KS_FirmwareUploadRejected, 0.0f,
          "OnRemoteAppStatusChange Firmware rejected", 0 },
        { KS_Idle, 0x01010000, KS_Idle, 0.0f, "OnRemoteAppStatusChange Firmware rejected", 0 },
        { KS_UploadingFirmware, 0x01020000, KS_FirmwareUploadFailed, 0.0f,
          "OnRemoteAppStatusChange Firmware download failed", 0 },
        { KS_UploadingFirmware, 0x0103FFFF, KS_FirmwareFlashing, 1.0f, "OnRemoteAppStatusChange Flashing firmware", 0 },
        { KS_UploadingFirmware, 0x01040000, KS_FirmwareFlashingFailed, 0.0f,
          "OnRemoteAppStatusChange Firmware flash failed", 0 },
        { KS_FirmwareFlashing, 0x01040000, KS_FirmwareFlashingFailed, 0.0f,
          "OnRemoteAppStatusChange Firmware flash failed", 0 },
        { KS_FirmwareFlashing, 0x01050000, KS_FirmwareFlashingSucceeded, 0.0f,
          "OnRemoteAppStatusChange Firmware flash succeeded", 0 },
        // The device skipped the flashing report: logged, status unchanged.
        { KS_UploadingFirmware, 0x01050000, KS_UploadingFirmware, 0.0f,
          "OnRemoteAppStatusChange Firmware flash succeeded", 0 },
        { KS_Idle, 0x02000001, KS_UploadingSystemFile, 1 / 65535.0f, "OnRemoteAppStatusChange Downloading system", 0 },
        { KS_UploadingSystemFile, 0x02010000, KS_SystemFileUploadFailed, 0.0f,
          "OnRemoteAppStatusChange System download failed", 0 },
        { KS_UploadingSystemFile, 0x02020000, KS_SystemFileUploadSucceeded, 0.0f,
          "OnRemoteAppStatusChange System download succeeded", 1 },
        // A file this tool did not offer: status unchanged, the configuration is queried all the same.
        { KS_Idle, 0x02020000, KS_Idle, 0.0f, "OnRemoteAppStatusChange System download succeeded", 1 },
        { KS_ResetPending, 0x00020000, KS_ResetPending, 0.0f, "OnRemoteAppStatusChange running", 0 },
        { KS_UploadingFirmware, 0x03000000, KS_UploadingFirmware, 0.0f, nullptr, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String::toHexString(int(c.word)).toStdString());
        NetworkModelDeviceStateMachine::Hooks hooks;
        hooks.writeDevlog = [this](const juce::String& line) { log.add(line); };
        hooks.queryOnConfigChange = [this] { ++configQueries; };
        // A fresh machine for the row keeps the status and last device state of the previous row
        // from leaking in. Only the log and configuration hooks are set, so the rows with state
        // 0x0002 run without a status query hook.
        machine = std::make_unique<ClockedStateMachine>(*device, hooks, now);
        machine->SetTarvikStatus(c.before, 0.0f);
        // Entering the starting status may write its own log line and is not part of what the row
        // checks, hence the clearing after it.
        log.clear();
        configQueries = 0;

        machine->OnRemoteAppStatusChange(c.word);
        EXPECT_EQ(machine->GetTarvikStatus(), c.after);
        // Progress is compared only when the status changes; a row whose status stays put says
        // nothing about it.
        if (c.after != c.before)
            EXPECT_FLOAT_EQ(machine->GetProgress(), c.progress);
        EXPECT_EQ(machine->GetLastDeviceState(), juce::uint16(c.word >> 16));
        // Only the first line is examined, since a status change adds a SetTarvikStatus line after
        // it.
        const bool logged = log.size() > 0 && log[0].startsWith("OnRemoteAppStatusChange");
        EXPECT_EQ(logged, c.logLine != nullptr);
        if (c.logLine != nullptr && logged)
            EXPECT_EQ(log[0], c.logLine);
        EXPECT_EQ(configQueries, c.configQueries);
    }
}

TEST_F(DeviceStateMachineTest, ProgressStateLogsOnceAndPostsOnce)
{
    for (juce::uint32 low : { 0x0000u, 0x8000u, 0xFFFFu })
    {
        // Repeated words of one state still move the progress, here 0, about 0.5 and 1, but only
        // the first of them changes the status and writes to the log.
        machine->OnRemoteAppStatusChange(0x01000000u | low);
        EXPECT_NEAR(machine->GetProgress(), low / 65535.0f, 1e-6);
    }
    EXPECT_EQ(machine->GetTarvikStatus(), KS_UploadingFirmware);
    EXPECT_EQ(log.joinIntoString("|"),
              "OnRemoteAppStatusChange Downloading firmware|SetTarvikStatus KS_UploadingFirmware");
    m_Loop.RunUntil([&] { return recorder.names.size() > 0; }, 2000);
    // The extra 20 ms after the first message give a wrongly posted second one the chance to
    // arrive and be seen.
    m_Loop.RunFor(20);
    EXPECT_EQ(recorder.names.joinIntoString(","), "KS_UploadingFirmware");
}

TEST_F(DeviceStateMachineTest, RunningPassesTheChangeFlags)
{
    machine->OnRemoteAppStatusChange(0x00020011);
    machine->OnRemoteAppStatusChange(0x00020030);
    // The hook receives the previous and the new lower half, printed in decimal: 0x11 is 17 and
    // 0x30 is 48. Before the first word the previous value is 0.
    EXPECT_EQ(statusQueries.joinIntoString(","), "0>17,17>48");
}

TEST_F(DeviceStateMachineTest, ResetPendingIsLeftOnlyThroughResetting)
{
    machine->SetTarvikStatus(KS_ResetPending, 0.0f);
    machine->SetTarvikStatus(KS_Idle, 0.5f);
    machine->SetTarvikStatus(KS_UploadingSystemFile, 0.5f);
    EXPECT_EQ(machine->GetTarvikStatus(), KS_ResetPending);
    // A refused change must leave the progress alone too, so the 0.5 passed with both attempts may
    // not show up.
    EXPECT_FLOAT_EQ(machine->GetProgress(), 0.0f);
    machine->SetTarvikStatus(KS_Resetting, 0.0f);
    machine->SetTarvikStatus(KS_Idle, 0.0f);
    EXPECT_EQ(machine->GetTarvikStatus(), KS_Idle);
}

TEST_F(DeviceStateMachineTest, TwoChangesBeforeDeliveryPostOneMessage)
{
    machine->SetTarvikStatus(KS_UploadingFirmware, 0.0f);
    machine->SetTarvikStatus(KS_FirmwareFlashing, 0.0f);
    m_Loop.RunUntil([&] { return recorder.names.size() > 0; }, 2000);
    m_Loop.RunFor(20);
    // The message carries the name from the time it was posted, so the recorder sees the first
    // status although the machine has already moved on to KS_FirmwareFlashing.
    EXPECT_EQ(recorder.names.joinIntoString(","), "KS_UploadingFirmware");
}

TEST_F(DeviceStateMachineTest, UploadRequestsUntilTheDeviceStarts)
{
    struct Case
    {
        const char* what;
        juce::uint32 wordAt; // ms after the start; 0: none
        juce::uint32 word;
        size_t requests;
    };
    // Unanswered, the requests go out at about 20, 5020, 10020 and 15020 ms. A word at 7000 with
    // progress 1 leaves the first two; a change to running at 12000 leaves three. Progress 0 does
    // not count as a start, so all four are sent.
    const Case cases[] = {
        { "never answered", 0, 0, 4 },
        { "progress 1 stops them", 7000, 0x02000001, 2 },
        { "progress 0 does not", 7000, 0x02000000, 4 },
        { "status left", 12000, 0x00020000, 3 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        requests.clear();
        // The machine is reused between rows, so its status, timer and clock are put back before
        // the next upload starts.
        machine->SetTarvikStatus(KS_Idle, 0.0f);
        machine->due = 0;
        now = start;
        machine->StartSystemFileUpload(7);
        if (c.wordAt != 0)
        {
            RunClockTo(c.wordAt);
            machine->OnRemoteAppStatusChange(c.word);
        }
        // Runs far past the fourth request, so that a fifth would be counted.
        RunClockTo(60000);

        // Stops the test on a wrong count, which also keeps the loop below inside the four
        // expected times.
        ASSERT_EQ(requests.size(), c.requests);
        const juce::uint32 expected[] = { 20, 5020, 10020, 15020 };
        for (size_t i = 0; i < requests.size(); ++i)
            EXPECT_NEAR(double(requests[i]), double(expected[i]), 100.0) << i;
        EXPECT_EQ(machine->due, 0u); // nothing more scheduled
    }
}
} // namespace
