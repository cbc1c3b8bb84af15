/*
 * Tests the life of working threads through the reports their manager sends and through their
 * state. A RecordingListener is installed by a ListenerScope and keeps only events of threads
 * passed to Watch, so other threads in the process do not disturb the expected lists. QuickTimer,
 * StubbornThread and WaitingThread stand for a thread that ends normally, one that has to be
 * killed and one that sleeps until woken. Declaration order matters: the listener comes before its
 * scope, so that it is uninstalled before it is destroyed.
 */
#include "protocol/CNMTime.h"
#include "protocol/CNMWorkingThread.h"
#include "protocol/CNMWorkingThreadManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

using namespace CNM;

namespace
{
/** Records the reports about the threads it is told to watch. */
class RecordingListener : public WorkingThreadManager::Listener
{
public:
    // Needs the address of a finished object, so the register report from the thread's
    // construction is never among the events.
    void Watch(WorkingThread* t)
    {
        std::lock_guard<std::mutex> l(m);
        watched.push_back(t);
    }

    std::vector<std::string> Events()
    {
        std::lock_guard<std::mutex> l(m);
        return events;
    }
    bool Has(const std::string& e)
    {
        for (auto& x : Events())
            if (x == e)
                return true;
        return false;
    }

    void WTM_OnThreadRegister(WorkingThread* t) override { Add(t, "register"); }
    void WTM_OnThreadUnregister(WorkingThread* t) override { Add(t, "unregister"); }
    void WTM_OnThreadLoopEntry(WorkingThread* t) override { Add(t, "entry"); }
    void WTM_OnThreadLoopExit(WorkingThread* t) override { Add(t, "exit"); }
    void WTM_OnThreadKilled(WorkingThread* t) override { Add(t, "killed"); }
    void WTM_OnThreadStopped(WorkingThread* t) override { Add(t, "stopped"); }

private:
    // Compares addresses only and does not touch the thread. The loop runs on after a match, so a
    // thread watched twice has its events recorded twice.
    void Add(WorkingThread* t, const char* what)
    {
        std::lock_guard<std::mutex> l(m);
        for (auto* w : watched)
            if (w == t)
                events.push_back(what);
    }
    std::mutex m;
    std::vector<WorkingThread*> watched;
    std::vector<std::string> events;
};

// Declare it after the listener, since locals are destroyed in reverse order. The end of the scope
// sets no listener at all instead of the previous one, so two scopes must not be nested.
struct ListenerScope
{
    explicit ListenerScope(WorkingThreadManager::Listener* l) { WorkingThreadManager::getInstance()->SetListener(l); }
    ~ListenerScope() { WorkingThreadManager::getInstance()->SetListener(nullptr); }
};

class QuickTimer : public TimerThread
{
public:
    QuickTimer() : TimerThread("Test:QuickTimer") {}
    // The stop belongs in this class: the thread calls OnTimer and counts in ticks, and both must
    // still exist until it has ended. A base destructor would come too late for that.
    ~QuickTimer() override { stopThread(5000); }
    std::atomic<int> ticks { 0 };

protected:
    void OnTimer(uint32_t) override { ++ticks; }
};

/** Never looks at the stop request: only a forced cancellation ends it. */
class StubbornThread : public WorkingThread
{
public:
    StubbornThread() : WorkingThread("Test:Stubborn") {}
    // Shows that run has been reached, so a test can be sure there is a loop to cancel. The
    // destructor does not stop the thread; the test must do that before deleting it.
    std::atomic<bool> looping { false };

protected:
    void run() override
    {
        for (;;)
        {
            looping = true;
            SleepMs(5);
        }
    }
};

class WaitingThread : public WorkingThread
{
public:
    WaitingThread() : WorkingThread("Test:Waiting") {}
    ~WaitingThread() override { stopThread(2000); }

protected:
    // The wait lasts ten minutes unless the event is signalled. A wake without a stop request only
    // leads to the next wait, so a prompt end needs both the request and the signal.
    void run() override
    {
        while (! threadShouldExit())
            getWakeEvent().wait(600000);
    }
};

// A condition that already holds is accepted without a sleep. The limit only bounds a hang; a test
// that succeeds does not wait for it.
template <class Predicate>
bool PollUntil(Predicate p, uint32_t timeoutMs = 10000)
{
    const uint32_t start = GetMillisecondCounter();
    while (! p())
    {
        if (GetMillisecondCounter() - start > timeoutMs)
            return false;
        SleepMs(5);
    }
    return true;
}
} // namespace

