/*
 * Checks that triggers are gathered into one delayed call on the message thread. A trigger marks
 * an updater as pending; once its span has passed, the running message loop calls the function or
 * the listeners, and the throttle loop stops when nothing is pending. The test body runs on the
 * message thread itself, so calls arrive only while m_Loop runs, and a test triggers first and
 * then lets the loop run. Running it on after the expected call shows that no further one follows.
 */
#include <gtest/gtest.h>

#include <thread>

#include "foundation/KTime.h"
#include "foundation/ThrottledLambaCaller.h"
#include "foundation/ThrottledNotificationBroadcaster.h"
#include "tests/foundation/FoundationFixture.h"

namespace
{
class ThrottleTest : public foundationtest::FoundationTest
{
};

// Writes its tag to a log shared with the other recorders, so the order of the tags is the order
// of notification, and then runs the optional action in the middle of that round.
struct Recorder : public ThrottledNotificationListener
{
    Recorder(std::vector<int>& log, int tag) : m_Log(log), m_Tag(tag) {}
    void OnThrottledNotification(ThrottledNotificationBroadcaster*) override
    {
        m_Log.push_back(m_Tag);
        if (action)
            action();
    }
    std::vector<int>& m_Log;
    int m_Tag;
    std::function<void()> action;
};
} // namespace

TEST_F(ThrottleTest, TenTriggersGiveOneCallAfterTheSpan)
{
    std::vector<juce::int64> calls;
    ThrottledLambaCaller caller("ten", TTS_100ms, [&] { calls.push_back(KTime::MonotonicMs()); });

    const auto first = KTime::MonotonicMs();
    // Ten triggers 5 ms apart take about 50 ms, within the 100 ms span. The loop does not run
    // meanwhile, so the caller is still pending afterwards.
    for (int i = 0; i < 10; ++i)
    {
        caller.TriggerUpdate();
        juce::Thread::sleep(5);
    }
    EXPECT_TRUE(caller.IsPending());
    EXPECT_TRUE(m_Throttles->IsLoopRunning());
    ASSERT_TRUE(m_Loop.RunUntil([&] { return ! calls.empty(); }));
    m_Loop.RunFor(300);

    ASSERT_EQ(calls.size(), 1u);
    // Measured from before the first trigger, so the whole span must have passed.
    EXPECT_GT(calls[0] - first, 100);
    EXPECT_FALSE(caller.IsPending());
    EXPECT_FALSE(m_Throttles->IsLoopRunning()); // nothing pending: the 20 ms loop stops

    // A trigger after the call starts a new period.
    caller.TriggerUpdate();
    ASSERT_TRUE(m_Loop.RunUntil([&] { return calls.size() == 2; }));
}

TEST_F(ThrottleTest, EachSpanIsWaitedFor)
{
    struct Case
    {
        ThrottleTimeSpan span;
        int ms;
    };
    for (const auto& c :
         { Case { TTS_20ms, 20 }, Case { TTS_100ms, 100 }, Case { TTS_500ms, 500 }, Case { TTS_1000ms, 1000 } })
    {
        EXPECT_EQ(TTNIGetMilliseconds(c.span), c.ms);
        // Zero stands for "not called yet" and is what the wait below looks at.
        juce::int64 calledAt = 0;
        ThrottledLambaCaller caller("span", c.span, [&] { calledAt = KTime::MonotonicMs(); });
        const auto start = KTime::MonotonicMs();
        caller.TriggerUpdate();
        ASSERT_TRUE(m_Loop.RunUntil([&] { return calledAt != 0; }));
        EXPECT_GT(calledAt - start, c.ms);
    }
}

TEST_F(ThrottleTest, ADestroyedPendingUpdaterIsNeverCalled)
{
    int calls = 0;
    auto caller = std::make_unique<ThrottledLambaCaller>("doomed", TTS_100ms, [&] { ++calls; });
    caller->TriggerUpdate();
    // Destroyed while its call is due; running the loop past the span would show a call to the
    // dead object.
    caller.reset();
    m_Loop.RunFor(400);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(m_Throttles->IsLoopRunning());
}

