#include "protocol/CNMWorkingThread.h"

#include "protocol/CNMTime.h"
#include "protocol/CNMWorkingThreadManager.h"

#include <algorithm>

namespace CNM
{

WorkingThread::WorkingThread(const String& name) : m_Name(name)
{
    WorkingThreadManager::getInstance()->_Register(this);
}

WorkingThread::~WorkingThread()
{
    // Subclasses stop their own thread with a real time-out first; this is the last resort.
    if (isThreadRunning())
        stopThread(-1);
    WorkingThreadManager::getInstance()->_Unregister(this);
}

void WorkingThread::setHeartbeatNow() noexcept
{
    m_Heartbeat = (int64_t) GetMillisecondCounter();
}

bool WorkingThread::startThread()
{
    m_StopRequested = false;
    m_HasHandle = false;
    m_StartEvent.reset();
    {
        // The registry's listener reads the state of every thread under this lock.
        auto* manager = WorkingThreadManager::getInstance();
        ScopedLock l(manager->m_Lock);
        m_pState = std::make_shared<State>();
    }

    auto info = std::make_unique<StartInfo>(StartInfo { this, m_pState });
    platform::ThreadHandle handle;
    if (! platform::StartDetachedThread(m_Name.c_str(), &WorkingThread::threadEntryProc, info.get(), handle))
        return false;
    info.release(); // the thread owns it now

    m_Handle = handle;
    m_HasHandle = true;
    m_pState->running = true;
    m_StartEvent.signal();
    return true;
}

void WorkingThread::threadEntryProc(void* startInfo)
{
    std::unique_ptr<StartInfo> info(static_cast<StartInfo*>(startInfo));
    WorkingThread* thread = info->thread;
    auto* manager = WorkingThreadManager::getInstance();

    thread->m_ThreadId = platform::CurrentThreadId();
    manager->NotifyThreadLoopEntry(thread);
    if (thread->m_StartEvent.wait(1000))
        thread->run();

    // Report the exit and clear running in one step under the manager's lock: once running is
    // false the owner may free the object, so nothing after this touches it. A thread that was
    // already reported killed does not touch it at all.
    {
        ScopedLock l(manager->m_Lock);
        if (! info->state->killed)
        {
            if (manager->m_pListener != nullptr)
                manager->m_pListener->WTM_OnThreadLoopExit(thread);
            info->state->running = false;
        }
    }
}

void WorkingThread::stopThread(int32_t timeoutMs)
{
    if (! m_HasHandle && m_pState != nullptr)
        m_pState->running = false;

    if (isThreadRunning())
    {
        m_StopRequested = true;
        m_WakeEvent.signal();

        if (timeoutMs != 0)
        {
            const uint32_t start = GetMillisecondCounter();
            const uint32_t deadline = start + (uint32_t) timeoutMs;
            SleepMs(10);
            for (;;)
            {
                if (! isThreadRunning())
                    break;
                // Compared by difference as the clock wraps; -1 therefore gives one short pause.
                if ((int32_t) (GetMillisecondCounter() - deadline) > 0)
                    break;
                SleepMs(10);
            }
        }

        auto* manager = WorkingThreadManager::getInstance();
        ScopedLock l(manager->m_Lock);
        if (isThreadRunning())
        {
            m_pState->killed = true;
            if (manager->m_pListener != nullptr)
                manager->m_pListener->WTM_OnThreadKilled(this);
            // The thread cannot have left: it clears running only under this lock.
            if (m_HasHandle)
                platform::CancelThread(m_Handle);
            m_pState->running = false;
        }
        else if (manager->m_pListener != nullptr)
        {
            manager->m_pListener->WTM_OnThreadStopped(this);
        }
    }

    m_HasHandle = false;
}

TimerThread::~TimerThread()
{
    stopThread(5000);
}

void TimerThread::run()
{
    while (! threadShouldExit())
    {
        setHeartbeatNow();
        setStateCode(1);
        OnTimer(GetMillisecondCounter());
        // notify() ends the wait early, when the owner has work that should not wait for the tick.
        getWakeEvent().wait((uint32_t) std::max(0, getPeriod()));
    }
    setHeartbeatNow();
    setStateCode(2);
}

} // namespace CNM
