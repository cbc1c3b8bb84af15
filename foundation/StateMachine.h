#pragma once

#include <juce_core/juce_core.h>

#include "foundation/SharedTimer.h"

class StateMachine;

/** One step of a scenario. Run is called once when the task starts (first = true) and again for each retry
    it asked for; its answer is one of the RunCode values. Message thread only. */
class StateMachine_Task
{
public:
    enum RunCode
    {
        RC_Done = 0,       // go on to the next task after 100 ms
        RC_Failed = 1,     // the scenario failed; reported after 100 ms
        RC_Retry200ms = 2, // run this task again after 200 ms
        RC_Retry1000ms = 3,
        RC_Retry2000ms = 4,
        RC_Retry5000ms = 5
    };

    StateMachine_Task(int id, StateMachine* owner) : m_Id(id), m_pOwner(owner) {}
    virtual ~StateMachine_Task() = default;

    virtual int Run(bool first) = 0;
    virtual juce::String GetName() = 0;
    /** What the task is doing, in words; quoted when a run is slow. */
    virtual juce::String GetStatusDescription() = 0;

    int GetId() const noexcept { return m_Id; }

protected:
    int m_Id;
    StateMachine* m_pOwner;
};

/** Runs scenarios, named ordered lists of task ids, one task at a time on the message thread, driven by its
    own shared timer. A subclass fills the task and scenario tables at construction and is told when a
    scenario starts, makes progress and ends. */
class StateMachine : public SharedTimer
{
public:
    struct Scenario
    {
        juce::String name;
        int id;             // its position in the scenario table
        const int* taskIds; // not owned: a constant table
        int taskCount;
    };

    StateMachine();
    ~StateMachine() override;

    /** Starts a scenario when the machine is idle; refused while one runs. */
    void StartScenario(int index);

    /** A task may name the scenario that takes over as soon as its run returns. */
    void SetPendingScenario(int index) noexcept { m_PendingScenario = index; }

    bool IsBusy() const noexcept { return m_Position >= 0; }
    int GetCurrentScenario() const noexcept { return m_CurrentScenario; }
    StateMachine_Task* GetCurrentTask() const noexcept { return m_pCurrentTask; }
    const juce::OwnedArray<Scenario>& GetScenarios() const noexcept { return m_Scenarios; }
    const juce::OwnedArray<StateMachine_Task>& GetTasks() const noexcept { return m_Tasks; }

    void sharedTimerCallback() override;
    juce::String getLastCallbackReason() override;

    virtual void OnScenarioStart(juce::String& scenarioName) = 0;
    virtual void OnScenarioEnd(juce::String& scenarioName, bool failed) = 0;
    virtual void OnScenarioProgress(juce::String& scenarioName) = 0;

protected:
    /** Tables filled by the subclass; the machine owns and deletes their entries. A task added with the id of
        one already there takes its place (a stand-in for a test); not while a scenario runs. */
    void AddTask(StateMachine_Task* task);
    /** Appends a scenario; its id is its position in the table. */
    int AddScenario(const juce::String& name, const int* taskIds, int taskCount);

    void _RunNextTask();
    void _Run(bool first);

private:
    void _EndScenario(bool failed);

    juce::OwnedArray<StateMachine_Task> m_Tasks;
    StateMachine_Task* m_pCurrentTask = nullptr;
    int m_CurrentScenario = -1;
    int m_PendingScenario = -1;
    int m_Position = -1; // next task id to start within the scenario; ≥ 0 while busy
    bool m_Failed = false;
    int m_Retry = 0;
    juce::OwnedArray<Scenario> m_Scenarios;
};
