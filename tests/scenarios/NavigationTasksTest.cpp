/*
 * Checks what the scenario runner puts on the message bus when a scenario or a task hands over to
 * another part of the tool. The runner works on a made-up device access, and tasks that merely
 * succeed can take the place of real device work. A test sets up a BusRecorder first, then starts
 * a scenario or runs a task directly, and then lets the message loop run, because queued messages
 * arrive only there. The recorded order of the messages, their content and the hidden progress
 * display are then compared with what is expected.
 */
#include "foundation/MainMenuMessage_SelectPage.h"
#include "scenarios/MainMenuMessage_ShowAdvancedNetworkSettingsFromScenario.h"
#include "scenarios/NMDST_ShowOnlineSystems.h"
#include "scenarios/NetworkModelDeviceScenarios.h"
#include "scenarios/NetworkModelScenarioMessages.h"
#include "tests/scenarios/FakeConfigAccess.h"
#include "tests/scenarios/ScenariosFixture.h"

namespace
{
using namespace scenariostest;

/** A task that only goes on, standing in for the device tasks of a scenario. */
class PassingTask : public NMDST_BaseTask
{
public:
    using NMDST_BaseTask::NMDST_BaseTask;
    int Run(bool) override { return RC_Done; }
    juce::String GetName() override { return "Passing"; }
    juce::String GetStatusDescription() override { return {}; }
};

class TestRunner : public NetworkModelDeviceScenarios
{
public:
    explicit TestRunner(std::unique_ptr<NMDST_DeviceAccess> access) : NetworkModelDeviceScenarios(std::move(access)) {}
    // Puts a task that succeeds at once under the given ID. It has to be called before the
    // scenario starts, so that the scenario meets it on its way.
    void Pass(int id) { AddTask(new PassingTask(id, this)); }
};

/** The three tasks that hand over to something else, in a runner on made-up devices. */
class NavigationTasksTest : public ScenariosTest
{
protected:
    NavigationTasksTest()
    {
        auto access = std::make_unique<FakeConfigAccess>();
        devices = access.get();
        runner = std::make_unique<TestRunner>(std::move(access));
    }
    ~NavigationTasksTest() override { runner.reset(); }

    bool WaitIdle()
    {
        return m_Loop.RunUntil([&] { return ! runner->IsScenarioRunning(); }, 10000);
    }

    FakeConfigAccess* devices = nullptr;
    std::unique_ptr<TestRunner> runner;
};

TEST_F(NavigationTasksTest, TheAdvancedNetworkSettingsAreAskedForWithTheScenariosDevices)
{
    juce::Array<CNM::InstanceID> posted;
    int requests = 0;
    BusRecorder bus({ 0x1007, 0x400f });
    bus.onMessage = [&](MessageBaseClass* m) {
        if (auto* show = dynamic_cast<MainMenuMessage_ShowAdvancedNetworkSettingsFromScenario*>(m))
        {
            posted = show->m_DeviceIDs;
            ++requests;
        }
    };
    // Set to true beforehand, so that the false expected at the end can only come from the
    // scenario hiding the progress display.
    devices->progressShown = true;
    NetworkModelDeviceScenarios::ShowAdvancedNetworkSettings(nullptr);
    ASSERT_TRUE(WaitIdle());
    // The runner can be idle before its last messages are delivered, so the loop gets a little
    // more time.
    m_Loop.RunFor(50);
    EXPECT_EQ(bus.seen.joinIntoString(","), "0x1007 Msg_ShowAdvancedNetworkSettingsFromScenario,"
                                            "0x400f NetworkModelMessages_OnScenarioEnd");
    EXPECT_TRUE(posted.isEmpty());
    EXPECT_FALSE(devices->progressShown);

    // The same devices twice while the first request waits: one request. Other devices: another.
    juce::Array<CNM::InstanceID> ids { devices->Add("a", 77).id, devices->Add("b", 78).id };
    MessageQueue::QueueMessage(new MainMenuMessage_ShowAdvancedNetworkSettingsFromScenario(ids));
    MessageQueue::QueueMessage(new MainMenuMessage_ShowAdvancedNetworkSettingsFromScenario(ids));
    juce::Array<CNM::InstanceID> reversed { ids[1], ids[0] };
    MessageQueue::QueueMessage(new MainMenuMessage_ShowAdvancedNetworkSettingsFromScenario(reversed));
    // Resetting the counter after queueing is in time, because delivery waits for the loop. Of the
    // three queued messages two arrive: the second equals the first and is dropped, while the same
    // IDs in reverse order count as other devices.
    requests = 0;
    m_Loop.RunFor(50);
    EXPECT_EQ(requests, 2);
    EXPECT_EQ(posted, reversed);
}

TEST_F(NavigationTasksTest, TheOnlineSystemsAreAskedForWithoutTheFirmwareCheck)
{
    NMDST_ShowOnlineSystems* task = nullptr;
    for (auto* t : runner->GetTasks())
        if (t->GetId() == NetworkModelDeviceScenarios::NMDSTTID_ShowOnlineSystems)
            task = dynamic_cast<NMDST_ShowOnlineSystems*>(t);
    ASSERT_NE(task, nullptr);
    int page = -1;
    BusRecorder bus({ 0x1001 });
    // The recorder listens to this one message type, so the cast needs no check.
    bus.onMessage = [&](MessageBaseClass* m) { page = static_cast<MainMenuMessage_SelectPage*>(m)->m_PageID; };
    devices->progressShown = true;
    EXPECT_EQ(task->Run(true), StateMachine_Task::RC_Done);
    m_Loop.RunFor(50);
    EXPECT_EQ(bus.seen.joinIntoString(","), "0x1001 MainMenuMessage_SelectPage");
    EXPECT_EQ(page, 6);
    EXPECT_FALSE(devices->progressShown);
}

TEST_F(NavigationTasksTest, TheFirmwareScenarioHandsOverToTheSynchronisationWithOneEnd)
{
    for (int id : { 0, 1, 2, 3, 4 })
        runner->Pass(id);
    BusRecorder bus({ 0x400e, 0x400f });
    juce::StringArray descriptions;
    bus.onMessage = [&](MessageBaseClass* m) { descriptions.add(m->GetDescription()); };
    runner->StartScenario(NetworkModelDeviceScenarios::NMDSTSID_UpdateMandatoryFirmwareThenUpload);
    ASSERT_TRUE(WaitIdle());
    m_Loop.RunFor(50);
    // Two starts but one end: the firmware scenario reports no end of its own, and the end that
    // arrives names the synchronisation.
    EXPECT_EQ(descriptions.joinIntoString("|"),
              "NetworkModelMessages_OnScenarioStart NMDSTSID_UpdateMandatoryFirmwareThenUpload|"
              "NetworkModelMessages_OnScenarioStart NMDSTSID_SyncConfigFiles|"
              "NetworkModelMessages_OnScenarioEnd NMDSTSID_SyncConfigFiles normal end");
}
} // namespace
