/*
 * Splits the work between a thread that decides when a pass is wanted and OnTimer on the message
 * thread, which fires the due timers and plans the next pass. They meet in m_PassState: the thread
 * moves it from 0 to 1 and posts the pass, the message thread sets 2 when done, and the thread
 * then reads m_NextDue and returns to 0, so at most one pass is outstanding. The registry lock is
 * held for reading during the whole pass; the thread itself never takes it.
 */
#include "foundation/SharedTimerManager.h"

#include "foundation/KTime.h"
#include "foundation/NSLogger.h"

SharedTimerManager* SharedTimerManager::m_pSTMInstance = nullptr;

namespace
{
constexpr int kMinSleepMs = 20;
constexpr int kMaxSleepMs = 1000;
constexpr int kIdlePassMs = 1000; // a pass is planned at least this often
constexpr int kSlowPassMs = 500;
constexpr int kTimerThreadStopMs = 5000;
} // namespace

SharedTimerManager::SharedTimerManager()
{
    m_Info.name = "SharedTimerManager system timer";
    m_Info.periodAtLastFire = kMinSleepMs;
    m_pSTMInstance = this;
}

SharedTimerManager::~SharedTimerManager()
{
    m_Thread.stopThread(kTimerThreadStopMs);
    if (m_pSTMInstance == this)
        m_pSTMInstance = nullptr;
    const juce::ScopedWriteLock sl(m_RegistryLock);
    m_Registry.clear();
}

void SharedTimerManager::_Register(SharedTimer* timer)
{
    const juce::ScopedWriteLock sl(m_RegistryLock);
    m_Registry.add(timer);
    if (m_pMonitor != nullptr)
        m_pMonitor->OnItemsCountChange();
    if (! m_Thread.isThreadRunning())
    {
        m_Thread.m_SleepMs = kMinSleepMs;
        m_Thread.startThread();
    }
}

void SharedTimerManager::_Unregister(SharedTimer* timer)
{
    const juce::ScopedWriteLock sl(m_RegistryLock);
    m_Registry.removeFirstMatchingValue(timer);
    if (m_pMonitor != nullptr)
        m_pMonitor->OnItemsCountChange();
    // Waiting for the thread under the write lock cannot deadlock, as run() takes no registry
    // lock.
    if (m_Registry.isEmpty())
        m_Thread.stopThread(kTimerThreadStopMs);
}

void SharedTimerManager::SetMonitor(Monitor* monitor)
{
    const juce::ScopedWriteLock sl(m_RegistryLock);
    m_pMonitor = monitor;
}

int SharedTimerManager::GetNumTimers()
{
    const juce::ScopedReadLock sl(m_RegistryLock);
    return m_Registry.size();
}

SharedTimerInfo SharedTimerManager::GetInfo(int index)
{
    const juce::ScopedReadLock sl(m_RegistryLock);
    if (index < 0)
    {
        // The passes do not write m_Info.due; the planned time lives in the atomic m_NextDue and
        // is copied into the snapshot here.
        auto info = m_Info;
        info.due = m_NextDue.load();
        return info;
    }
    if (index < m_Registry.size())
    {
        auto* timer = m_Registry.getUnchecked(index);
        const juce::ScopedLock tl(timer->m_Lock);
        return timer->m_Info;
    }
    return {};
}

