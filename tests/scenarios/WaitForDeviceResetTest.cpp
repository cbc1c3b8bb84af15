#include "scenarios/NMDST_WaitForDeviceReset.h"
#include "scenarios/NetworkModelDeviceScenarios.h"
#include "tests/scenarios/FakeDeviceAccess.h"
#include "tests/scenarios/ScenariosFixture.h"

namespace
{
using namespace scenariostest;
using Task = NMDST_WaitForDeviceReset;
constexpr int kAgain = StateMachine_Task::RC_Retry1000ms;
constexpr int kNext = StateMachine_Task::RC_Done;
constexpr int kFailed = StateMachine_Task::RC_Failed;

/** The reset wait of a runner on made-up devices, run by hand one pass at a time on the fake clock. */
class WaitForDeviceResetTest : public ScenariosTest
{
protected:
    WaitForDeviceResetTest() { SetUpRunner(); }

    /** A new runner on new made-up devices. */
    void SetUpRunner()
    {
        runner.reset();
        auto access = std::make_unique<FakeDeviceAccess>();
        devices = access.get();
        runner = std::make_unique<NetworkModelDeviceScenarios>(std::move(access));
        for (auto* t : runner->GetTasks())
            if (t->GetId() == NetworkModelDeviceScenarios::NMDSTTID_WaitForDeviceReset)
                task = dynamic_cast<Task*>(t);
    }

    void WaitFor(std::initializer_list<const char*> names)
    {
        runner->m_WaitDeviceIDs.clear();
        for (auto* name : names)
            runner->m_WaitDeviceIDs.add((*devices)[name].id);
    }

    /** One run a second later, as the runner does. */
    int RunAgain(int seconds = 1)
    {
        devices->Advance(1000 * seconds);
        return task->Run(false);
    }

    void GoSilent(const char* name)
    {
        auto& d = (*devices)[name];
        d.present = false;
        d.presence = CNM::PS_Lost1st;
        task->OnRemoteAppPresenceStatusChange(d.object);
    }

    /** Back, having been up for `upTimeMs` (a device that restarted has a short up time). */
    void ComeBack(const char* name, juce::int64 upTimeMs)
    {
        auto& d = (*devices)[name];
        d.present = true;
        d.upTimeMs = upTimeMs;
        d.presence = CNM::PS_PresenceRestored;
        task->OnRemoteAppPresenceStatusChange(d.object);
    }

    juce::String States()
    {
        juce::StringArray states;
        for (auto* item : task->GetItems())
            states.add(juce::String(item->m_State));
        return states.joinIntoString(",");
    }

    juce::StringArray Flags()
    {
        juce::StringArray flags;
        for (const auto& line : devices->journal)
            if (line.startsWith("KS_ResetPending"))
                flags.add(line.fromFirstOccurrenceOf(" ", false, false));
        return flags;
    }

