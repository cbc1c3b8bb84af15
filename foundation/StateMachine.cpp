/*
 * Runs a scenario, a list of task ids, step by step on the shared timer. StartScenario runs the
 * first task itself; after a run, _Run arms a single shot, and sharedTimerCallback then ends the
 * scenario, repeats the current task or goes on to the next, as m_Failed and m_Retry tell it.
 * While a scenario runs, m_Position is the index of the next step, not of the current one; the end
 * sets it to −1, which lets another scenario start.
 */
#include "foundation/StateMachine.h"

#include "foundation/KTime.h"
#include "foundation/NSLogger.h"

namespace
{
constexpr int kNextTaskDelayMs = 100;
constexpr int kRetryDelaysMs[] = { 200, 1000, 2000, 5000 }; // run codes 2 to 5
constexpr juce::int64 kLongRunMs = 50;
const char* const kLogSource = "StateMachine";
} // namespace

StateMachine::StateMachine() : SharedTimer("StateMachine") {}

StateMachine::~StateMachine()
{
    stop();
}

int StateMachine::AddScenario(const juce::String& name, const int* taskIds, int taskCount)
{
    // The id is the index in m_Scenarios, which is what StartScenario takes.
    const int id = m_Scenarios.size();
    m_Scenarios.add(new Scenario { name, id, taskIds, taskCount });
    return id;
}

void StateMachine::StartScenario(int index)
{
    if (m_Position >= 0 || ! juce::isPositiveAndBelow(index, m_Scenarios.size()))
        return;

    m_CurrentScenario = index;
    m_PendingScenario = -1;
    m_Position = 0;
    m_Failed = false;
    auto name = m_Scenarios.getUnchecked(index)->name;
    OnScenarioStart(name);
    _RunNextTask();
}

void StateMachine::_RunNextTask()
{
    // A shot armed before a takeover that ended at once on an unknown task can still arrive, with
    // nothing left to run.
    if (m_CurrentScenario < 0)
        return;
    if (m_Failed)
    {
        _EndScenario(true);
        return;
    }

    auto* scenario = m_Scenarios.getUnchecked(m_CurrentScenario);
    // Reached one shot after the last task: with two tasks, m_Position is then 2. A scenario
    // without tasks ends here at once as a success.
    if (m_Position >= scenario->taskCount)
    {
        _EndScenario(false);
        return;
    }

    const int id = scenario->taskIds[m_Position++];
    m_pCurrentTask = nullptr;
    for (auto* task : m_Tasks)
    {
        if (task->GetId() == id)
        {
            m_pCurrentTask = task;
            break;
        }
    }
    if (m_pCurrentTask == nullptr)
    {
        // A scenario that cannot run one of its steps has not done its job.
        NSLogger::Write(NSLogger::LevelError, kLogSource, "Unknown task",
                        scenario->name + ": no task with id " + juce::String(id));
        _EndScenario(true);
        return;
    }

    const auto t0 = KTime::MonotonicMs();
    _Run(true);
    if (KTime::MonotonicMs() - t0 > kLongRunMs)
    {
        // After a takeover the current task belongs to the scenario that took over.
        const auto elapsed = KTime::MonotonicMs() - t0;
        NSLogger::Write(NSLogger::LevelWarning, kLogSource, "Long run",
                        juce::String(elapsed) + "ms, "
                            + (m_pCurrentTask != nullptr ? m_pCurrentTask->GetStatusDescription() : juce::String()));
    }
}

void StateMachine::_Run(bool first)
{
    if (m_pCurrentTask == nullptr)
        return;

    const int code = m_pCurrentTask->Run(first);
    {
        auto name = m_Scenarios.getUnchecked(m_CurrentScenario)->name;
        OnScenarioProgress(name);
    }

    if (code == StateMachine_Task::RC_Done)
    {
        m_Failed = false;
        m_Retry = 0;
        startSingleShot(kNextTaskDelayMs);
    }
    else if (code >= StateMachine_Task::RC_Retry200ms && code <= StateMachine_Task::RC_Retry5000ms)
    {
        m_Retry = 1;
        // With the first retry code at 2, code 4 picks entry 2 of the table: the same task runs
        // again after 2000 ms, with first false.
        startSingleShot(kRetryDelaysMs[code - StateMachine_Task::RC_Retry200ms]);
    }
    else
    {
        // RC_Failed, or a code no task should answer: a scenario that nothing drives would keep the machine
        // busy for ever, so it ends as failed.
        if (code != StateMachine_Task::RC_Failed)
            NSLogger::Write(NSLogger::LevelError, kLogSource, "Invalid run code",
                            juce::String(code) + " from " + m_pCurrentTask->GetName());
        m_Failed = true;
        m_Retry = 0;
        startSingleShot(kNextTaskDelayMs);
    }

    // A takeover waits until the run has returned and overrides its outcome, even a failure. The
    // new scenario's first task runs now, and its shot replaces the one armed above; the old
    // scenario gets no OnScenarioEnd.
    if (m_PendingScenario >= 0 && m_PendingScenario < m_Scenarios.size())
    {
        m_CurrentScenario = m_PendingScenario;
        m_Failed = false;
        m_PendingScenario = -1;
        m_Position = 0;
        auto name = m_Scenarios.getUnchecked(m_CurrentScenario)->name;
        OnScenarioStart(name);
        _RunNextTask();
    }
    else
    {
        m_PendingScenario = -1;
    }
}

void StateMachine::AddTask(StateMachine_Task* task)
{
    // Replacing a task in mid-scenario could leave m_pCurrentTask pointing at the one removed.
    jassert(! IsBusy());
    for (int i = m_Tasks.size(); --i >= 0;)
        if (m_Tasks.getUnchecked(i)->GetId() == task->GetId())
            m_Tasks.remove(i);
    m_Tasks.add(task);
}

void StateMachine::sharedTimerCallback()
{
    if (m_Failed)
        _EndScenario(true);
    else if (m_Retry == 1)
        _Run(false);
    else
        _RunNextTask();
}

juce::String StateMachine::getLastCallbackReason()
{
    return {};
}

void StateMachine::_EndScenario(bool failed)
{
    if (m_CurrentScenario >= 0)
    {
        auto name = m_Scenarios.getUnchecked(m_CurrentScenario)->name;
        // The machine still counts as busy during this call, so a StartScenario made from it is
        // ignored.
        OnScenarioEnd(name, failed);
    }
    m_Position = -1;
    m_CurrentScenario = -1;
    m_Failed = false;
    m_pCurrentTask = nullptr;
}