TEST(ProtocolThreads, StopOfNeverStartedThreadReportsNothing)
{
    RecordingListener listener;
    ListenerScope scope(&listener);
    QuickTimer timer;
    listener.Watch(&timer);
    // A stop that waited for the thread would wait out the whole minute.
    const uint32_t start = GetMillisecondCounter();
    timer.stopThread(60000);
    EXPECT_LT(GetMillisecondCounter() - start, 30000u);
    EXPECT_TRUE(listener.Events().empty());
    // The state code is -1 before the first start. The timer test below sees 1 while running and 2
    // after the stop.
    EXPECT_EQ(timer.getStateCode(), -1);
}

TEST(ProtocolThreads, TimerThreadLifeIsReportedInOrder)
{
    RecordingListener listener;
    ListenerScope scope(&listener);
    {
        // The inner block destroys the timer while the listener is still installed, so that
        // unregister is part of the recorded events.
        QuickTimer timer;
        listener.Watch(&timer);
        timer.setPeriod(500);
        ASSERT_TRUE(timer.startThread());
        ASSERT_TRUE(PollUntil([&] { return timer.ticks > 0; }));
        EXPECT_EQ(timer.getStateCode(), 1);
        // The destructor calls stopThread a second time. The expected list has a single "stopped",
        // so stopping an ended thread must report nothing.
        timer.stopThread(5000);
        EXPECT_FALSE(timer.isThreadRunning());
        EXPECT_EQ(timer.getStateCode(), 2);
        EXPECT_EQ(timer.getThreadName(), "Test:QuickTimer");
    }
    // Register came before Watch; the rest must be exactly this, exit before stopped.
    const std::vector<std::string> expected { "entry", "exit", "stopped", "unregister" };
    EXPECT_EQ(listener.Events(), expected);
}

TEST(ProtocolThreads, DestroyingAnEndedTimerReportsOnlyUnregister)
{
    RecordingListener listener;
    ListenerScope scope(&listener);
    auto timer = std::make_unique<QuickTimer>();
    listener.Watch(timer.get());
    timer->setPeriod(10);
    ASSERT_TRUE(timer->startThread());
    timer->stopThread(5000);
    // Taken after the stop, so the difference shows what destruction alone adds.
    const auto before = listener.Events().size();
    timer.reset();
    const auto events = listener.Events();
    ASSERT_EQ(events.size(), before + 1);
    EXPECT_EQ(events.back(), "unregister");
}

TEST(ProtocolThreads, WakeEventEndsAWaitAtOnce)
{
    WaitingThread t;
    ASSERT_TRUE(t.startThread());
    // Gives the thread time to get into its wait, so that the stop has a sleeping thread to wake.
    SleepMs(50);
    // Unwoken, the thread would sleep ten minutes and the stop would wait out its whole minute.
    const uint32_t start = GetMillisecondCounter();
    t.stopThread(60000);
    EXPECT_FALSE(t.isThreadRunning());
    EXPECT_LT(GetMillisecondCounter() - start, 30000u);
}

TEST(ProtocolThreads, ThreadThatIgnoresTheStopIsKilled)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer cannot follow the unwinding of a cancelled thread";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "AddressSanitizer cannot follow the unwinding of a cancelled thread";
#elif __has_feature(thread_sanitizer)
    GTEST_SKIP() << "ThreadSanitizer sees no order between a cancelled thread's last writes and its owner";
#endif
#endif
    RecordingListener listener;
    ListenerScope scope(&listener);
    // Covers a stop that does not wait at all and one that waits 200 ms first. Neither can end
    // normally, because run never looks at the request.
    for (int timeout : { 0, 200 })
    {
        auto* t = new StubbornThread();
        listener.Watch(t);
        ASSERT_TRUE(t->startThread());
        // Waits until the loop is running, so that the cancellation meets a thread inside run.
        ASSERT_TRUE(PollUntil([&] { return t->looping.load(); }));
        t->stopThread(timeout);
        EXPECT_FALSE(t->isThreadRunning());
        EXPECT_TRUE(listener.Has("killed"));
        // Killed and stopped exclude each other: a forced end must not be reported as a normal
        // one.
        EXPECT_FALSE(listener.Has("stopped"));
        // Give the cancellation time to land before the object goes.
        SleepMs(100);
        delete t;
    }
    // The exit report belongs to a loop that ended by itself, which this thread's loop never does.
    EXPECT_FALSE(listener.Has("exit"));
}