    FakeDeviceAccess* devices = nullptr;
    std::unique_ptr<NetworkModelDeviceScenarios> runner;
    Task* task = nullptr;
};

TEST_F(WaitForDeviceResetTest, SkipAndEmptySetEndAtOnce)
{
    ASSERT_NE(task, nullptr);
    devices->Add("s", 77);
    WaitFor({ "s" });
    runner->m_bSkipResetWait = true;
    EXPECT_EQ(task->Run(true), kNext);
    EXPECT_EQ(task->GetItems().size(), 0);

    runner->m_bSkipResetWait = false;
    WaitFor({});
    EXPECT_EQ(task->Run(true), kNext);
    EXPECT_TRUE(devices->journal.isEmpty());
    EXPECT_TRUE(devices->progressTexts.isEmpty());
}

TEST_F(WaitForDeviceResetTest, TwoPhaseResetStationFirstThenChainedBeltpack)
{
    devices->Add("station", 77);
    devices->Add("chained", 78).daisyChainNodeType = 3;
    WaitFor({ "chained", "station" });

    EXPECT_EQ(task->Run(true), kAgain);
    EXPECT_EQ(States(), "3,4");
    EXPECT_EQ(Flags().joinIntoString(","), "station");
    EXPECT_EQ(devices->progressTexts[0], "Closing communication protocols...");

    GoSilent("station");
    EXPECT_EQ(RunAgain(), kAgain);
    EXPECT_EQ(States(), "3,5");
    ComeBack("station", 1500);
    EXPECT_EQ(RunAgain(), kAgain);
    EXPECT_EQ(States(), "3,7");
    EXPECT_EQ(Flags().joinIntoString(","), "station"); // the beltpack waits for the station

    EXPECT_EQ(RunAgain(), kAgain); // 3 -> 2
    EXPECT_EQ(RunAgain(), kAgain); // flagged in the second phase
    EXPECT_EQ(Flags().joinIntoString(","), "station,chained");
    GoSilent("chained");
    EXPECT_EQ(RunAgain(), kAgain);
    ComeBack("chained", 1500);
    EXPECT_EQ(RunAgain(), kAgain); // checked: 7
    EXPECT_EQ(RunAgain(), kAgain); // all done: the final text stays a second
    EXPECT_EQ(devices->progressTexts.getReference(devices->progressTexts.size() - 1), "Reset completed...");
    EXPECT_TRUE(devices->progressShown);
    EXPECT_EQ(RunAgain(), kNext);
    EXPECT_FALSE(devices->progressShown);
    EXPECT_TRUE(devices->messages.isEmpty());
}

TEST_F(WaitForDeviceResetTest, UpTimeIsComparedWithTheFlagTime)
{
    struct Case
    {
        const char* what;
        juce::int64 upTimeMs; // at the check, 5 s after the flag
        juce::uint32 statusWord;
        int state;
    };
    const Case cases[] = {
        { "restarted after the flag", 2000, 0x00020000, Task::IS_Done },
        { "up since before the flag: not restarted", 60000, 0x00020000, Task::IS_StartAgain },
        { "busy flashing when back", 2000, 0x01030100, Task::IS_StartAgain },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto& d = devices->Add(c.what, 77);
        d.statusWord = c.statusWord;
        WaitFor({ c.what });
        ASSERT_EQ(task->Run(true), kAgain);
        GoSilent(c.what);
        devices->Advance(4000);
        ComeBack(c.what, c.upTimeMs);
        RunAgain();
        EXPECT_EQ(States(), juce::String(c.state));
        d.present = false;
    }
}

TEST_F(WaitForDeviceResetTest, NewAddressCountsAsBackAndOutsiderMustReturn)
{
    devices->Add("station", 79);
    devices->Add("outsider", 80);
    WaitFor({ "station" });
    ASSERT_EQ(task->Run(true), kAgain);

    // The outsider goes silent during the wait: it gets an item and must come back, without a check.
    GoSilent("outsider");
    EXPECT_EQ(States(), "4,5");
    (*devices)["station"].ip = "10.0.0.77";
    (*devices)["station"].upTimeMs = 1000;
    EXPECT_EQ(RunAgain(), kAgain);
    EXPECT_EQ(States(), "6,5");
    EXPECT_EQ(RunAgain(), kAgain);
    EXPECT_EQ(States(), "7,5");
    ComeBack("outsider", 999999999);
    EXPECT_EQ(RunAgain(), kAgain);
    EXPECT_EQ(States(), "7,7");
    EXPECT_EQ(RunAgain(), kAgain);
    EXPECT_EQ(RunAgain(), kNext);
}

TEST_F(WaitForDeviceResetTest, DeviceThatNeverComesBackIsGivenUpWithALineAndAMessage)
{
    devices->Add("gone", 77);
    devices->Add("fine", 84);
    WaitFor({ "gone", "fine" });
    ASSERT_EQ(task->Run(true), kAgain);
    GoSilent("gone");
    GoSilent("fine");
    RunAgain();
    ComeBack("fine", 500);
    RunAgain();
    RunAgain();
    EXPECT_EQ(States(), "5,7");

    int result = kAgain;
    for (int i = 0; i < 200 && result == kAgain; ++i)
        result = RunAgain();
    EXPECT_EQ(result, kFailed); // a device named as not done fails the scenario
    EXPECT_FALSE(devices->progressShown);
    EXPECT_EQ(LogLines("Device not back after reset, given up").size(), 1);
    ASSERT_EQ(devices->messages.size(), 1);
    EXPECT_TRUE(devices->messages[0].contains("gone"));
    EXPECT_FALSE(devices->messages[0].contains("fine"));
}

TEST_F(WaitForDeviceResetTest, DeviceBackButNeverCheckedIsGivenUpCountingFromItsReset)
{
    // Back at once but its check never completes (up time never arrives, or it never leaves "resetting"): it
    // shows life on every pass, yet the give-up counts from its reset, and other devices' progress does not
    // put it off. A neighbour that never settles holds the wait up to its own give-up, which still names it.
    struct Case
    {
        const char* what;
        int busyRuns; // another device restarts over and over for these runs
        int minRuns, maxRuns;
    };
    const Case cases[] = {
        { "alone", 0, 115, 130 },
        { "beside a busy device", 100, 115, 130 },
        { "beside a device that never settles", 1000, 595, 610 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetUpRunner();
        auto& d = devices->Add("mute", 77);
        devices->Add("busy", 77);
        WaitFor(c.busyRuns > 0 ? std::initializer_list<const char*> { "mute", "busy" }
                               : std::initializer_list<const char*> { "mute" });
        ASSERT_EQ(task->Run(true), kAgain);
        GoSilent("mute");
        ComeBack("mute", 0);
        d.upTimeValid = false;

        int result = kAgain, runs = 0;
        for (; runs < 1000 && result == kAgain; ++runs)
        {
            if (runs < c.busyRuns)
            {
                GoSilent("busy");
                ComeBack("busy", 500); // restarted: passes its check at once
            }
            result = RunAgain();
        }
        EXPECT_EQ(result, kFailed);
        EXPECT_GT(runs, c.minRuns);
        EXPECT_LT(runs, c.maxRuns);
        EXPECT_TRUE(devices->journal.contains("query up time mute"));
        EXPECT_FALSE(devices->progressShown);
        ASSERT_EQ(devices->messages.size(), 1);
        EXPECT_TRUE(devices->messages[0].contains("mute"));
    }
}

TEST_F(WaitForDeviceResetTest, DoneDeviceThatRestartsAgainLateGetsItsOwnTime)
{
    // Done soon after its reset, it restarts by itself near the give-up time of that reset while the wait still
    // follows a slow device: its give-up counts from its new silence, so it is not dropped at once.
    devices->Add("station", 77);
    auto& slow = devices->Add("slow", 84);
    WaitFor({ "station", "slow" });
    ASSERT_EQ(task->Run(true), kAgain);
    GoSilent("station");
    GoSilent("slow");
    ComeBack("station", 500);
    ComeBack("slow", 500);
    slow.upTimeValid = false;
    EXPECT_EQ(RunAgain(), kAgain);
    EXPECT_EQ(States(), "7,6");

    RunAgain(99);
    GoSilent("station");
    EXPECT_EQ(RunAgain(10), kAgain);
    EXPECT_EQ(States(), "5,6");
    slow.upTimeValid = true;
    EXPECT_EQ(RunAgain(5), kAgain);
    EXPECT_EQ(States(), "5,7");
    EXPECT_EQ(RunAgain(10), kAgain); // past two minutes from the first reset
    EXPECT_EQ(States(), "5,7");
    ComeBack("station", 1000);
    EXPECT_EQ(RunAgain(), kAgain);
    EXPECT_EQ(States(), "7,7");
    EXPECT_EQ(RunAgain(), kAgain);
    EXPECT_EQ(RunAgain(), kNext);
    EXPECT_TRUE(devices->messages.isEmpty()) << devices->messages.joinIntoString("|");
}

TEST_F(WaitForDeviceResetTest, StatusDescriptionCountsTheStates)
{
    devices->Add("a", 77);
    devices->Add("b", 80);
    WaitFor({ "a", "b" });
    task->Run(true);
    EXPECT_EQ(task->GetStatusDescription(),
              "Operation(0) Waiting(0) Reset(0) Delayed Reset(1) Waiting(1) Lost(0) Recovered(0) Done(0) Start "
              "again(0) ");
}
} // namespace
