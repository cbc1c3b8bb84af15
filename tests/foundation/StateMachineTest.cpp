/*
 * Drives a state machine through scenarios, which are lists of task ids run one after another, and
 * checks order, timing and outcome. Scripted tasks return prepared run codes, and tasks and
 * machine callbacks write to one shared journal, so a single list shows how they interleave. The
 * first task runs inside StartScenario; later steps need the message loop, which the tests run
 * until the machine has counted an end.
 */
#include <gtest/gtest.h>

#include <functional>

#include "foundation/KTime.h"
#include "foundation/StateMachine.h"
#include "tests/foundation/FoundationFixture.h"

namespace
{
/** A task whose answers are scripted: answer[i] for its i-th run (the last one repeats). */
struct ScriptedTask : public StateMachine_Task
{
    // The journal is held by reference and must outlive the task. At least one answer is required,
    // since Run always reads one.
    ScriptedTask(int id, StateMachine* owner, std::vector<int> answers, std::vector<juce::String>& journal)
        : StateMachine_Task(id, owner), m_Answers(std::move(answers)), m_Journal(journal)
    {
    }
    // The run is recorded before the hook is called, so whatever the hook sets off comes later in
    // the journal.
    int Run(bool first) override
    {
        runs.push_back({ first, KTime::MonotonicMs() });
        m_Journal.push_back("run " + juce::String(m_Id) + (first ? " first" : " again"));
        if (before)
            before();
        // With answers 3, 3, 0 the third run takes index 2 and returns 0; a fourth would return 0
        // again.
        const size_t i = juce::jmin(runs.size() - 1, m_Answers.size() - 1);
        return m_Answers[i];
    }
    juce::String GetName() override { return "Task" + juce::String(m_Id); }
    juce::String GetStatusDescription() override { return "doing task " + juce::String(m_Id); }

    struct RunRecord
    {
        bool first;
        juce::int64 at;
    };
    std::vector<RunRecord> runs;
    std::function<void()> before;
    std::vector<int> m_Answers;
    std::vector<juce::String>& m_Journal;
};

// Task ids in running order. AddScenario gets the length separately, so the two must be changed
// together.
const int kThreeTasks[] = { 1, 2, 3 };
const int kRetrying[] = { 4, 1 };
const int kFailing[] = { 5, 1 };
const int kTakeover[] = { 6, 1 };
const int kReplacement[] = { 2, 3 };
const int kSlow[] = { 7 };
const int kMissing[] = { 1, 99, 2 };
const int kBadCode[] = { 8, 1 };

class TestMachine : public StateMachine
{
public:
    // The values serve as scenario numbers for StartScenario, so their order must match the order
    // of the AddScenario calls in the constructor.
    enum Scenarios
    {
        S_Three,
        S_Retrying,
        S_Failing,
        S_Takeover,
        S_Replacement,
        S_Slow,
        S_Missing,
        S_BadCode
    };

    explicit TestMachine(std::vector<juce::String>& journal) : m_Journal(journal)
    {
        auto add = [&](int id, std::vector<int> answers) {
            auto* task = new ScriptedTask(id, this, std::move(answers), journal);
            AddTask(task);
            return task;
        };
        // Code 0 means done, go on to the next task.
        for (int id = 1; id <= 3; ++id)
            tasks[id] = add(id, { 0 });
        // Code 3 asks for another run about a second later, so this task runs three times.
        tasks[4] = add(4, { 3, 3, 0 });
        // Code 1 fails the whole scenario.
        tasks[5] = add(5, { 1 });
        tasks[6] = add(6, { 0 });
        // Code 2 also asks for another run, so this task runs twice.
        tasks[7] = add(7, { 2, 0 });
        tasks[8] = add(8, { 42 });
        AddScenario("Three", kThreeTasks, 3);
        AddScenario("Retrying", kRetrying, 2);
        AddScenario("Failing", kFailing, 2);
        AddScenario("Takeover", kTakeover, 2);
        AddScenario("Replacement", kReplacement, 2);
        AddScenario("Slow", kSlow, 1);
        AddScenario("Missing", kMissing, 3);
        AddScenario("BadCode", kBadCode, 2);
    }