TEST(ProtocolThreads, OwnerMayFreeTheThreadAsSoonAsStopReturns)
{
    // Run under the sanitizers, this catches a loop-exit report that touches a freed object.
    for (int i = 0; i < 100; ++i)
    {
        auto* timer = new QuickTimer();
        // With a period of 1 ms and no pause before the stop, the hundred rounds catch the thread
        // at different points: starting, ticking or waiting.
        timer->setPeriod(1);
        ASSERT_TRUE(timer->startThread());
        timer->stopThread(5000);
        delete timer;
    }
}

TEST(ProtocolThreads, ListenerSetLaterSeesOnlyLaterEvents)
{
    QuickTimer timer;
    timer.setPeriod(20);
    ASSERT_TRUE(timer.startThread());
    // Lets the loop entry pass while no listener is installed. If it came later, "entry" would
    // appear in the list.
    SleepMs(50);
    RecordingListener listener;
    // Watched before the listener is installed, so no report can arrive while the thread is still
    // unknown to it.
    listener.Watch(&timer);
    ListenerScope scope(&listener);
    EXPECT_TRUE(listener.Events().empty());
    timer.stopThread(5000);
    // There is no "unregister", because the timer is still alive here. It was declared first and
    // is destroyed last, when the listener has already been taken off.
    const std::vector<std::string> expected { "exit", "stopped" };
    EXPECT_EQ(listener.Events(), expected);
}

TEST(ProtocolThreads, RegistryHoldsLiveThreadsInOrder)
{
    auto* manager = WorkingThreadManager::getInstance();
    QuickTimer a, b;
    // Held for as long as the list is read. It is declared after the timers, so it is released
    // before their destructors run.
    ScopedLock l(manager->GetLock());
    const auto& threads = manager->GetThreadsLocked();
    // Other threads may be registered as well, so only the last two places are checked. Neither
    // timer was started: registration comes with construction, in the order a, b.
    ASSERT_GE(threads.size(), 2u);
    EXPECT_EQ(threads[threads.size() - 2], &a);
    EXPECT_EQ(threads.back(), &b);
}

TEST(ProtocolThreads, AThreadRecordsItsSystemIdAtLoopEntry)
{
    // The id the loop-entry report sees is the one the thread keeps; each start records its own.
    struct IdListener : WorkingThreadManager::Listener
    {
        void WTM_OnThreadLoopEntry(WorkingThread* t) override
        {
            if (t == watched)
                seen = t->getThreadId();
        }
        const WorkingThread* watched = nullptr;
        // Atomic, as it is written by the loop-entry report and read by the test.
        std::atomic<uint32_t> seen { 0 };
    } listener;
    ListenerScope scope(&listener);

    QuickTimer timer;
    listener.watched = &timer;
    EXPECT_EQ(timer.getThreadId(), 0u) << "not started yet";
    for (int run = 0; run < 2; ++run)
    {
        // The tick count is not reset between runs. Waiting for more than the value noted here
        // proves that the new run has passed its loop entry, where a test for more than 0 would
        // succeed at once in the second run.
        const int ticks = timer.ticks;
        ASSERT_TRUE(timer.startThread());
        ASSERT_TRUE(PollUntil([&] { return timer.ticks > ticks; }));
        EXPECT_NE(timer.getThreadId(), 0u);
        // The id has to be that of the new thread, not of the one that called startThread.
        EXPECT_NE(timer.getThreadId(), platform::CurrentThreadId());
        EXPECT_EQ(listener.seen.load(), timer.getThreadId());
        // Stopping ends the round, so the next one starts the same object again. The ids of the
        // two runs are not compared, since the system may hand out the same one twice.
        timer.stopThread(5000);
    }
}