void SharedTimerManager::OnTimer(juce::int64 passTime, juce::int64 passMonotonic)
{
    const juce::ScopedReadLock sl(m_RegistryLock);
    const auto passStart = KTime::MonotonicMs();

    ++m_Info.callCount;
    auto nextDue = m_NextDue.load();
    // No time was planned before the first pass, so it has no lateness.
    if (nextDue != 0)
        m_Info.AddLateness(passMonotonic - nextDue);
    nextDue = passMonotonic + kIdlePassMs;

    juce::Array<int> calledIndexes { -1 };
    juce::StringArray calledNames;

    // The size is read again for every timer: a callback may create or destroy timers.
    for (int i = 0; i < m_Registry.size(); ++i)
    {
        auto* timer = m_Registry.getUnchecked(i);
        auto& info = timer->m_Info;

        juce::int64 dueBefore = 0;
        bool fire = false;
        {
            const juce::ScopedLock tl(timer->m_Lock);
            dueBefore = info.due;
            fire = info.armed != 0 && dueBefore != 0 && passMonotonic >= dueBefore;
            if (fire)
            {
                info.periodAtLastFire = info.period;
                info.periodicAtLastFire = info.periodic;
                ++info.callCount;
                if (info.periodic == 0)
                {
                    // Disarmed before the callback, so that the callback may arm it again.
                    info.due = 0;
                    info.armed = 0;
                }
            }
        }

        if (fire)
        {
            const auto t0 = KTime::MonotonicMs();
            // Called without the timer's lock, so other threads can change the schedule meanwhile.
            // The registry stays locked for reading, but JUCE lets a lock's sole reader take it
            // for writing too, which is how a callback can create a timer.
            timer->sharedTimerCallback();
            const auto t1 = KTime::MonotonicMs();

            info.AddLateness(passMonotonic - dueBefore);
            if (info.AddDuration(t1 - t0))
                info.longestCallbackReason = timer->getLastCallbackReason();

            {
                const juce::ScopedLock tl(timer->m_Lock);
                // Rescheduling gives a due time later than the pass, and a stop or a fired single
                // shot gives 0, so an equal value shows that the schedule is still the one that
                // fired.
                if (info.due == dueBefore)
                {
                    // The callback left the schedule alone.
                    if (info.armed != 0 && info.periodic != 0 && info.period != 0)
                    {
                        // Counted from the pass, not from the old due time, so missed periods are
                        // dropped: period 100, due at 1000 and a pass at 1030 give 1130.
                        info.due = passMonotonic + info.period;
                    }
                    else
                    {
                        info.due = 0;
                        info.periodic = 0;
                        info.armed = 0;
                    }
                }
            }

            info.CountCall(passTime);
            info.lastFireTime = passTime;
            calledIndexes.add(i);
            calledNames.add(info.name + "(" + juce::String(info.durationLast) + ")");
        }

        {
            const juce::ScopedLock tl(timer->m_Lock);
            if (info.due != 0)
                nextDue = juce::jmin(nextDue, info.due);
        }
    }

    nextDue = juce::jmax(nextDue, passMonotonic);
    m_NextDue = nextDue;

    m_Info.CountCall(passTime);
    m_Info.lastFireTime = passTime;

    if (m_pMonitor != nullptr)
        m_pMonitor->OnTimersCalled(calledIndexes);

    const auto passDuration = KTime::MonotonicMs() - passStart;
    if (passDuration > kSlowPassMs)
        NSLogger::Write(NSLogger::LevelWarning, "SharedTimer", "Long loop processing time",
                        juce::String(passDuration) + "ms for " + juce::String(calledNames.size() + 1)
                            + " item triggered > " + calledNames.joinIntoString(", "));
    m_Info.AddDuration(passDuration);
}

//==============================================================================
SharedTimerManager::TimerThread::TimerThread(SharedTimerManager& manager)
    : juce::Thread("SharedTimerManager::TimerThread"), m_Manager(manager)
{
}

SharedTimerManager::TimerThread::~TimerThread()
{
    stopThread(kTimerThreadStopMs);
    // Comes after the stop, when the thread can post no more; it drops a pass still waiting in the
    // message queue, which would otherwise run on a destroyed manager.
    cancelPendingUpdate();
}

void SharedTimerManager::TimerThread::run()
{
    while (! threadShouldExit())
    {
        int expected = 0;
        if (m_PassState.compare_exchange_strong(expected, 1))
        {
            // Both clocks are read before the pass is posted, so time spent in the message queue
            // does not count as lateness.
            m_PassTime = KTime::WallClockMs();
            m_PassMonotonic = KTime::MonotonicMs();
            triggerAsyncUpdate();
        }
        else
        {
            // The failed exchange has overwritten expected. If the state is still 1, the pass has
            // not finished, and the thread just waits another interval.
            expected = 2;
            if (m_PassState.compare_exchange_strong(expected, 0))
            {
                const auto untilDue = m_Manager.m_NextDue.load() - KTime::MonotonicMs();
                // A timer due in 350 ms gives 350; one due in 5 ms, or overdue, gives 20.
                m_SleepMs = static_cast<int>(juce::jlimit<juce::int64>(kMinSleepMs, kMaxSleepMs, untilDue));
                if (untilDue < kMinSleepMs + 1)
                    m_SleepMs = kMinSleepMs;
            }
        }
        // Waits can be cut short by stopThread, so shutting down never waits for a whole interval.
        wait(m_SleepMs.load());
    }
}

void SharedTimerManager::TimerThread::handleAsyncUpdate()
{
    m_Manager.OnTimer(m_PassTime.load(), m_PassMonotonic.load());
    // Set only after OnTimer has stored m_NextDue, so the thread works out its sleep from the new
    // value.
    m_PassState.exchange(2);
}