TEST_F(ThrottleTest, TheLastAddedListenerHearsFirst)
{
    std::vector<int> log;
    Recorder a(log, 1), b(log, 2), c(log, 3);
    ThrottledNotificationBroadcaster broadcaster("broadcaster", TTS_20ms);
    broadcaster.AddNotificationListener(&a);
    broadcaster.AddNotificationListener(&b);
    broadcaster.AddNotificationListener(&b); // not twice
    broadcaster.AddNotificationListener(&c);

    broadcaster.TriggerUpdate();
    ASSERT_TRUE(m_Loop.RunUntil([&] { return log.size() >= 3; }));
    m_Loop.RunFor(100);
    EXPECT_EQ(log, (std::vector<int> { 3, 2, 1 }));

    // A listener removed during a notification is skipped from then on.
    log.clear();
    // c is notified first, so b is removed while its own turn in the same round is still to come.
    c.action = [&] { broadcaster.RemoveNotificationListener(&b); };
    broadcaster.TriggerUpdate();
    ASSERT_TRUE(m_Loop.RunUntil([&] { return log.size() >= 2; }));
    m_Loop.RunFor(100);
    EXPECT_EQ(log, (std::vector<int> { 3, 1 }));
}

TEST_F(ThrottleTest, ATriggerMadeByAHandlerIsNotLost)
{
    // One updater triggers itself again, the other triggers a second updater that nothing else triggers.
    int selfCalls = 0, otherCalls = 0;
    ThrottledLambaCaller other("other", TTS_100ms, [&] { ++otherCalls; });
    ThrottledLambaCaller self("self", TTS_20ms, [&] {
        // Triggers again in the first call only, otherwise it would go on for ever; the total must
        // be two.
        if (++selfCalls == 1)
            self.TriggerUpdate();
    });
    ThrottledLambaCaller chain("chain", TTS_20ms, [&] { other.TriggerUpdate(); });

    self.TriggerUpdate();
    chain.TriggerUpdate();
    ASSERT_TRUE(m_Loop.RunUntil([&] { return selfCalls == 2 && otherCalls == 1; }, 5000));
    m_Loop.RunFor(200);
    EXPECT_EQ(selfCalls, 2);
    EXPECT_EQ(otherCalls, 1);
    EXPECT_FALSE(m_Throttles->IsLoopRunning());
}

TEST_F(ThrottleTest, TriggersFromOtherThreads)
{
    std::atomic<int> calls { 0 };
    ThrottledLambaCaller caller("threads", TTS_100ms, [&] {
        EXPECT_TRUE(juce::MessageManager::existsAndIsCurrentThread());
        ++calls;
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 1000; ++i)
                caller.TriggerUpdate();
        });
    for (auto& t : threads)
        t.join();
    // The threads are joined before the loop runs, so all 4 * 1000 triggers come before the first
    // call and are gathered into it.
    ASSERT_TRUE(m_Loop.RunUntil([&] { return calls.load() >= 1; }));
    m_Loop.RunFor(300);
    EXPECT_EQ(calls.load(), 1);
}

TEST_F(ThrottleTest, AnEmptyFunctionIsNotCalled)
{
    int later = 0;
    ThrottledLambaCaller empty("empty", TTS_20ms, nullptr);
    ThrottledLambaCaller after("after", TTS_20ms, [&] { ++later; });
    empty.TriggerUpdate();
    after.TriggerUpdate();
    // The second updater has the same span and was triggered later, so its call shows that the
    // empty one's turn has come; that one must no longer be pending.
    ASSERT_TRUE(m_Loop.RunUntil([&] { return later == 1; }));
    EXPECT_FALSE(empty.IsPending());
}
