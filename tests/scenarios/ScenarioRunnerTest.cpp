/*
 * Runs NetworkModelDeviceScenarios on made-up devices and checks when a scenario may start, what
 * is sent to the devices and which start and end messages appear. A message loop drives the
 * runner, while scripted tasks added under chosen ids decide by their return value how a scenario
 * goes on. The fake access journals what goes out to devices, and the recorder collects the
 * scenario messages. These can still be queued when the runner turns idle, so a test waits for
 * idle, runs the loop a little longer and only then compares.
 */
#include <functional>

#include "foundation/MessageHandler.h"
#include "network/NetworkModelMessageTypes.h"
#include "scenarios/NetworkModelDeviceScenarios.h"
#include "tests/scenarios/FakeDeviceAccess.h"
#include "tests/scenarios/ScenariosFixture.h"

namespace
{
using namespace scenariostest;

/** Records the scenario messages: "start NAME", "end NAME normal end|CANCELED"; progress is counted. */
class ScenarioRecorder : public MessageHandler
{
public:
    ScenarioRecorder()
        : MessageHandler({ NetworkModelMessageTypes::OnScenarioStart, NetworkModelMessageTypes::OnScenarioEnd,
                           NetworkModelMessageTypes::OnScenarioProgress })
    {
    }
    void OnMessage(MessageBaseClass* message) override
    {
        // Progress is only counted. Other descriptions are cut after "_On", so a text such as
        // "X_OnScenarioStart NMDSTSID_Reset" is kept as "ScenarioStart NMDSTSID_Reset"; one
        // without "_On" would be recorded as an empty entry.
        if (message->GetTypeId() == NetworkModelMessageTypes::OnScenarioProgress)
            ++progress;
        else
            seen.add(message->GetDescription().fromFirstOccurrenceOf("_On", false, false));
        EXPECT_EQ(message->GetCategory(), 12);
    }
    juce::StringArray seen;
    int progress = 0;
};

/** A task that answers what the test says. */
class ScriptedTask : public NMDST_BaseTask
{
public:
    ScriptedTask(int id, NetworkModelDeviceScenarios* scenarios, std::function<int(bool)> run)
        : NMDST_BaseTask(id, scenarios), m_Run(std::move(run))
    {
    }
    // The script's result steers the scenario: the tests return 0 to let it go on and RC_Failed to
    // end it as canceled.
    int Run(bool first) override { return m_Run(first); }
    juce::String GetName() override { return "Scripted" + juce::String(m_Id); }
    juce::String GetStatusDescription() override { return {}; }

private:
    std::function<int(bool)> m_Run;
};

class TestRunner : public NetworkModelDeviceScenarios
{
public:
    explicit TestRunner(std::unique_ptr<NMDST_DeviceAccess> access) : NetworkModelDeviceScenarios(std::move(access)) {}
    void AddScripted(int id, std::function<int(bool)> run) { AddTask(new ScriptedTask(id, this, std::move(run))); }
};

class ScenarioRunnerTest : public ScenariosTest
{
protected:
    ScenarioRunnerTest()
    {
        auto access = std::make_unique<FakeDeviceAccess>();
        // Kept before the move: the runner owns the access, so m_pAccess dangles once the runner
        // is reset.
        m_pAccess = access.get();
        m_pAccess->Add("a", 77);
        m_pAccess->Add("b", 78);
        m_pRunner = std::make_unique<TestRunner>(std::move(access));
    }

    // The runner goes while the recorder and the base class's timers and message queue still
    // exist; by member order alone the recorder would be destroyed before it.
    ~ScenarioRunnerTest() override { m_pRunner.reset(); }

    juce::ReferenceCountedArray<NetworkModelDevice> Devices()
    {
        juce::ReferenceCountedArray<NetworkModelDevice> devices;
        devices.add((*m_pAccess)["a"].object);
        devices.add((*m_pAccess)["b"].object);
        return devices;
    }

    bool WaitIdle()
    {
        return m_Loop.RunUntil([&] { return ! m_pRunner->IsScenarioRunning(); }, 10000);
    }

