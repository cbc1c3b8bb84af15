/*
 * Checks how a phase origin and the current time become an on/off state, and how one manager
 * passes each change of that state to its clients. A client joins by being constructed and leaves
 * by being destroyed, and the manager's timer runs only in between. Clients write to one log owned
 * by the fixture, which makes the order between them visible. Ticks arrive only while the test
 * runs the message loop.
 */
#include <gtest/gtest.h>

#include <vector>

#include "foundation/BlinkingTimerManager.h"
#include "foundation/KTime.h"
#include "tests/support/MessageLoop.h"

namespace
{
struct Client : public BlinkingTimer
{
    Client(std::vector<std::pair<int, bool>>& log, int tag, bool enabled) : m_Log(log), m_Tag(tag)
    {
        m_BlinkEnabled = enabled;
    }
    void OnBlinkTimer(bool on) override
    {
        // The log is shared and has no lock, which works because the callbacks come on the message
        // thread.
        EXPECT_TRUE(juce::MessageManager::existsAndIsCurrentThread());
        m_Log.emplace_back(m_Tag, on);
        times.push_back(KTime::WallClockMs());
    }
    std::vector<std::pair<int, bool>>& m_Log;
    int m_Tag;
    std::vector<juce::int64> times;
};

class BlinkingTimerTest : public testsupport::MessageLoopTest
{
protected:
    // Clients are locals of the test bodies, so they are gone before the fixture destroys the
    // manager and the log they refer to.
    BlinkingTimerManager m_Manager;
    std::vector<std::pair<int, bool>> m_Log;
};
} // namespace

TEST_F(BlinkingTimerTest, TheStateAtAGivenTime)
{
    struct Case
    {
        juce::int64 now, origin;
        bool on;
    };
    // The state is on when (now - origin) % 1000 is above 500: 10700 - 10000 = 700 is on, 300 is
    // off, and exactly 500 is still off.
    const Case cases[] = {
        { 1700000000500, 0, false }, { 1700000000501, 0, true },  { 1700000000999, 0, true },
        { 1700000001000, 0, false }, { 1700000000000, 0, false }, { 10700, 10000, true },
        { 10300, 10000, false },     { 9900, 10000, false }, // an origin in the future: negative phase, off
        { 9400, 10000, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(BlinkingTimerManager::BlinkStateAt(c.now, c.origin), c.on) << c.now << " " << c.origin;
}

TEST_F(BlinkingTimerTest, EnabledClientsGetEveryChangeInOrder)
{
    EXPECT_EQ(BlinkingTimerManager::m_pBTMInstance, &m_Manager);
    // The disabled client sits between the other two, so the log must read 1, 3, 1, 3 with no
    // entry from 2.
    Client first(m_Log, 1, true), disabled(m_Log, 2, false), second(m_Log, 3, true);

    // Align the phase to now: off for about 500 ms, then on.
    m_Manager.SetPhaseOrigin(KTime::WallClockMs());
    ASSERT_TRUE(m_Loop.RunUntil([&] { return first.times.size() >= 4; }, 10000));

    for (size_t i = 0; i < m_Log.size(); i += 2)
    {
        EXPECT_EQ(m_Log[i].first, 1);
        // Both clients have to be told in the same tick. If the loop could stop between them, the
        // log would end on an unpaired entry.
        ASSERT_LT(i + 1, m_Log.size());
        EXPECT_EQ(m_Log[i + 1].first, 3);
        EXPECT_EQ(m_Log[i].second, m_Log[i + 1].second);
    }
    // The state alternates; each half lasts about 500 ms (the ticks are 100 ms apart).
    for (size_t i = 1; i < first.times.size(); ++i)
    {
        EXPECT_NE(m_Log[2 * i].second, m_Log[2 * (i - 1)].second);
        EXPECT_GE(first.times[i] - first.times[i - 1], 300);
        EXPECT_LE(first.times[i] - first.times[i - 1], 900);
    }
    // Each change came after the phase crossed its boundary.
    for (size_t i = 0; i < first.times.size(); ++i)
        EXPECT_EQ(m_Log[2 * i].second, BlinkingTimerManager::BlinkStateAt(first.times[i], m_Manager.GetPhaseOrigin()));
}

TEST_F(BlinkingTimerTest, TheTimerRunsWhileAnyClientExists)
{
    EXPECT_FALSE(m_Manager.isTimerRunning());
    {
        Client a(m_Log, 1, true);
        EXPECT_TRUE(m_Manager.isTimerRunning());
        {
            Client b(m_Log, 2, true);
        }
        EXPECT_TRUE(m_Manager.isTimerRunning());
    }
    EXPECT_FALSE(m_Manager.isTimerRunning());
}

TEST_F(BlinkingTimerTest, TheInstancePointerGoesWithTheManager)
{
    {
        // The fixture's manager already exists, so the newer one takes over the pointer. Its end
        // leaves null rather than the earlier manager.
        BlinkingTimerManager other;
        EXPECT_EQ(BlinkingTimerManager::m_pBTMInstance, &other);
    }
    EXPECT_EQ(BlinkingTimerManager::m_pBTMInstance, nullptr);
}