    void OnScenarioStart(juce::String& name) override { m_Journal.push_back("start " + name); }
    void OnScenarioEnd(juce::String& name, bool failed) override
    {
        m_Journal.push_back("end " + name + (failed ? " failed" : " ok"));
        endedAt = KTime::MonotonicMs();
        ++ends;
    }
    void OnScenarioProgress(juce::String& name) override { m_Journal.push_back("progress " + name); }

    // Indexed by task id, so entry 0 stays null.
    ScriptedTask* tasks[9] = {};
    juce::int64 endedAt = 0;
    int ends = 0;

private:
    std::vector<juce::String>& m_Journal;
};

class StateMachineTest : public foundationtest::FoundationTest
{
protected:
    // The count covers the machine's whole life, so a second scenario on the same machine has to
    // wait for 2.
    bool RunUntilEnded(TestMachine& machine, int ends = 1, int timeoutMs = 15000)
    {
        return m_Loop.RunUntil([&] { return machine.ends >= ends; }, timeoutMs);
    }

    // Lives in the fixture and so outlasts the machines in the test bodies, which refer to it.
    std::vector<juce::String> m_Journal;
};
} // namespace

TEST_F(StateMachineTest, TasksFollowEachOther100MsApart)
{
    TestMachine machine(m_Journal);
    machine.StartScenario(TestMachine::S_Three);
    // The first task runs inside StartScenario.
    ASSERT_EQ(machine.tasks[1]->runs.size(), 1u);
    EXPECT_TRUE(machine.IsBusy());
    ASSERT_TRUE(RunUntilEnded(machine));

    const std::vector<juce::String> expected { "start Three",    "run 1 first", "progress Three", "run 2 first",
                                               "progress Three", "run 3 first", "progress Three", "end Three ok" };
    EXPECT_EQ(m_Journal, expected);
    // The 5 ms below the nominal 100 leave room for timer and clock rounding.
    EXPECT_GE(machine.tasks[2]->runs[0].at - machine.tasks[1]->runs[0].at, 95);
    EXPECT_GE(machine.tasks[3]->runs[0].at - machine.tasks[2]->runs[0].at, 95);
    // The end is a step of its own, another 100 ms after the last task.
    EXPECT_GE(machine.endedAt - machine.tasks[3]->runs[0].at, 95);
    EXPECT_FALSE(machine.IsBusy());
    EXPECT_EQ(machine.GetCurrentScenario(), -1);
}

TEST_F(StateMachineTest, ARetryCodeRunsTheSameTaskAgainAfterItsDelay)
{
    TestMachine machine(m_Journal);
    machine.StartScenario(TestMachine::S_Retrying);
    ASSERT_TRUE(RunUntilEnded(machine));

    const auto& runs = machine.tasks[4]->runs;
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_TRUE(runs[0].first);
    EXPECT_FALSE(runs[1].first);
    EXPECT_FALSE(runs[2].first);
    EXPECT_GE(runs[1].at - runs[0].at, 990);
    EXPECT_GE(runs[2].at - runs[1].at, 990);
    EXPECT_EQ(machine.tasks[1]->runs.size(), 1u);
    EXPECT_EQ(m_Journal.back(), "end Retrying ok");
}

TEST_F(StateMachineTest, AFailingTaskEndsTheScenario100MsLater)
{
    TestMachine machine(m_Journal);
    machine.StartScenario(TestMachine::S_Failing);
    // Read before the message loop runs, so the failing run and its progress belong to the
    // StartScenario call, while the end comes later.
    EXPECT_EQ(m_Journal.back(), "progress Failing"); // progress at once
    ASSERT_TRUE(RunUntilEnded(machine));

    EXPECT_EQ(m_Journal.back(), "end Failing failed");
    EXPECT_GE(machine.endedAt - machine.tasks[5]->runs[0].at, 95);
    EXPECT_TRUE(machine.tasks[1]->runs.empty());
}

