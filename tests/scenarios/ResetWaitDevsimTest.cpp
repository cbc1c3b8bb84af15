// The reset wait against simulated devices in network namespaces: the tool's side is a bare protocol engine,
// standing in for the network model (a flagged device is sent the reset at once, as the model's timer does).

#include "scenarios/NMDST_WaitForDeviceReset.h"
#include "scenarios/NetworkModelDeviceScenarios.h"
#include "tests/protocol/DevSimProcess.h"
#include "tests/protocol/EngineTestSupport.h"
#include "tests/scenarios/ScenariosFixture.h"

#include <cstdlib>

using namespace CNM;
using namespace nettest;
using testsupport::TestNetwork;

namespace
{
/** The reset wait's view of the devices that a protocol engine hears. */
class EngineAccess : public NMDST_DeviceAccess
{
public:
    explicit EngineAccess(TestEngine& engine) : m_Engine(engine) {}

    NetworkModelDevice::Ptr FindDevice(const InstanceID& id) override
    {
        // An id the engine does not know gives null, and ForwardPresence drops such a change.
        auto* app = m_Engine.App(id);
        if (app == nullptr)
            return nullptr;
        // Wrappers are matched by the app's address, so repeated lookups of one app return the
        // same NetworkModelDevice. The list also holds a reference to each, which keeps it alive
        // between calls.
        for (auto* device : m_Devices)
            if (device->GetRemoteApp().get() == app)
                return device;
        return m_Devices.add(new NetworkModelDevice(ReferenceCountedObjectPointer<RemoteApp>(app)));
    }
    InstanceID GetInstanceID(NetworkModelDevice& device) override { return device.GetRemoteApp()->GetInstanceID(); }
    juce::String GetInstanceName(NetworkModelDevice& device) override { return device.GetInstanceName(); }
    int GetDeviceType(NetworkModelDevice& device) override
    {
        return int(device.GetRemoteApp()->GetIdentity().ModelCode);
    }
    int GetDaisyChainNodeType(NetworkModelDevice&) override { return 0; }
    KIP GetRemoteServerIP(NetworkModelDevice& device) override
    {
        KIP ip;
        ip.SetFromString(device.GetRemoteApp()->GetFirstAccessAddress().toString().c_str());
        return ip;
    }
    juce::uint32 GetStatusWord(NetworkModelDevice& device) override
    {
        const ScopedLock sl(device.GetRemoteApp()->m_Lock);
        return device.GetRemoteApp()->m_StatusWord;
    }
    RemoteAppPresenceStatus GetPresenceStatus(NetworkModelDevice& device) override
    {
        // While ForwardPresence delivers a change, that change's status answers here in place of
        // the live one. If a device vanished and returned between two polls, the task sees both
        // steps in order. Below zero means no change is being delivered.
        return m_EventStatus >= 0 ? RemoteAppPresenceStatus(m_EventStatus) : device.GetRemoteApp()->GetPresenceStatus();
    }
    bool GetNetworkSettings(NetworkModelDevice&, bool& dhcp, juce::String& text) override
    {
        dhcp = false;
        text = "fixed";
        return true;
    }
    void QueryNetworkSettings(NetworkModelDevice&) override {}
    bool IsDeviceAccessible(NetworkModelDevice&) override { return true; }

    bool GetUpTime(NetworkModelDevice& device, juce::int64& upTimeMs) override
    {
        const auto reply = QueryGeneralPurposeString(*device.GetRemoteApp(), 0x800010B, 3000);
        // A missing and an empty reply both count as failure and leave upTimeMs as the caller set
        // it.
        if (! reply.has_value() || reply->empty())
            return false;
        upTimeMs = std::atoll(reply->c_str());
        return true;
    }
    void QueryUpTimeInfo(NetworkModelDevice&) override {}

    void SetTarvikStatus(NetworkModelDevice& device, TarvikStatus status, float) override
    {
        // Other states are ignored. A device flagged for reset has its name noted in call order,
        // which the tests compare as "Station,Wall", and is sent its reset within this same call.
        if (status != KS_ResetPending)
            return;
        flagged.add(device.GetInstanceName());
        MsgReset reset;
        m_Engine.SendToInstanceID(GetInstanceID(device), reset, true, false);
    }
    void WriteDevlog(NetworkModelDevice&, const juce::String&) override {}
    void SendImmediateReset(NetworkModelDevice&) override {}
    void SendGeneralPurposeString(NetworkModelDevice& device, juce::uint32 id, const juce::String& text, bool) override
    {
        MsgGeneralPurposeString msg(id, CNM::String(text.toStdString()));
        m_Engine.SendToInstanceID(GetInstanceID(device), msg, true, false);
    }

