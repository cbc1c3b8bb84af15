/*
 * Runs a list of steps one after another on a background thread and stops at the first that fails.
 * Start creates a Task, which picks the work by each step's kind and sends text through Log and
 * Output. These collect it under m_Lock and trigger an asynchronous update, so the listener hears
 * of it on the message thread. Stop sets the exit flag and then kills the process registered as
 * current, which ends the reading loop in RunProcess. Steps must be added while nothing runs,
 * because the task walks the list without a lock.
 */
#include "hub/jobs/KChildProcess.h"

#include "hub/jobs/KCP_Batch.h"
#include "hub/jobs/KCP_CommandLine.h"
#include "hub/jobs/KCP_CustomStep.h"
#include "hub/jobs/KCP_FileCopy.h"

#include <vector>

namespace
{
// Long enough to cost nothing while a child runs, short enough that a stop is seen at once.
constexpr int kReadWaitMs = 50;
constexpr int kReadBufferSize = 65536;

/** The longest start of bytes that ends on a whole UTF-8 character; the rest waits for the next read. */
size_t CompleteUtf8Length(const std::string& bytes)
{
    const size_t size = bytes.size();
    // Looks back from the end for the last byte that starts a character; four bytes suffice, as no
    // UTF-8 character is longer.
    for (size_t back = 1; back <= 4 && back <= size; ++back)
    {
        const auto c = static_cast<unsigned char>(bytes[size - back]);
        // Bytes of the form 10xxxxxx continue a character, so the search goes on to the one
        // before.
        if ((c & 0xC0) == 0x80)
            continue;
        const size_t needed = c < 0x80             ? 1
                              : (c & 0xE0) == 0xC0 ? 2
                              : (c & 0xF0) == 0xE0 ? 3
                              : (c & 0xF8) == 0xF0 ? 4
                                                   : 1;
        // With E2 82 at the end, the lead byte E2 is found at back = 2 but needs 3, so both bytes
        // are held back. Once AC follows, back is 3 and the whole text is released.
        return needed > back ? size - back : size;
    }
    // No lead byte was found: the text is empty or not valid UTF-8. All of it is released, so that
    // broken bytes do not pile up.
    return size;
}
} // namespace

class KChildProcess::Task : public juce::Thread
{
public:
    explicit Task(KChildProcess& owner) : juce::Thread("KChildProcess::Task"), m_Owner(owner) {}

    /** Ends the running step's processes; any thread. */
    void KillCurrent()
    {
        // Held during Kill, so that RunProcess cannot unregister the process and move on in the
        // middle of it.
        const juce::ScopedLock sl(m_CurrentLock);
        if (m_pCurrentProcess != nullptr)
            m_pCurrentProcess->Kill();
    }

    void run() override
    {
        m_iCurrent = 0;
        auto& steps = m_Owner.m_Steps;
        bool failed = false;
        while (! threadShouldExit() && ! failed && m_iCurrent < steps.size())
        {
            auto* step = steps[m_iCurrent];
            bool ok = false;
            // The kind alone decides the cast, so a step class must pass the base the kind that
            // matches its type.
            switch (step->GetKind())
            {
                case KCP_StepBase::Kind_CommandLine:
                {
                    auto* command = static_cast<KCP_CommandLine*>(step);
                    ok = RunProcess(*step, command->m_Process, command->GetCommandLine(), false);
                    break;
                }
                case KCP_StepBase::Kind_Batch:
                {
                    auto* batch = static_cast<KCP_Batch*>(step);
                    ok = RunProcess(*step, batch->m_Process, batch->GetBatchFile().getFullPathName(), true);
                    break;
                }
                case KCP_StepBase::Kind_FileCopy:
                {
                    auto* copy = static_cast<KCP_FileCopy*>(step);
                    m_Owner.Log("Start " + step->GetName() + "\n");
                    step->m_bStarted = true;
                    ok = copy->GetSource().existsAsFile() && copy->GetSource().copyFileTo(copy->GetDestination());
                    // A copy has no process, so 0 or 1 stands in for the exit code in the log.
                    ReportCompletion(*step, ok ? 0 : 1);
                    break;
                }
                case KCP_StepBase::Kind_Custom:
                {
                    m_Owner.Log("Start " + step->GetName() + "\n");
                    step->m_bStarted = true;
                    ok = static_cast<KCP_CustomStep*>(step)->Run();
                    ReportCompletion(*step, ok ? 0 : 1);
                    break;
                }
                // An unknown kind leaves ok false and so ends the queue.
                default: break;
            }
            if (ok)
                ++m_iCurrent;
            else
                failed = true;
        }
        m_Owner.Log("\nJob queue terminated\n");
    }

private:
    void ReportCompletion(const KCP_StepBase& step, int code)
    {
        m_Owner.Log(step.GetName() + " Completed with exit code " + juce::String(code) + "\n");
    }