TEST_F(StateMachineTest, APendingScenarioTakesOverAtOnce)
{
    TestMachine machine(m_Journal);
    // The hook runs inside task 6, so the replacement is already pending when that task returns
    // its code.
    machine.tasks[6]->before = [&] { machine.SetPendingScenario(TestMachine::S_Replacement); };
    machine.StartScenario(TestMachine::S_Takeover);

    // The replacement started, and its first task ran, inside the same call.
    const std::vector<juce::String> atOnce { "start Takeover",    "run 6 first", "progress Takeover",
                                             "start Replacement", "run 2 first", "progress Replacement" };
    EXPECT_EQ(m_Journal, atOnce);
    ASSERT_TRUE(RunUntilEnded(machine));
    // Gives any step left over from the replaced scenario time to show up as an extra end or run.
    m_Loop.RunFor(300);

    EXPECT_EQ(machine.ends, 1); // the replaced scenario gets no end
    EXPECT_EQ(m_Journal.back(), "end Replacement ok");
    EXPECT_TRUE(machine.tasks[1]->runs.empty());
}

TEST_F(StateMachineTest, StartScenarioIsRefusedWhileOneRuns)
{
    TestMachine machine(m_Journal);
    machine.StartScenario(TestMachine::S_Retrying);
    machine.StartScenario(TestMachine::S_Three);
    machine.StartScenario(100); // outside the table
    EXPECT_EQ(machine.GetCurrentScenario(), TestMachine::S_Retrying);
    ASSERT_TRUE(RunUntilEnded(machine));
    // Task 2 belongs to Three but not to Retrying, so a run of it would show that the second start
    // was accepted.
    EXPECT_TRUE(machine.tasks[2]->runs.empty());

    // Idle again: accepted.
    machine.StartScenario(TestMachine::S_Three);
    ASSERT_TRUE(RunUntilEnded(machine, 2));
    EXPECT_EQ(m_Journal.back(), "end Three ok");
}

TEST_F(StateMachineTest, OnlyTheFirstRunOfATaskIsTimed)
{
    TestMachine machine(m_Journal);
    machine.tasks[7]->before = [] { juce::Thread::sleep(60); };
    machine.StartScenario(TestMachine::S_Slow);
    ASSERT_TRUE(RunUntilEnded(machine));
    ASSERT_EQ(machine.tasks[7]->runs.size(), 2u); // a first run and a retry, each 60 ms

    const auto lines = LogLines("Long run");
    // Both runs sleep 60 ms, so a single line shows that the retry was not timed.
    ASSERT_EQ(lines.size(), 1) << LogText();
    EXPECT_TRUE(lines[0].contains(";Warning;StateMachine;Long run;"));
    const auto details = lines[0].fromLastOccurrenceOf(";", false, false);
    EXPECT_TRUE(details.matchesWildcard("*ms, doing task 7", false)) << details;
    // The details begin with the duration, and getIntValue reads just those leading digits.
    EXPECT_GE(details.getIntValue(), 60);
}

TEST_F(StateMachineTest, ScenariosThatCannotGoOnEndAsFailed)
{
    struct Case
    {
        int scenario;
        const char* endLine;
        const char* logEvent;
    };
    const Case cases[] = {
        { TestMachine::S_Missing, "end Missing failed", "Unknown task" },     // names a task id nobody has
        { TestMachine::S_BadCode, "end BadCode failed", "Invalid run code" }, // a run code outside 0 to 5
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.endLine);
        // The journal is shared by both cases, while each gets a fresh machine whose end count
        // starts at 0.
        m_Journal.clear();
        TestMachine machine(m_Journal);
        machine.StartScenario(c.scenario);
        ASSERT_TRUE(RunUntilEnded(machine));
        EXPECT_EQ(m_Journal.back(), c.endLine);
        EXPECT_FALSE(machine.IsBusy());
        EXPECT_EQ(LogLines(c.logEvent).size(), 1);
        // In Missing, task 1 runs, id 99 is not found, and task 2 behind it is never reached.
        EXPECT_TRUE(machine.tasks[2]->runs.empty());
    }
}
