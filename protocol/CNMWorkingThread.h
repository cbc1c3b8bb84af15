#pragma once

#include "platform/Thread.h"
#include "protocol/CNMString.h"
#include "protocol/CNMWaitableEvent.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace CNM
{

/** Base of every engine thread: a named, detached native thread with a heartbeat and a
    state code, registered with the WorkingThreadManager for the whole life of the object.
    The owner starts and stops it; run() is the subclass's loop and must return soon after
    threadShouldExit() becomes true. */
class WorkingThread
{
public:
    explicit WorkingThread(const String& name);
    virtual ~WorkingThread();

    WorkingThread(const WorkingThread&) = delete;
    WorkingThread& operator=(const WorkingThread&) = delete;

    /** Creates and detaches the native thread; false when it could not be created. */
    bool startThread();

    /** Requests a stop and polls for the end of the loop for up to timeoutMs; a thread still
        running then is reported killed and cancelled. 0 only requests and decides at once. */
    void stopThread(int32_t timeoutMs);

    /** Safe from other threads only under the manager's lock, which startThread takes to renew the state. */
    bool isThreadRunning() const noexcept { return m_pState != nullptr && m_pState->running.load(); }
    /** True from a successful start until the stop has been decided. */
    bool hasThreadHandle() const noexcept { return m_HasHandle.load(); }
    /** The system's id of the native thread, recorded when it enters its loop; 0 before. Any thread. */
    uint32_t getThreadId() const noexcept { return m_ThreadId.load(); }
    bool threadShouldExit() const noexcept { return m_StopRequested.load(); }
    const String& getThreadName() const noexcept { return m_Name; }
    int64_t getHeartbeat() const noexcept { return m_Heartbeat.load(); }
    int32_t getStateCode() const noexcept { return (int32_t) m_StateCode.load(); }

    /** Wakes a run() that waits on the wake event. */
    void notify() { m_WakeEvent.signal(); }

    /** The first half of a two-phase stop: asks run() to return, without waiting. */
    void signalThreadShouldExit()
    {
        m_StopRequested = true;
        m_WakeEvent.signal();
    }

protected:
    virtual void run() = 0;

    void setHeartbeatNow() noexcept;
    /** The same with a clock reading the caller already took. */
    void setHeartbeat(uint32_t nowMs) noexcept { m_Heartbeat = (int64_t) nowMs; }
    void setStateCode(int64_t code) noexcept { m_StateCode = code; }
    WaitableEvent& getWakeEvent() noexcept { return m_WakeEvent; }
    void setStopRequested() noexcept { m_StopRequested = true; }

private:
    /** Shared between the object and its native thread, so that the thread's last steps never
        depend on the object still existing once a stop has been decided. */
    struct State
    {
        std::atomic<bool> running { false };
        bool killed = false; // guarded by the manager's lock
    };
    struct StartInfo
    {
        WorkingThread* thread;
        std::shared_ptr<State> state;
    };
    friend class WorkingThreadManager;
    static void threadEntryProc(void* startInfo);

    String m_Name;
    platform::ThreadHandle m_Handle;
    std::atomic<bool> m_HasHandle { false };
    std::atomic<bool> m_StopRequested { false };
    std::atomic<uint32_t> m_ThreadId { 0 };
    std::shared_ptr<State> m_pState;
    WaitableEvent m_StartEvent;
    WaitableEvent m_WakeEvent;
    std::atomic<int64_t> m_Heartbeat { 0 };
    std::atomic<int64_t> m_StateCode { 0xFFFFFFFF };
};

/** A thread that calls OnTimer, then waits its period (or until notify()), until it is asked to stop. */
class TimerThread : public WorkingThread
{
public:
    explicit TimerThread(const String& name) : WorkingThread(name) {}
    ~TimerThread() override;

    void setPeriod(int32_t ms) noexcept { m_PeriodMs = ms; }
    int32_t getPeriod() const noexcept { return m_PeriodMs; }

protected:
    void run() override;
    virtual void OnTimer(uint32_t nowMs) = 0;

private:
    std::atomic<int32_t> m_PeriodMs { 100 };
};

} // namespace CNM