    // Both clocks get the same offset, so a jump made through warpMs moves them together. The
    // counter's unsigned addition wraps at 32 bits, as the real counter does.
    juce::int64 Now() override { return juce::Time::currentTimeMillis() + warpMs; }
    juce::uint32 GetMillisecondCounter() override { return juce::Time::getMillisecondCounter() + juce::uint32(warpMs); }

    bool IsProgressShown() override { return shown; }
    void ShowProgress(int, const juce::String& text, float) override
    {
        shown = true;
        lastText = text;
    }
    void HideProgress() override { shown = false; }
    void ShowMessage(const juce::String&, const juce::String& text) override { messages.add(text); }

    /** Hands the engine's presence changes since the last call to the task, each with its own status. */
    void ForwardPresence(NMDST_BaseTask& task)
    {
        // This is a copy of the list, and m_Forwarded marks how far earlier calls got: with 5
        // changes and a mark of 3, only indexes 3 and 4 are delivered. What arrives during the
        // loop waits for the next call. A change without a known device is passed over for good.
        const auto changes = m_Engine.StatusChanges();
        for (; m_Forwarded < changes.size(); ++m_Forwarded)
        {
            const auto& change = changes[m_Forwarded];
            if (auto device = FindDevice(change.id))
            {
                m_EventStatus = change.status;
                task.OnRemoteAppPresenceStatusChange(device);
                // Back to the live status; otherwise later queries, for whichever device, would
                // answer with this change's status.
                m_EventStatus = -1;
            }
        }
    }

    juce::StringArray flagged, messages;
    juce::String lastText;
    bool shown = false;
    juce::int64 warpMs = 0;

private:
    TestEngine& m_Engine;
    juce::ReferenceCountedArray<NetworkModelDevice> m_Devices;
    size_t m_Forwarded = 0;
    int m_EventStatus = -1;
};

// Gives a null id when no app bears the name, which is what the tests poll on while a simulated
// device starts up. Empty slots in the list are skipped.
InstanceID FindByName(TestEngine& engine, const char* name)
{
    auto& apps = engine.GetRemoteApps();
    for (int i = 0; i < apps.GetCount(); ++i)
        if (auto app = apps.GetApp(i); app != nullptr && app->GetIdentity().InstanceName == name)
            return app->GetInstanceID();
    return {};
}

class ResetWaitWithDevsims : public scenariostest::ScenariosTest
{
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_NAMESPACES();
        // Three hosts: index 0 is the tool's, 1 and 2 are for the simulated devices.
        net = std::make_unique<TestNetwork>(3);
        ASSERT_TRUE(net->IsReady()) << net->GetError();
        ASSERT_TRUE(tool.Start(*net, 0, "Controller"));
        auto access = std::make_unique<EngineAccess>(*tool.engine);
        // Taken before the move, because the runner owns the access from then on; the pointer is
        // good until the runner is reset.
        devices = access.get();
        runner = std::make_unique<NetworkModelDeviceScenarios>(std::move(access));
        for (auto* t : runner->GetTasks())
            task = task != nullptr ? task : dynamic_cast<NMDST_WaitForDeviceReset*>(t);
        ASSERT_NE(task, nullptr);
    }

    void TearDown() override
    {
        // The runner goes first because its access object refers to the engine. TearDown also runs
        // after a skipped SetUp, when both may still be empty and the resets do nothing.
        runner.reset();
        tool.engine.reset();
    }

    /** Runs the task once a second, as the runner does, until it answers "next" or the bound passes. */
    int RunUntilDone(int maxRuns, const std::function<void()>& eachRun = {})
    {
        // The first run is counted, so a maxRuns of 120 allows 119 one-second pauses. If the bound
        // passes, RC_Retry1000ms itself is returned and the caller's comparison with the expected
        // result fails.
        int result = task->Run(true), runs = 1;
        while (result == StateMachine_Task::RC_Retry1000ms && runs < maxRuns)
        {
            SleepMs(1000);
            devices->ForwardPresence(*task);
            if (eachRun)
                eachRun();
            result = task->Run(false);
            ++runs;
        }
        return result;
    }

    std::unique_ptr<TestNetwork> net;
    EngineHost tool;
    EngineAccess* devices = nullptr;
    std::unique_ptr<NetworkModelDeviceScenarios> runner;
    NMDST_WaitForDeviceReset* task = nullptr;
};

