#include <gtest/gtest.h>

#include <functional>

#include "foundation/KTime.h"
#include "foundation/SharedTimer.h"
#include "tests/foundation/FoundationFixture.h"

namespace
{
/** A shared timer that counts its calls and runs an optional action inside its callback. */
struct TestTimer : public SharedTimer
{
    explicit TestTimer(const juce::String& name) : SharedTimer(name) {}
    void sharedTimerCallback() override
    {
        ++calls;
        times.push_back(KTime::MonotonicMs());
        if (action)
            action();
    }
    int calls = 0;
    std::vector<juce::int64> times;
    std::function<void()> action;
};

class SharedTimerTest : public foundationtest::FoundationTest
{
protected:
    int IndexOf(SharedTimer& timer)
    {
        for (int i = 0; i < m_Timers->GetNumTimers(); ++i)
            if (m_Timers->GetInfo(i).name == timer.GetName())
                return i;
        return -1;
    }
};
} // namespace

TEST_F(SharedTimerTest, PeriodicAndOneShotTimersRunOnTheMessageThread)
{
    TestTimer periodic("periodic");
    TestTimer once("once");
    bool onMessageThread = true;
    periodic.action = [&] { onMessageThread = onMessageThread && juce::MessageManager::existsAndIsCurrentThread(); };

    const auto start = KTime::MonotonicMs();
    periodic.startTimeLoop(100);
    once.startSingleShot(150);
    ASSERT_TRUE(m_Loop.RunUntil([&] { return periodic.calls >= 4; }));
    m_Loop.RunFor(300);

    EXPECT_TRUE(onMessageThread);
    EXPECT_EQ(once.calls, 1);
    EXPECT_FALSE(once.IsArmed());
    EXPECT_TRUE(periodic.IsArmed());
    // Never early: each pass is at least a period after the one before, so the n-th call comes n periods after
    // the start at the soonest. Gaps between calls are not compared: a late call followed by a punctual one is
    // closer than a period on a loaded machine.
    for (size_t i = 0; i < periodic.times.size(); ++i)
        EXPECT_GE(periodic.times[i] - start, 100 * static_cast<juce::int64>(i + 1)) << i;

    const auto info = m_Timers->GetInfo(IndexOf(periodic));
    EXPECT_EQ(info.name, "periodic");
    EXPECT_EQ(info.callCount, periodic.calls);
    EXPECT_EQ(info.periodAtLastFire, 100);
    EXPECT_EQ(info.periodicAtLastFire, 1);
    EXPECT_GE(info.latenessMin, 0);
    EXPECT_GE(info.latenessMax, info.latenessMin);
    EXPECT_GE(info.durationMin, 0);
    EXPECT_GT(info.lastFireTime, 0);

    periodic.startTimeLoop(0);
    EXPECT_FALSE(periodic.IsArmed());
    const int calls = periodic.calls;
    m_Loop.RunFor(300);
    EXPECT_EQ(periodic.calls, calls);
}

TEST_F(SharedTimerTest, SchedulingRules)
{
    TestTimer timer("rules");

    // The same period does not restart a running loop; another period does.
    timer.startTimeLoop(200);
    const auto due = m_Timers->GetInfo(IndexOf(timer)).due;
    juce::Thread::sleep(30);
    timer.startTimeLoop(200);
    EXPECT_EQ(m_Timers->GetInfo(IndexOf(timer)).due, due);
    timer.startTimeLoop(300);
    EXPECT_GE(m_Timers->GetInfo(IndexOf(timer)).due, due + 100 + 25);
    EXPECT_TRUE(timer.IsPeriodic());

    // A single shot replaces the loop; 0 stops either.
    timer.startSingleShot(500);
    EXPECT_FALSE(timer.IsPeriodic());
    EXPECT_TRUE(timer.IsArmed());
    timer.startSingleShot(0);
    EXPECT_FALSE(timer.IsArmed());
    EXPECT_EQ(m_Timers->GetInfo(IndexOf(timer)).due, 0);
}

TEST_F(SharedTimerTest, ACallbackMayRescheduleItsOwnTimer)
{
    // A one-shot that arms itself again from its callback is served again.
    TestTimer chain("chain");
    chain.action = [&] {
        if (chain.calls < 3)
            chain.startSingleShot(50);
    };
    chain.startSingleShot(50);
    ASSERT_TRUE(m_Loop.RunUntil([&] { return chain.calls == 3; }));

    // A periodic timer that turns itself into a single shot is not re-armed periodically.
    TestTimer loop("loop");
    loop.action = [&] {
        if (loop.calls == 1)
            loop.startSingleShot(1000);
    };
    loop.startTimeLoop(50);
    ASSERT_TRUE(m_Loop.RunUntil([&] { return loop.calls == 1; }));
    EXPECT_FALSE(loop.IsPeriodic());
    EXPECT_TRUE(loop.IsArmed());
    m_Loop.RunFor(500);
    EXPECT_EQ(loop.calls, 1);
    ASSERT_TRUE(m_Loop.RunUntil([&] { return loop.calls == 2; }, 5000));
    EXPECT_GE(loop.times[1] - loop.times[0], 990);
    m_Loop.RunFor(300);
    EXPECT_EQ(loop.calls, 2);
    EXPECT_FALSE(loop.IsArmed());
    EXPECT_EQ(chain.calls, 3);
}

