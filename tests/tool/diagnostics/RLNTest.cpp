// The partyline table fed by the engine bridge's bus messages: masks, user counts, a bad index, and the
// "Not connected" text until the engine has been connected for more than 2000 ms, on a clock of the test's own.
#include "network/CNMWrapperMessages.h"
#include "network/NetworkModelMessages.h"
#include "tests/tool/header/ShellFixture.h"
#include "tool/diagnostics/Diag_RLN.h"

namespace
{
/** The panel on the test's clock and connect time; counts the messages it handled. */
struct TestRLN : Diag_RLN
{
    juce::int64 _GetConnectTime() const override { return connectTime; }
    juce::int64 _GetNow() const override { return now; }
    void OnMessage(MessageBaseClass* message) override
    {
        Diag_RLN::OnMessage(message);
        ++handled;
    }
    juce::int64 connectTime = 0;
    juce::int64 now = 1000000;
    int handled = 0;
};

class RLNTest : public shelltest::ShellTest
{
protected:
    /** Posts on the bus and waits until the panel has handled it. */
    void Post(MessageBaseClass* message)
    {
        const int before = m_Panel.handled;
        MessageQueue::QueueMessage(message);
        ASSERT_TRUE(m_Loop.RunUntil([&] { return m_Panel.handled > before; }));
    }

    juce::String Column(int columnId)
    {
        juce::StringArray cells;
        for (int row = 0; row < m_Panel.getNumRows(); ++row)
            cells.add(m_Panel.GetCellText(row, columnId));
        return cells.joinIntoString(",");
    }

    TestRLN m_Panel;
};

TEST_F(RLNTest, MasksAndUserCountsFillTheirColumns)
{
    m_Panel.StartMonitoring();
    EXPECT_EQ(m_Panel.getNumRows(), 32);
    EXPECT_EQ(m_Panel.GetCellText(31, Diag_RLN::CID_Partyline), "31");

    Post(new CNMRLNCallStatusChange(0x5)); // bits 0 and 2
    EXPECT_EQ(Column(Diag_RLN::CID_Call), "C,,C" + juce::String::repeatedString(",", 29));

    struct Case
    {
        MessageBaseClass* message;
        int column;
        const char* mark;
    };
    const Case cases[] = {
        { new CNMRLNAlarmStatusChange(0x80000000u), Diag_RLN::CID_Alarm, "A" },
        { new CNMRLNFlagsStatusChange(0x80000000u), Diag_RLN::CID_Flag, "F" },
        { new CNMRLNSystemGPOStatesChange(0x80000000u), Diag_RLN::CID_GPO, "G" },
        { new CNMRLNKillPartyline(0x80000000u), Diag_RLN::CID_Kill, "K" },
    };
    for (const auto& c : cases)
    {
        Post(c.message);
        EXPECT_EQ(Column(c.column), juce::String::repeatedString(",", 31) + c.mark) << c.mark;
    }

    Post(new CNMRLNUsedPartylineChange(3, 7));
    Post(new CNMRLNUsedPartylineChange(4, (juce::uint32) -5));
    Post(new CNMRLNUsedPartylineChange(32, 9)); // no such partyline
    Post(new CNMRLNUsedPartylineChange(0xFFFFFFFFu, 9));
    EXPECT_EQ(Column(Diag_RLN::CID_Users), "0,0,0,7,-5" + juce::String::repeatedString(",0", 27));

    // A new mask replaces the old one.
    Post(new CNMRLNCallStatusChange(0x2));
    EXPECT_EQ(Column(Diag_RLN::CID_Call), ",C" + juce::String::repeatedString(",", 30));
}

TEST_F(RLNTest, TheTableShowsOnlyOnceConnectedForMoreThanTwoSeconds)
{
    m_Panel.setSize(400, 600);
    m_Panel.StartMonitoring();
    EXPECT_FALSE(m_Panel.GetTable().isVisible()) << "not connected";

    // Connected now: the table waits for a message after the 2000 ms.
    m_Panel.connectTime = m_Panel.now;
    Post(new NetworkModelMessages_OnConnect());
    EXPECT_FALSE(m_Panel.GetTable().isVisible());
    m_Panel.now += 2000;
    Post(new CNMRLNCallStatusChange(0x1));
    EXPECT_FALSE(m_Panel.GetTable().isVisible()) << "exactly 2000 ms is not more";
    m_Panel.now += 1;
    Post(new CNMRLNCallStatusChange(0x3));
    EXPECT_TRUE(m_Panel.GetTable().isVisible());

    // A disconnect hides it and keeps the values; closing the window keeps them updated.
    m_Panel.connectTime = 0;
    Post(new NetworkModelMessages_OnDisconnect());
    EXPECT_FALSE(m_Panel.GetTable().isVisible());
    m_Panel.StopMonitoring();
    Post(new CNMRLNCallStatusChange(0x4));
    EXPECT_EQ(m_Panel.GetCellText(2, Diag_RLN::CID_Call), "C");
    EXPECT_EQ(m_Panel.GetCellText(0, Diag_RLN::CID_Call), "");
}
} // namespace
