#pragma once

#include <juce_events/juce_events.h>

#include <atomic>

#include "foundation/SharedTimer.h"
#include "foundation/SharedTimerInfo.h"

/** Serves every SharedTimer of the process with one thread: the thread sleeps until the earliest timer is due
    (20 ms to 1000 ms), then has the message thread run one pass, which calls every due timer in registration
    order and keeps per-timer statistics. One manager per process (m_pSTMInstance), owned by the common services. */
class SharedTimerManager
{
public:
    /** A view that shows the statistics (the diagnostics window); called on the message thread. */
    class Monitor
    {
    public:
        virtual ~Monitor() = default;
        /** A timer was created or destroyed. */
        virtual void OnItemsCountChange() = 0;
        /** A pass ended; the registry indexes it called, −1 (the manager) first. */
        virtual void OnTimersCalled(const juce::Array<int>& indexes) = 0;
    };

    SharedTimerManager();
    ~SharedTimerManager();

    /** A snapshot of a record: index −1 (any negative) the manager's own, else the timer at that registry index;
        an index past the end gives an empty record. Message thread. */
    SharedTimerInfo GetInfo(int index);

    /** The number of registered timers. */
    int GetNumTimers();

    /** Attaches (or with nullptr detaches) the monitoring view. */
    void SetMonitor(Monitor* monitor);

    /** One pass at the pass time (wall clock) and its monotonic twin; message thread. */
    void OnTimer(juce::int64 passTime, juce::int64 passMonotonic);

    static SharedTimerManager* m_pSTMInstance;

private:
    friend class SharedTimer;

    class TimerThread : public juce::Thread, private juce::AsyncUpdater
    {
    public:
        explicit TimerThread(SharedTimerManager& manager);
        ~TimerThread() override;
        void run() override;

        std::atomic<int> m_SleepMs { 20 };

    private:
        void handleAsyncUpdate() override;

        SharedTimerManager& m_Manager;
        std::atomic<juce::int64> m_PassTime { 0 };
        std::atomic<juce::int64> m_PassMonotonic { 0 };
        std::atomic<int> m_PassState { 0 }; // 0 idle, 1 pass requested, 2 pass done
    };

    void _Register(SharedTimer* timer);
    void _Unregister(SharedTimer* timer);

    juce::ReadWriteLock m_RegistryLock; // guards m_Registry and m_pMonitor; read for a whole pass
    juce::Array<SharedTimer*> m_Registry;
    SharedTimerInfo m_Info;                   // the manager's own record (passes)
    std::atomic<juce::int64> m_NextDue { 0 }; // monotonic; read by the thread
    Monitor* m_pMonitor = nullptr;
    TimerThread m_Thread { *this };

    JUCE_DECLARE_NON_COPYABLE(SharedTimerManager)
};