TEST_F(SharedTimerTest, ACallbackMayDestroyAnotherTimer)
{
    TestTimer killer("killer");
    auto* victim = new TestTimer("victim");
    TestTimer after("after");
    killer.action = [&] {
        delete victim;
        victim = nullptr;
    };
    killer.startSingleShot(30);
    victim->startSingleShot(30);
    after.startSingleShot(30);
    ASSERT_TRUE(m_Loop.RunUntil([&] { return after.calls == 1; }));
    EXPECT_EQ(victim, nullptr);
    EXPECT_EQ(killer.calls, 1);
}

TEST_F(SharedTimerTest, ASlowPassIsLoggedWithEveryTimerItCalled)
{
    TestTimer first("SlowOne");
    TestTimer second("SlowTwo");
    first.action = [] { juce::Thread::sleep(300); };
    second.action = [] { juce::Thread::sleep(300); };

    // Armed one after the other, the two can (rarely) fall due in different passes; try again then.
    bool samePass = false;
    for (int attempt = 0; attempt < 5 && ! samePass; ++attempt)
    {
        const int calls = first.calls;
        first.startSingleShot(20);
        second.startSingleShot(20);
        ASSERT_TRUE(m_Loop.RunUntil([&] { return first.calls == calls + 1 && second.calls == calls + 1; }));
        samePass = m_Timers->GetInfo(IndexOf(first)).lastFireTime == m_Timers->GetInfo(IndexOf(second)).lastFireTime;
    }
    ASSERT_TRUE(samePass);

    juce::StringArray lines;
    for (const auto& line : LogLines("Long loop processing time"))
        if (line.contains(" item triggered > SlowOne("))
            lines.add(line);
    ASSERT_EQ(lines.size(), 1) << LogText();
    EXPECT_TRUE(lines[0].contains(";Warning;SharedTimer;Long loop processing time;"));
    const auto details = lines[0].fromLastOccurrenceOf(";", false, false);
    EXPECT_TRUE(details.matchesWildcard("*ms for 3 item triggered > SlowOne(*), SlowTwo(*)", false)) << details;
    EXPECT_GE(details.getLargeIntValue(), 600);
}

TEST_F(SharedTimerTest, GetInfoOfTheManagerAndOfAnIndexPastTheEnd)
{
    TestTimer timer("t");
    timer.startTimeLoop(50);
    ASSERT_TRUE(m_Loop.RunUntil([&] { return timer.calls >= 2; }));

    const auto manager = m_Timers->GetInfo(-1);
    EXPECT_EQ(manager.name, "SharedTimerManager system timer");
    EXPECT_EQ(manager.periodAtLastFire, 20);
    EXPECT_GE(manager.callCount, 2);
    EXPECT_GE(manager.durationMin, 0);

    const auto none = m_Timers->GetInfo(1000);
    EXPECT_TRUE(none.name.isEmpty());
    EXPECT_EQ(none.latenessMin, -1);
    EXPECT_EQ(none.durationMax, -1);
    EXPECT_EQ(none.callCount, 0);
}

TEST_F(SharedTimerTest, TheThreadSleepsBetween20And1000Ms)
{
    // An idle manager still plans a pass about once a second.
    TestTimer idle("idle");
    const auto before = m_Timers->GetInfo(-1).callCount;
    m_Loop.RunFor(2600);
    const auto idlePasses = m_Timers->GetInfo(-1).callCount - before;
    EXPECT_GE(idlePasses, 1);
    EXPECT_LE(idlePasses, 4);

    // A timer due every 5 ms cannot be served more often than the 20 ms sleeps allow.
    TestTimer busy("busy");
    busy.startTimeLoop(5);
    m_Loop.RunFor(1000);
    EXPECT_GE(busy.calls, 1);
    EXPECT_LE(busy.calls, 50);
}

TEST_F(SharedTimerTest, TheLastTimerStopsTheThreadAndANewOneStartsIt)
{
    m_Throttles.reset(); // its local timer would keep the registry from emptying
    {
        TestTimer only("only");
        only.startTimeLoop(50);
        ASSERT_TRUE(m_Loop.RunUntil([&] { return only.calls >= 1; }));
    }
    EXPECT_EQ(m_Timers->GetNumTimers(), 0);
    m_Loop.RunFor(100);
    const auto stopped = m_Timers->GetInfo(-1).callCount;
    m_Loop.RunFor(1500);
    EXPECT_EQ(m_Timers->GetInfo(-1).callCount, stopped);

    TestTimer again("again");
    again.startSingleShot(50);
    ASSERT_TRUE(m_Loop.RunUntil([&] { return again.calls == 1; }));
    EXPECT_GT(m_Timers->GetInfo(-1).callCount, stopped);
}

TEST_F(SharedTimerTest, TheScheduleMayBeChangedFromOtherThreads)
{
    TestTimer timer("remote");
    std::thread other([&] { timer.startSingleShot(50); });
    other.join();
    ASSERT_TRUE(m_Loop.RunUntil([&] { return timer.calls == 1; }));
}
