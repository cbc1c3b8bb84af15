// The contracts of the clock, threads, the recursive mutex and the event, the same cases against each system's
// half: what the protocol engine's threads rely on.
#include "platform/Clock.h"
#include "platform/Event.h"
#include "platform/RecursiveMutex.h"
#include "platform/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Bounds that only tell "never" from "late".
constexpr uint32_t kForeverMs = 20000;
// How long a case waits for what must not happen: a slow machine can only make it pass wrongly.
constexpr auto kQuiet = std::chrono::milliseconds(300);

// Polls up to 1000 times with 20 ms between, about 20 s in all, the same bound as kForeverMs. The
// predicate is tried before the first sleep, so a condition that already holds costs no wait.
// False means the time ran out.
template <typename Predicate>
bool WaitUntil(Predicate predicate)
{
    for (int i = 0; i < 1000; ++i)
    {
        if (predicate())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

/** A function run on a thread of StartDetachedThread. */
struct Job
{
    std::function<void()> body;
    // Atomic because the job's thread sets it while the test thread polls it.
    std::atomic<bool> ended { false };

    // Static, to fit an entry point that takes one void pointer. The thread is detached and works
    // on the Job through that pointer, so a case has to wait for the thread before its Job goes
    // out of scope.
    static void Run(void* argument)
    {
        auto* job = static_cast<Job*>(argument);
        // Set on the way out, also when the stack is unwound by a cancellation.
        struct EndMark
        {
            Job& job;
            ~EndMark() { job.ended = true; }
        } mark { *job };
        job->body();
    }

    bool Start(platform::ThreadHandle& handle) { return platform::StartDetachedThread("contract", &Run, this, handle); }
};

int64_t ElapsedMs(uint64_t since)
{
    // The division rounds down, so a sleep cut short cannot pass: 59,999,999 ns counts as 59 and
    // fails a 60 ms check.
    return (int64_t) ((platform::MonotonicNanoseconds() - since) / 1000000u);
}
} // namespace

TEST(ClockContract, TheClockNeverGoesBackAndASleepLastsAtLeastItsTime)
{
    uint64_t previous = platform::MonotonicNanoseconds();
    for (int i = 0; i < 100000; ++i)
    {
        const uint64_t now = platform::MonotonicNanoseconds();
        // Equal readings are fine, since the clock may be coarser than the loop; a smaller one is
        // not.
        ASSERT_GE(now, previous) << "read " << i;
        previous = now;
    }
    for (const uint32_t ms : { 0u, 1u, 60u, 250u })
    {
        SCOPED_TRACE(ms);
        const uint64_t start = platform::MonotonicNanoseconds();
        platform::SleepMilliseconds(ms);
        EXPECT_GE(ElapsedMs(start), (int64_t) ms);
    }
}

TEST(ThreadContract, ADetachedThreadRunsItsEntryWithItsArgumentOnAnIdOfItsOwn)
{
    std::atomic<uint32_t> threadId { 0 };
    Job job;
    // The id is stored before the Job marks its end, so a test thread that has seen ended also
    // sees the id.
    job.body = [&] { threadId = platform::CurrentThreadId(); };
    platform::ThreadHandle handle;
    ASSERT_TRUE(job.Start(handle));
    ASSERT_TRUE(WaitUntil([&] { return job.ended.load(); }));
    // Zero is the variable's starting value, so this also shows that the entry ran.
    EXPECT_NE(threadId.load(), 0u);
    EXPECT_NE(threadId.load(), platform::CurrentThreadId());
    EXPECT_EQ(platform::CurrentThreadId(), platform::CurrentThreadId());
}

// Each wait is entered on its own thread, which is then cancelled. The Job's end mark proves that
// destructors ran, and wokeNormally staying false proves that the wait did not simply return.
TEST(ThreadContract, ACancelledThreadEndsAtItsWaitWithItsStackUnwound)
{
    struct Case
    {
        const char* name;
        std::function<void(platform::Event&)> wait;
    };
    // Both waits last 60 s, three times what WaitUntil allows, so a thread that merely slept to
    // the end cannot be mistaken for a cancelled one.
    const Case cases[] = {
        { "waiting for an event", [](platform::Event& event) { event.Wait(kForeverMs * 3); } },
        { "sleeping", [](platform::Event&) { platform::SleepMilliseconds(kForeverMs * 3); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        platform::Event event(false);
        std::atomic<bool> waiting { false }, wokeNormally { false };
        Job job;
        job.body = [&] {
            // Set just before the wait, so it tells that the body has started, not that the thread
            // already waits.
            waiting = true;
            c.wait(event);
            wokeNormally = true;
        };
        platform::ThreadHandle handle;
        ASSERT_TRUE(job.Start(handle));
        ASSERT_TRUE(WaitUntil([&] { return waiting.load(); }));
        std::this_thread::sleep_for(std::chrono::milliseconds(50)); // let it reach the wait
        platform::CancelThread(handle);
        ASSERT_TRUE(WaitUntil([&] { return job.ended.load(); })) << "the thread never ended";
        EXPECT_FALSE(wokeNormally.load()) << "the code after the wait ran";

        // The event is still usable after its waiter was cancelled inside it.
        event.Signal();
        // An auto-reset event has one signal to give. A cancelled waiter that still counted could
        // swallow it, and a lock left held inside the event would block here.
        EXPECT_TRUE(event.Wait(kForeverMs));
    }
}

namespace
{
/** The thread-end calls as they ran: which, on which thread, and whether the thread's own code had ended. */
struct ExitLog
{
    // The exit call passes on a single pointer, so the log and the name travel together. An Entry
    // has to live until the thread has made its calls.
    struct Entry
    {
        ExitLog* log;
        std::string name;
    };
    struct Ran
    {
        std::string name;
        uint32_t threadId;
        bool afterBody;
    };

    static void Record(void* argument)
    {
        auto* entry = static_cast<Entry*>(argument);
        std::lock_guard<std::mutex> l(entry->log->lock);
        entry->log->ran.push_back({ entry->name, platform::CurrentThreadId(), entry->log->bodyEnded.load() });
    }
    // Returns a copy, so the caller can look at it without the lock while the thread may still be
    // adding.
    std::vector<Ran> Get()
    {
        std::lock_guard<std::mutex> l(lock);
        return ran;
    }

    std::mutex lock; // guards ran
    std::vector<Ran> ran;
    // Set by the thread's body as its last statement; a call that ran any earlier records false.
    std::atomic<bool> bodyEnded { false };
};
} // namespace

TEST(ThreadContract, CallsAtThreadExitRunOnTheEndingThreadAfterItsCodeLastFirst)
{
    // A thread of StartDetachedThread, and one the C++ library started (as the toolkit's threads are).
    const std::vector<std::string> kinds = { "detached", "std::thread" };
    for (const auto& kind : kinds)
    {
        SCOPED_TRACE(kind);
        ExitLog log;
        ExitLog::Entry first { &log, "first" }, second { &log, "second" };
        std::atomic<uint32_t> threadId { 0 };
        std::atomic<bool> registered { false };
        auto body = [&] {
            threadId = platform::CurrentThreadId();
            // The second call is registered if the first was accepted, so registered is true when
            // both were. The order here is what the reversed order below is measured against.
            registered = platform::CallAtThreadExit(&ExitLog::Record, &first)
                         && platform::CallAtThreadExit(&ExitLog::Record, &second);
            log.bodyEnded = true;
        };
        if (kind == "detached")
        {
            Job job;
            job.body = body;
            platform::ThreadHandle handle;
            ASSERT_TRUE(job.Start(handle));
            // Waits for the log and not for job.ended: the exit calls run after the entry function
            // has returned, which is later than the end mark.
            ASSERT_TRUE(WaitUntil([&] { return log.Get().size() == 2; })) << "the calls never ran";
        }
        else
        {
            // join returns when the thread is gone, its exit calls included, so no polling is
            // needed.
            std::thread(body).join();
        }
        ASSERT_TRUE(registered.load());
        const auto ran = log.Get();
        ASSERT_EQ(ran.size(), 2u);
        EXPECT_EQ(ran[0].name, "second");
        EXPECT_EQ(ran[1].name, "first");
        for (const auto& r : ran)
        {
            EXPECT_EQ(r.threadId, threadId.load()) << r.name;
            EXPECT_TRUE(r.afterBody) << r.name;
        }
    }
}

TEST(EventContract, AutoResetGivesEachSignalToOneWaitManualResetKeepsItUntilReset)
{
    platform::Event automatic(false);
    // A time-out of 0 asks without waiting. It also shows that a new event starts without a
    // signal.
    EXPECT_FALSE(automatic.Wait(0));
    automatic.Signal();
    EXPECT_TRUE(automatic.Wait(0));
    EXPECT_FALSE(automatic.Wait(0)) << "an auto-reset event kept its signal";
    automatic.Signal();
    // Reset takes back a signal that nobody has used yet, for an auto-reset event too.
    automatic.Reset();
    EXPECT_FALSE(automatic.Wait(0));

    platform::Event manual(true);
    manual.Signal();
    EXPECT_TRUE(manual.Wait(0));
    EXPECT_TRUE(manual.Wait(0)) << "a manual-reset event lost its signal";
    manual.Reset();
    EXPECT_FALSE(manual.Wait(0));
}

TEST(EventContract, AWaitEndsAtItsTimeOutOrAtTheSignalOfAnotherThread)
{
    platform::Event event(false);
    const uint64_t start = platform::MonotonicNanoseconds();
    EXPECT_FALSE(event.Wait(120));
    EXPECT_GE(ElapsedMs(start), 120);

    std::thread signaller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        event.Signal();
    });
    EXPECT_TRUE(event.Wait(kForeverMs));
    signaller.join();

    // One signal of an auto-reset event wakes one of two waiters; the other waits out its time.
    std::atomic<int> woken { 0 };
    std::vector<std::thread> waiters;
    // Waiting 1500 ms outlasts the 100 ms pause before the signal, and it lets the loser end by
    // itself and add 0.
    for (int i = 0; i < 2; ++i)
        waiters.emplace_back([&] { woken += event.Wait(1500) ? 1 : 0; });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    event.Signal();
    for (auto& waiter : waiters)
        waiter.join();
    // A signal that woke both would give 2, a lost one 0.
    EXPECT_EQ(woken.load(), 1);

    // A manual-reset event wakes them all.
    platform::Event manual(true);
    woken = 0;
    // The threads were joined above; destroying a std::thread that is still joinable would end the
    // program.
    waiters.clear();
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&] { woken += manual.Wait(kForeverMs) ? 1 : 0; });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    manual.Signal();
    for (auto& waiter : waiters)
        waiter.join();
    EXPECT_EQ(woken.load(), 3);
}

TEST(RecursiveMutexContract, TheOwnerReentersAndOthersWaitUntilEveryLockIsUndone)
{
    platform::RecursiveMutex mutex;
    mutex.Lock();
    // Locking again on the same thread must not block. Two locks now need two unlocks, and the
    // other thread is watched in between.
    mutex.Lock();
    std::atomic<bool> entered { false };
    std::thread other([&] {
        mutex.Lock();
        entered = true;
        mutex.Unlock();
    });
    mutex.Unlock();
    std::this_thread::sleep_for(kQuiet);
    EXPECT_FALSE(entered.load()) << "another thread entered while the owner still held one lock";
    mutex.Unlock();
    other.join();
    EXPECT_TRUE(entered.load());

    // Nested locks on several threads keep a plain counter exact.
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i)
            {
                mutex.Lock();
                mutex.Lock();
                // A separate read and write of a plain variable, so two threads inside at once
                // would lose counts. The total of 80000 holds if the inner Unlock does not let
                // others in.
                counter = counter + 1;
                mutex.Unlock();
                mutex.Unlock();
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(counter, 4 * 20000);
}