TEST_F(ResetWaitWithDevsims, TwoPhaseResetStationFirstThenWallMount)
{
    DevSimProcess station(*net, 1, { "--name", "Station", "--model", "77", "--system", "S", "--reset-after", "7000" });
    DevSimProcess wall(*net, 2, { "--name", "Wall", "--model", "80", "--system", "S", "--reset-after", "7000" });
    ASSERT_TRUE(PollUntil([&] { return ! FindByName(*tool.engine, "Station").isNull(); }, 15000));
    ASSERT_TRUE(PollUntil([&] { return ! FindByName(*tool.engine, "Wall").isNull(); }, 15000));
    SleepMs(1000); // both have been up a while before the restart
    // The list has Wall before Station, so the expected order "Station,Wall" cannot come from the
    // order of the list.
    runner->m_WaitDeviceIDs.add(FindByName(*tool.engine, "Wall"));
    runner->m_WaitDeviceIDs.add(FindByName(*tool.engine, "Station"));

    bool wallFlaggedBeforeStationBack = false;
    const int result = RunUntilDone(120, [&] {
        // Looked at once per pass and kept once true: a wall mount flagged while the station has
        // not yet printed BACK breaks the two-phase order.
        if (devices->flagged.contains("Wall") && ! station.HasLine("BACK"))
            wallFlaggedBeforeStationBack = true;
    });
    EXPECT_EQ(result, StateMachine_Task::RC_Done);
    // The joined text checks the count as well as the order; a second flagging would show up as
    // "Station,Wall,Wall".
    EXPECT_EQ(devices->flagged.joinIntoString(","), "Station,Wall");
    EXPECT_FALSE(wallFlaggedBeforeStationBack);
    EXPECT_TRUE(station.HasLine("BACK"));
    EXPECT_TRUE(wall.HasLine("BACK"));
    EXPECT_EQ(devices->lastText, "Reset completed...");
    EXPECT_FALSE(devices->shown);
    EXPECT_TRUE(devices->messages.isEmpty());
}

TEST_F(ResetWaitWithDevsims, DeviceThatNeverComesBackIsGivenUp)
{
    DevSimProcess station(*net, 1, { "--name", "Station", "--model", "77", "--system", "S", "--reset-after", "never" });
    ASSERT_TRUE(PollUntil([&] { return ! FindByName(*tool.engine, "Station").isNull(); }, 15000));
    runner->m_WaitDeviceIDs.add(FindByName(*tool.engine, "Station"));

    // Once it has gone silent, two minutes pass without progress (the clock jumps rather than the test waiting).
    const int result = RunUntilDone(60, [&] {
        // The jump happens once, at the first pass with a lost item, since warpMs is zero only
        // until then. 121000 ms is one second more than the two minutes, and the offset stays for
        // the rest of the test.
        for (auto* item : task->GetItems())
            if (item->m_State == NMDST_WaitForDeviceReset::IS_Lost && devices->warpMs == 0)
                devices->warpMs = 121000;
    });
    EXPECT_EQ(result, StateMachine_Task::RC_Failed); // a device given up fails the scenario
    EXPECT_TRUE(station.HasLine("RESET"));
    EXPECT_FALSE(station.HasLine("BACK"));
    EXPECT_EQ(LogLines("Device not back after reset, given up").size(), 1);
    ASSERT_EQ(devices->messages.size(), 1);
    EXPECT_TRUE(devices->messages[0].contains("Station"));
    EXPECT_FALSE(devices->shown);
}

// The factory reset as the tool runs it: the restore string, then the reset scenario. The device leaves its
// system for the factory default's only at the restart that the scenario's reset brings about.
TEST_F(ResetWaitWithDevsims, FactoryResetTakesEffectAtTheResetTheScenarioSends)
{
    DevSimProcess station(*net, 1, { "--name", "Station", "--model", "77", "--system", "S", "--reset-after", "7000" });
    ASSERT_TRUE(PollUntil([&] { return ! FindByName(*tool.engine, "Station").isNull(); }, 15000));
    SleepMs(1000); // up a while before the restart
    juce::ReferenceCountedArray<NetworkModelDevice> chosen;
    chosen.add(devices->FindDevice(FindByName(*tool.engine, "Station")));

    NetworkModelDeviceScenarios::ResetFactorySettings(chosen);
    ASSERT_TRUE(runner->IsScenarioRunning());
    // Here the runner runs its own tasks on the message loop, unlike in RunUntilDone, which calls
    // the task by hand. Presence changes must still be passed in, once per round, for at most 120
    // rounds.
    for (int seconds = 0; runner->IsScenarioRunning() && seconds < 120; ++seconds)
    {
        m_Loop.RunFor(1000);
        devices->ForwardPresence(*task);
    }
    EXPECT_FALSE(runner->IsScenarioRunning());
    EXPECT_TRUE(station.HasLine("GPS 0x8000101 "));
    EXPECT_EQ(devices->flagged.joinIntoString(","), "Station");
    EXPECT_TRUE(station.HasLine("RESET"));
    EXPECT_TRUE(station.HasLine("BACK"));
    // The new identity may reach the engine after the device has printed BACK, hence the polling.
    // The app is looked up by name on each try, and not finding it just means another try.
    EXPECT_TRUE(PollUntil(
        [&] {
            auto* app = tool.engine->App(FindByName(*tool.engine, "Station"));
            return app != nullptr && app->GetIdentity().SystemName == "factory default configuration";
        },
        15000));
    EXPECT_TRUE(devices->messages.isEmpty());
}
} // namespace
