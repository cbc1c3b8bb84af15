/*
 * Exercises the event log on its own, without a model: events go straight into a
 * NetworkModelEventLog and are read back by position, where 0 is the newest. The log records only
 * while a listener is registered, so the tests register the fixture's listener before adding the
 * events they expect to find. Notifications arrive through the message loop, which only the
 * throttling test runs.
 */
#include "network/NetworkModelEventLog.h"
#include "tests/network/NetworkTestSupport.h"

namespace
{
class CountingListener : public ThrottledNotificationListener
{
public:
    void OnThrottledNotification(ThrottledNotificationBroadcaster*) override { ++calls; }
    int calls = 0;
};

class EventLogTest : public networktest::BusTest
{
protected:
    // Destroys the log while m_Listener still exists. Members go in reverse order of declaration,
    // so without this the listener would go first, and a failed ASSERT can leave it registered.
    ~EventLogTest() override { m_Log.reset(); }

    std::unique_ptr<NetworkModelEventLog> m_Log = std::make_unique<NetworkModelEventLog>();
    CountingListener m_Listener;
};

TEST_F(EventLogTest, RecordsOnlyWhileSomeoneListensAndClearsWhenTheLastOneLeaves)
{
    m_Log->Add(ELT_NewRemoteApp, "BP 1", "");
    EXPECT_EQ(m_Log->GetNumEvents(), 0);

    m_Log->AddNotificationListener(&m_Listener);
    m_Log->Add(ELT_NewRemoteApp, "BP 1", "");
    m_Log->Add(ELT_RemoteAppStatusChange, "BP 1", "0x10");
    ASSERT_EQ(m_Log->GetNumEvents(), 2);
    const auto newest = m_Log->Get(0);
    EXPECT_EQ(newest.m_Type, ELT_RemoteAppStatusChange);
    EXPECT_EQ(newest.m_Source, "BP 1");
    EXPECT_EQ(newest.m_Details, "0x10");
    EXPECT_NEAR((double) newest.m_Time, (double) juce::Time::currentTimeMillis(), 5000.0);
    EXPECT_EQ(m_Log->Get(1).m_Type, ELT_NewRemoteApp);
    EXPECT_EQ(NetworkModelEventLog::GetTypeText(newest.m_Type), "RemoteAppStatusChange");

    // Outside the list: an empty event.
    for (int position : { 2, -1, 1000 })
    {
        // Two events are held, so 2 is the first position past the end.
        const auto e = m_Log->Get(position);
        EXPECT_EQ(e.m_Time, 0) << position;
        EXPECT_EQ(e.m_Type, ELT_None) << position;
        EXPECT_TRUE(e.m_Source.isEmpty() && e.m_Details.isEmpty()) << position;
    }

    // The last listener left: the next event clears the record instead of extending it.
    m_Log->RemoveNotificationListener(&m_Listener);
    // Removing the listener clears nothing by itself; the old events stay readable until the next
    // Add.
    EXPECT_EQ(m_Log->GetNumEvents(), 2);
    m_Log->Add(ELT_RemoteAppLost, "BP 1", "");
    EXPECT_EQ(m_Log->GetNumEvents(), 0);

    // A new listener starts a new record.
    m_Log->AddNotificationListener(&m_Listener);
    m_Log->Add(ELT_RemoteAppLost, "BP 2", "");
    EXPECT_EQ(m_Log->GetNumEvents(), 1);
    EXPECT_EQ(m_Log->Get(0).m_Source, "BP 2");
    m_Log->RemoveNotificationListener(&m_Listener);
}

TEST_F(EventLogTest, KeepsTheNewestEventsUpToItsCap)
{
    m_Log->AddNotificationListener(&m_Listener);
    // The bound is inclusive, so maxEvents + 1 events are added, numbered from 0, and exactly one
    // must drop out.
    for (int i = 0; i <= NetworkModelEventLog::maxEvents; ++i)
        m_Log->Add(ELT_RemoteAppPresenceStatusChange, "BP", juce::String(i));
    EXPECT_EQ(m_Log->GetNumEvents(), NetworkModelEventLog::maxEvents);
    EXPECT_EQ(m_Log->Get(0).m_Details, juce::String(NetworkModelEventLog::maxEvents));
    // The very first event went; the second is now the oldest.
    EXPECT_EQ(m_Log->Get(NetworkModelEventLog::maxEvents - 1).m_Details, "1");
    m_Log->RemoveNotificationListener(&m_Listener);
}

TEST_F(EventLogTest, FindsThePositionOfATimeAndAnswersNoneWhenEmpty)
{
    EXPECT_EQ(m_Log->GetIndexOfTime(juce::Time::getCurrentTime()), -1);
    EXPECT_EQ(m_Log->GetIndexOfTime(juce::Time()), -1);

    m_Log->AddNotificationListener(&m_Listener);
    // Events a few milliseconds apart, so that every time names one event.
    std::vector<juce::int64> times;
    for (int i = 0; i < 7; ++i)
    {
        const auto before = juce::Time::currentTimeMillis();
        // At least 3 ms pass before each event, which keeps the times distinct and leaves room for
        // a time between two neighbours.
        while (juce::Time::currentTimeMillis() < before + 3)
            juce::Thread::sleep(1);
        m_Log->Add(ELT_RemoteAppStatusChange, "BP", juce::String(i));
        // Takes the stamp the log stored, since a clock read here could differ from it.
        times.push_back(m_Log->Get(0).m_Time);
    }
    const int count = m_Log->GetNumEvents();
    ASSERT_EQ(count, 7);

    // Each event's own time gives its own position.
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(m_Log->GetIndexOfTime(juce::Time(times[(size_t) i])), count - 1 - i) << i;

    struct Case
    {
        const char* what;
        juce::int64 time;
        int position;
    };
    // Times outside the record give the nearest end. One millisecond past the third event still
    // gives the third's position: 7 - 1 - 2 = 4.
    const Case cases[] = {
        { "before the oldest", times.front() - 1000, count - 1 },
        { "after the newest", times.back() + 1000, 0 },
        { "between the third and the fourth", times[2] + 1, count - 1 - 2 },
    };
    for (auto& c : cases)
        EXPECT_EQ(m_Log->GetIndexOfTime(juce::Time(c.time)), c.position) << c.what;

    // One event: every time names it.
    m_Log->RemoveNotificationListener(&m_Listener);
    // With no listener this Add empties the seven earlier events and is not recorded itself, so
    // the next one stands alone.
    m_Log->Add(ELT_None, "", "");
    m_Log->AddNotificationListener(&m_Listener);
    m_Log->Add(ELT_NewRemoteApp, "BP", "");
    EXPECT_EQ(m_Log->GetIndexOfTime(juce::Time(0)), 0);
    EXPECT_EQ(m_Log->GetIndexOfTime(juce::Time(m_Log->Get(0).m_Time)), 0);
    m_Log->RemoveNotificationListener(&m_Listener);
}

TEST_F(EventLogTest, ManyEventsWithinTheThrottleGiveOneNotification)
{
    m_Log->AddNotificationListener(&m_Listener);
    for (int i = 0; i < 50; ++i)
        m_Log->Add(ELT_NewRemoteApp, "BP", juce::String(i));
    ASSERT_TRUE(m_Loop.RunUntil([&] { return m_Listener.calls > 0; }, 5000));
    // Keeps the loop running after the first notification so that a surplus second one would be
    // counted.
    m_Loop.RunFor(300);
    EXPECT_EQ(m_Listener.calls, 1);

    // A later event is told again.
    m_Log->Add(ELT_NewRemoteApp, "BP", "late");
    // The counter is not reset, so the second notification brings it to 2.
    ASSERT_TRUE(m_Loop.RunUntil([&] { return m_Listener.calls == 2; }, 5000));
    m_Log->RemoveNotificationListener(&m_Listener);
}
} // namespace
