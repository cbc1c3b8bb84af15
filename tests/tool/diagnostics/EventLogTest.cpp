// The network events table over an event log filled by the test: newest first, an older event kept selected
// and in view while newer ones arrive, the top followed otherwise, and the log emptied once nobody listens.
#include "tests/tool/header/ShellFixture.h"
#include "tool/diagnostics/Diag_EventLog.h"

namespace
{
/** Counts the log's notifications, so that the test waits for the state it checks. */
struct CountingEventLog : Diag_EventLog
{
    using Diag_EventLog::Diag_EventLog;
    void OnThrottledNotification(ThrottledNotificationBroadcaster* b) override
    {
        Diag_EventLog::OnThrottledNotification(b);
        ++notifications;
    }
    int notifications = 0;
};

class EventLogTest : public shelltest::ShellTest
{
protected:
    /** Adds events a millisecond apart (the table finds a pinned event by its time) and waits for the table. */
    void Add(int count, EventLogType type = ELT_RemoteAppStatusChange)
    {
        const int before = m_Panel.notifications;
        for (int i = 0; i < count; ++i)
        {
            const auto stamp = juce::Time::currentTimeMillis();
            while (juce::Time::currentTimeMillis() == stamp)
                juce::Thread::yield();
            m_Log.Add(type, "BP " + juce::String(m_Added), "0x" + juce::String(m_Added));
            ++m_Added;
        }
        ASSERT_TRUE(m_Loop.RunUntil([&] { return m_Panel.notifications > before; }));
    }

    bool RowInView(int row)
    {
        auto& table = m_Panel.GetTable();
        const auto* viewport = table.getViewport();
        const int top = row * table.getRowHeight();
        return top >= viewport->getViewPositionY()
               && top + table.getRowHeight() <= viewport->getViewPositionY() + viewport->getViewHeight();
    }

    NetworkModelEventLog m_Log;
    CountingEventLog m_Panel { &m_Log };
    int m_Added = 0;
};

TEST_F(EventLogTest, NewestFirstPinnedRowFollowedAndTheLogEmptiedWhenClosed)
{
    m_Panel.setSize(600, 20 + 4 * 22); // the header and about four rows
    m_Panel.StartMonitoring();
    EXPECT_EQ(m_Panel.getNumRows(), 0) << "a quiet network shows an empty table";

    Add(1, ELT_NewRemoteApp);
    EXPECT_EQ(m_Panel.getNumRows(), 1);
    EXPECT_EQ(Diag_EventLog::GetCellText(m_Log.Get(0), Diag_EventLog::CID_Type), "NewRemoteApp");
    EXPECT_EQ(Diag_EventLog::GetCellText(m_Log.Get(0), Diag_EventLog::CID_Name), "BP 0");

    Add(5);
    m_Panel.GetTable().selectRow(3);
    const auto pinned = m_Log.Get(3);
    EXPECT_EQ(m_Panel.GetPinnedTime().toMilliseconds(), pinned.m_Time);

    Add(2);
    EXPECT_EQ(m_Panel.GetTable().getSelectedRow(), 5);
    EXPECT_EQ(m_Log.Get(5).m_Details, pinned.m_Details) << "the same event, two rows further down";
    EXPECT_EQ(m_Panel.GetTable().getNumSelectedRows(), 1);
    EXPECT_TRUE(RowInView(5));

    // Selecting the newest row is selecting nothing: the table follows the top again.
    m_Panel.GetTable().selectRow(0);
    EXPECT_EQ(m_Panel.GetPinnedTime().toMilliseconds(), 0);
    Add(1);
    EXPECT_EQ(m_Panel.GetTable().getNumSelectedRows(), 0);
    EXPECT_TRUE(RowInView(0));
    EXPECT_EQ(m_Panel.getNumRows(), 9);

    // Closed: the next event empties the log, and the table is empty when shown again.
    m_Panel.StopMonitoring();
    m_Log.Add(ELT_RemoteAppLost, "BP 9", {});
    EXPECT_EQ(m_Log.GetNumEvents(), 0);
    m_Panel.StartMonitoring();
    EXPECT_EQ(m_Panel.getNumRows(), 0);
}

TEST_F(EventLogTest, CellTexts)
{
    const auto time = juce::Time(2026, 4, 3, 9, 5, 7, 123, true).toMilliseconds();
    struct Case
    {
        int type;
        int column;
        const char* text;
    };
    const Case cases[] = {
        { ELT_RemoteAppPresenceConfirmation, Diag_EventLog::CID_Type, "RemoteAppPresenceConfirmation" },
        { ELT_RemoteAppCnCAddressChange, Diag_EventLog::CID_Type, "RemoteAppCnCAddressChange" },
        { 7, Diag_EventLog::CID_Type, "" },
        { 0, Diag_EventLog::CID_Type, "" },
        { ELT_RemoteAppLost, Diag_EventLog::CID_Time, "9:05:07" },
        { ELT_RemoteAppLost, Diag_EventLog::CID_Info, "PS_Lost" },
        { ELT_RemoteAppLost, 5, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Diag_EventLog::GetCellText(NetworkModelEvent(time, c.type, "BP", "PS_Lost"), c.column), c.text)
            << c.type << " " << c.column;

    // Without a log the table is empty and nothing registers.
    Diag_EventLog none(nullptr);
    none.StartMonitoring();
    EXPECT_EQ(none.getNumRows(), 0);
}
} // namespace