    FakeDeviceAccess* m_pAccess = nullptr;
    std::unique_ptr<TestRunner> m_pRunner;
    ScenarioRecorder m_Recorder;
};

TEST_F(ScenarioRunnerTest, StartRefusalAndEndMessages)
{
    // The devices are offline, so the reset wait has nothing to wait for and ends after its first run.
    (*m_pAccess)["a"].present = false;
    (*m_pAccess)["b"].present = false;

    NetworkModelDeviceScenarios::Restart(Devices(), true);
    // The loop has not run since the call, so this is what Restart sets up by itself: the scenario
    // is running and both ids are stored, though neither device is present.
    EXPECT_TRUE(m_pRunner->IsScenarioRunning());
    EXPECT_EQ(m_pRunner->m_WaitDeviceIDs.size(), 2);
    EXPECT_EQ(m_pRunner->m_DeviceIDs[1], (*m_pAccess)["b"].id);

    // While it runs every start is refused, a plain restart included.
    NetworkModelDeviceScenarios::Restart(Devices(), false);
    NetworkModelDeviceScenarios::ResetFactorySettings(Devices());
    juce::ReferenceCountedArray<FirmwareCacheFile> images;
    images.add(new FirmwareCacheFile(juce::File()));
    NetworkModelDeviceScenarios::UploadFirmware(images, {});
    m_pRunner->StartScenario(NetworkModelDeviceScenarios::NMDSTSID_UpdateFirmware);
    // The refused calls must leave no trace: nothing sent, no image stored, and the ids of the
    // running scenario unchanged. The recorder later confirms that no second start was announced.
    EXPECT_EQ(m_pAccess->journal.joinIntoString(","), "");
    EXPECT_EQ(m_pRunner->m_FirmwareFiles.size(), 0);
    EXPECT_EQ(m_pRunner->m_WaitDeviceIDs.size(), 2);

    ASSERT_TRUE(WaitIdle());
    m_Loop.RunFor(50);
    EXPECT_EQ(m_Recorder.seen.joinIntoString("|"),
              "ScenarioStart NMDSTSID_Reset|ScenarioEnd NMDSTSID_Reset normal end");
    EXPECT_EQ(m_Recorder.progress, 1);

    // Idle again: a plain restart resets each device and starts nothing.
    NetworkModelDeviceScenarios::Restart(Devices(), false);
    EXPECT_EQ(m_pAccess->journal.joinIntoString(","), "reset a,reset b");
    EXPECT_FALSE(m_pRunner->IsScenarioRunning());
}

TEST_F(ScenarioRunnerTest, FactoryResetSendsTheRestoreStringThenWaits)
{
    (*m_pAccess)["a"].present = false;
    (*m_pAccess)["b"].present = false;
    NetworkModelDeviceScenarios::ResetFactorySettings(Devices());
    // Read before the loop runs: the restore strings leave within the call itself, in device
    // order, and go to absent devices too.
    EXPECT_EQ(m_pAccess->journal.joinIntoString(","), "gps 0x8000101 a,gps 0x8000101 b");
    ASSERT_TRUE(WaitIdle());
    m_Loop.RunFor(50);
    EXPECT_EQ(m_Recorder.seen.joinIntoString("|"),
              "ScenarioStart NMDSTSID_Reset|ScenarioEnd NMDSTSID_Reset normal end");
}

TEST_F(ScenarioRunnerTest, CanceledTaskEndsTheScenarioCanceled)
{
    m_pRunner->AddScripted(5, [](bool) { return StateMachine_Task::RC_Failed; });
    juce::ReferenceCountedArray<FirmwareCacheFile> images;
    images.add(new FirmwareCacheFile(juce::File()));
    NetworkModelDeviceScenarios::UploadFirmware(images, Devices());
    EXPECT_EQ(m_pRunner->m_FirmwareFiles.size(), 1);
    ASSERT_TRUE(WaitIdle());
    m_Loop.RunFor(50);
    EXPECT_EQ(m_Recorder.seen.joinIntoString("|"),
              "ScenarioStart NMDSTSID_UpdateFirmware|ScenarioEnd NMDSTSID_UpdateFirmware CANCELED");
}

TEST_F(ScenarioRunnerTest, SwitchToPendingScenarioReportsOneEnd)
{
    juce::StringArray completionAtStart;
    // A text is put in place both before the start and by task 7, so an empty one noted here shows
    // that each start clears it.
    m_pRunner->AddScripted(4, [&](bool first) {
        if (first)
            completionAtStart.add(m_pRunner->m_CompletionText);
        return 0;
    });
    for (int id : { 0, 1, 2, 3 })
        m_pRunner->AddScripted(id, [](bool) { return 0; });
    m_pRunner->m_CompletionText = "Devices updated";
    bool switched = false;
    m_pRunner->AddScripted(7, [&](bool) {
        m_pRunner->m_CompletionText = "Devices updated";
        // The flag lets only the first run ask for the switch; without it another run of this task
        // would set the pending scenario again.
        if (! switched)
            m_pRunner->SetPendingScenario(NetworkModelDeviceScenarios::NMDSTSID_SyncConfigFiles);
        switched = true;
        return 0;
    });
    m_pRunner->StartScenario(NetworkModelDeviceScenarios::NMDSTSID_UpdateMandatoryFirmwareThenUpload);
    ASSERT_TRUE(WaitIdle());
    m_Loop.RunFor(50);
    // Two starts but one end: the first scenario hands over without an end message of its own.
    EXPECT_EQ(m_Recorder.seen.joinIntoString("|"),
              "ScenarioStart NMDSTSID_UpdateMandatoryFirmwareThenUpload|ScenarioStart NMDSTSID_SyncConfigFiles|"
              "ScenarioEnd NMDSTSID_SyncConfigFiles normal end");
    // Task 4 runs first in both scenarios (and again later in the second): the text is empty at each start.
    ASSERT_GE(completionAtStart.size(), 2);
    EXPECT_EQ(completionAtStart[0], "");
    EXPECT_EQ(completionAtStart[1], "");
}

TEST_F(ScenarioRunnerTest, AdvancedNetworkSettingsStartWithAnEmptyDeviceSet)
{
    // Two devices in the precheck and a set skip flag are left over from before the start; neither
    // may carry over.
    m_pRunner->m_Precheck._Prepare(nullptr, Devices());
    m_pRunner->m_bSkipResetWait = true;
    juce::Array<CNM::InstanceID> seen;
    m_pRunner->AddScripted(8, [&](bool) {
        // Copied during the run, when a task would use the ids. With the mark, size 1 means it ran
        // without devices, 0 that it never ran, and 3 that both devices were carried over.
        seen = m_pRunner->m_DeviceIDs;
        seen.add(CNM::InstanceID()); // marks the run
        return 0;
    });
    NetworkModelDeviceScenarios::ShowAdvancedNetworkSettings(nullptr);
    ASSERT_TRUE(WaitIdle());
    m_Loop.RunFor(50);
    EXPECT_EQ(seen.size(), 1); // the run's mark only: no devices
    EXPECT_FALSE(m_pRunner->m_bSkipResetWait);
    EXPECT_EQ(m_Recorder.seen.joinIntoString("|"), "ScenarioStart NMDSTSID_ShowAdvancedNetworkSettings|"
                                                   "ScenarioEnd NMDSTSID_ShowAdvancedNetworkSettings normal end");
}

TEST_F(ScenarioRunnerTest, NoRunnerNoStartAndTheModelGetsItsRunnerFromTheFactory)
{
    // Fetched first because Devices() reads the access that is destroyed along with the runner;
    // the array's references keep the device objects alive.
    const auto devices = Devices();
    m_pRunner.reset();
    EXPECT_EQ(NetworkModelDeviceScenarios::m_pInstance, nullptr);
    NetworkModelDeviceScenarios::Restart(devices, true); // must not crash
    NetworkModelDeviceScenarios::UploadFirmware({}, {});

    EXPECT_EQ(NetworkModelScenarioRunner::Create(), nullptr);
    NetworkModelDeviceScenarios::RegisterWithNetworkModel();
    auto runner = NetworkModelScenarioRunner::Create();
    ASSERT_NE(runner, nullptr);
    EXPECT_EQ(NetworkModelDeviceScenarios::m_pInstance, runner.get());
    EXPECT_FALSE(runner->IsScenarioRunning());
    runner.reset();
    // The factory outlasts the test; left in place, the check above that Create gives null would
    // fail on a repeated run in the same process.
    NetworkModelScenarioRunner::SetFactory(nullptr);
}
} // namespace
