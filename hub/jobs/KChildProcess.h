#pragma once

#include "hub/jobs/KCP_StepBase.h"

#include <juce_events/juce_events.h>

#include <memory>

/** The job runner: runs its steps one after another on the thread "KChildProcess::Task", stops at the first that
    fails or at a stop request, and reports each step's start and result (log channel) and the output of batch
    files (output channel) to its listener on the message thread, output before log. The channels may be written
    from any thread; everything else is for the owner's thread. */
class KChildProcess : public juce::AsyncUpdater
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void OnJobLog(const juce::String& text) = 0;
        virtual void OnJobOutput(const juce::String& text) = 0;
    };

    class Task;

    explicit KChildProcess(Listener* listener = nullptr);
    /** Stops a run first. */
    ~KChildProcess() override;

    /** Adds a step at the end (owned); only while no run is going. */
    void AddStep(KCP_StepBase* step);
    int GetNumSteps() const noexcept { return m_Steps.size(); }

    /** Starts a run over the list; false while one is going. */
    bool Start();
    /** Asks the run to stop, ends the running step's processes and everything they started, and waits up to
        timeoutMs for the thread; true when it has ended. */
    bool Stop(int timeoutMs);
    bool IsRunning() const;

    void Log(const juce::String& text);
    void Output(const juce::String& text);

private:
    void handleAsyncUpdate() override;

    juce::OwnedArray<KCP_StepBase> m_Steps;
    juce::CriticalSection m_Lock;
    juce::String m_PendingLog;
    bool m_bLogPending = false;
    juce::String m_PendingOutput;
    bool m_bOutputPending = false;
    Listener* const m_pListener;
    std::unique_ptr<Task> m_pTask;

    JUCE_DECLARE_NON_COPYABLE(KChildProcess)
};