    /** Starts the process and reads its output until it ends, so a talkative child never blocks on a full pipe;
        a batch file's output goes to the output channel. False on a failed start, a stop or a code other than 0. */
    bool RunProcess(KCP_StepBase& step, platform::CapturedProcess& process, const juce::String& what, bool isBatch)
    {
        m_Owner.Log("Start " + step.GetName() + "\n");
        const auto path = what.toStdString();
        if (! (isBatch ? process.StartScript(path) : process.StartCommandLine(path)))
        {
            m_Owner.Log("*** ERROR: failed to start process " + what + "\n");
            return false;
        }
        step.m_bStarted = true;
        {
            // From here on KillCurrent can reach the process.
            const juce::ScopedLock sl(m_CurrentLock);
            m_pCurrentProcess = &process;
        }
        // A stop that came before the process was registered.
        if (threadShouldExit())
            process.Kill();

        std::string pending;
        std::vector<char> buffer(kReadBufferSize);
        bool running = true;
        for (;;)
        {
            // While the child runs, an empty read waits up to 50 ms before its state is asked
            // again; afterwards the wait is 0 and only what is already there is fetched.
            const int count = process.Read(buffer.data(), kReadBufferSize, running ? kReadWaitMs : 0);
            if (count > 0 && isBatch)
            {
                pending.append(buffer.data(), static_cast<size_t>(count));
                // A read may end inside a character. The incomplete tail stays in pending and is
                // joined to the next piece, so the listener does not get half characters.
                const auto whole = CompleteUtf8Length(pending);
                m_Owner.Output(juce::String::fromUTF8(pending.data(), static_cast<int>(whole)));
                pending.erase(0, whole);
            }
            // More may be waiting, so the child's state is asked only after a read that brought
            // nothing.
            if (count > 0)
                continue;
            // Once the child has ended, what is left in the pipe is read without waiting; children it left
            // running may keep the pipe open, and are not waited for.
            if (count < 0 || ! running)
                break;
            // Does not leave the loop at once: the child may have written between the last read
            // and its end, so at least one more read follows.
            running = process.IsRunning();
        }
        // Reading can end while the child still runs. Its exit code is needed below, so the loop
        // goes on until it has ended, discarding anything still read.
        while (process.IsRunning())
            process.Read(buffer.data(), kReadBufferSize, kReadWaitMs);
        // A character left incomplete at the end gets no further bytes, so it is passed on as it
        // is.
        if (isBatch && ! pending.empty())
            m_Owner.Output(juce::String::fromUTF8(pending.data(), static_cast<int>(pending.size())));
        {
            // Unregistered before the step is left, so that a later stop does not kill a process
            // that is already done with.
            const juce::ScopedLock sl(m_CurrentLock);
            m_pCurrentProcess = nullptr;
        }
        // A stopped step counts as failed and logs no completion, whatever code its process left.
        if (threadShouldExit())
            return false;
        ReportCompletion(step, process.GetExitCode());
        return process.GetExitCode() == 0;
    }

    KChildProcess& m_Owner;
    int m_iCurrent = 0;
    juce::CriticalSection m_CurrentLock;
    platform::CapturedProcess* m_pCurrentProcess = nullptr;
};

KChildProcess::KChildProcess(Listener* listener) : m_pListener(listener) {}

KChildProcess::~KChildProcess()
{
    // The task refers to this object, so it is stopped first. Pending updates are cancelled after
    // that, since the thread may trigger new ones until it ends.
    Stop(10000);
    cancelPendingUpdate();
}

void KChildProcess::AddStep(KCP_StepBase* step)
{
    jassert(! IsRunning());
    step->m_pOwner = this;
    m_Steps.add(step);
}

bool KChildProcess::Start()
{
    // A finished task does not count as running: it is replaced by a new one, which begins again
    // at the first step.
    if (IsRunning())
        return false;
    m_pTask = std::make_unique<Task>(*this);
    m_pTask->startThread();
    return true;
}

bool KChildProcess::Stop(int timeoutMs)
{
    if (m_pTask == nullptr)
        return true;
    // The flag must be set before the kill. If no process is registered yet, RunProcess sees the
    // flag right after registering and kills it itself.
    m_pTask->signalThreadShouldExit();
    m_pTask->KillCurrent();
    // False means the time ran out; the thread is not forced to end and IsRunning stays true until
    // it does.
    return m_pTask->waitForThreadToExit(timeoutMs);
}

bool KChildProcess::IsRunning() const
{
    return m_pTask != nullptr && m_pTask->isThreadRunning();
}

void KChildProcess::Log(const juce::String& text)
{
    {
        const juce::ScopedLock sl(m_Lock);
        // Text is appended, not queued: several calls before the message thread gets round to it
        // arrive as one OnJobLog.
        m_PendingLog += text;
        m_bLogPending = true;
    }
    triggerAsyncUpdate();
}

void KChildProcess::Output(const juce::String& text)
{
    {
        const juce::ScopedLock sl(m_Lock);
        m_PendingOutput += text;
        m_bOutputPending = true;
    }
    triggerAsyncUpdate();
}

void KChildProcess::handleAsyncUpdate()
{
    // One update may carry both kinds of text; output is then delivered ahead of the log,
    // whichever was added first.
    const juce::ScopedLock sl(m_Lock);
    if (m_bOutputPending)
    {
        if (m_pListener != nullptr)
            m_pListener->OnJobOutput(m_PendingOutput);
        m_PendingOutput.clear();
        m_bOutputPending = false;
    }
    if (m_bLogPending)
    {
        if (m_pListener != nullptr)
            m_pListener->OnJobLog(m_PendingLog);
        m_PendingLog.clear();
        m_bLogPending = false;
    }
}
