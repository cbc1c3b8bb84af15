// The "RemDevMsgQueue" tab on an engine in a test host that knows a peer which never answers: every step of a
// query's life with its colour and queue size, the empty trace after closing, and the panel destroyed while the
// queue thread is busy.
#include "network/CNMMsgLookup.h"
#include "tests/protocol/EngineTestSupport.h"
#include "tests/protocol/ScriptedPeer.h"
#include "tests/support/MessageLoop.h"
#include "tool/diagnostics/Diag_RemoteDeviceMsgQueue.h"

namespace
{
using testsupport::TestNetwork;
using Item = Diag_RemoteDeviceMsgQueue::LogTable::Item;

// The engine runs in host 0 and the peer in host 1 of a two-host test network; each test builds
// its own panel on the engine's queue.
class QueueTraceTest : public testsupport::MessageLoopTest
{
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_NAMESPACES();
        m_Net = std::make_unique<TestNetwork>(2);
        ASSERT_TRUE(m_Net->IsReady()) << m_Net->GetError();
        m_Peer = std::make_unique<nettest::ScriptedPeer>(*m_Net, 1, "Silent");
        ASSERT_TRUE(m_Host.Start(*m_Net, 0, "Controller"));
        // App() is asked only once discovery has made the peer known, since the tests dereference
        // the pointer it returns.
        ASSERT_TRUE(nettest::PollUntil([&] { return m_Host.engine->Knows(m_Peer->GetID()); }));
        m_App = m_Host.engine->App(m_Peer->GetID());
        ASSERT_NE(m_App, nullptr);
    }

    void TearDown() override
    {
        // Users go before what they use: the engine first, then the peer, then the network both
        // were started on. This also runs after a skipped SetUp, when the pointers are still null.
        m_Host.engine.reset();
        m_Peer.reset();
        m_Net.reset();
    }

    CNM::RemoteDeviceMessageQueue& Queue() { return m_Host.engine->GetRemoteApps().GetQueue(); }

    CNMMsgLookup m_Lookup;
    std::unique_ptr<TestNetwork> m_Net;
    std::unique_ptr<nettest::ScriptedPeer> m_Peer;
    nettest::EngineHost m_Host;
    // Borrowed from the engine, so it dangles once TearDown resets the engine.
    CNM::RemoteApp* m_App = nullptr;
};

TEST_F(QueueTraceTest, AQueryToASilentPeerIsQueuedSentRetriedAndDropped)
{
    Diag_RemoteDeviceMsgQueue panel(&Queue());
    panel.setSize(600, 300);
    // Monitoring starts before the query, otherwise the first "Queue" row would be missing from
    // the trace.
    panel.StartMonitoring();

    ASSERT_NE(m_App->QueryGeneralPurposeString_Async(0x8000001), 0u);
    // "Dropped" is the last step of a query, so once it shows up the trace is complete and can be
    // compared row by row.
    const auto dropped = [&] {
        for (const auto& item : panel.GetTable().GetItems())
            if (item.m_Operation == "Dropped")
                return true;
        return false;
    };
    ASSERT_TRUE(m_Loop.RunUntil(dropped, 10000));

    struct Expected
    {
        const char* operation;
        juce::Colour colour;
        const char* size;
    };
    // One query is sent twice, the countdown going from 1 to 0 before the drop. Only the rows that
    // change the queue show a size: 1 after queueing, 0 after dropping.
    const Expected expected[] = {
        { "Queue", juce::Colours::white, "1" },           { "UDP Send OK", juce::Colours::white, "" },
        { "RetryCntDown #1", juce::Colours::yellow, "" }, { "UDP Send OK", juce::Colours::white, "" },
        { "RetryCntDown #0", juce::Colours::yellow, "" }, { "Dropped", juce::Colours::red, "0" },
    };
    // A copy, so its size stays at six when clearing the queue adds a seventh row to the panel.
    const auto items = panel.GetTable().GetItems();
    // Fatal on a mismatch, because the loop indexes the expected rows by the traced count.
    ASSERT_EQ(items.size(), std::size(expected));
    for (size_t i = 0; i < items.size(); ++i)
    {
        using Table = Diag_RemoteDeviceMsgQueue::LogTable;
        EXPECT_EQ(items[i].m_Operation, expected[i].operation) << i;
        EXPECT_EQ(items[i].m_Colour, expected[i].colour) << i;
        EXPECT_EQ(Table::GetCellText(items[i], Table::CID_QueueSize), expected[i].size) << i;
        EXPECT_EQ(items[i].m_DeviceName, "Silent") << i;
        EXPECT_EQ(items[i].m_Message, "MT_QueryGeneralPurposeString[GPSID_DeviceName]") << i;
    }

    // Clearing the queue is an orange row without device or size.
    Queue().Clear();
    // Checked without running the message loop: the row must be there as soon as Clear() returns.
    ASSERT_EQ(panel.GetTable().GetItems().size(), items.size() + 1);
    const auto clear = panel.GetTable().GetItems().back();
    EXPECT_EQ(clear.m_Operation, "Clear");
    EXPECT_EQ(clear.m_Colour, juce::Colour(juce::Colours::orange));
    EXPECT_EQ(clear.m_DeviceName, "");
    EXPECT_EQ(clear.m_QueueSize, -1);

    // The table follows its newest row; closing the window empties the trace.
    m_Loop.RunFor(50);
    EXPECT_TRUE(panel.GetTable().IsFollowing());
    EXPECT_EQ(panel.GetTable().getNumRows(), (int) items.size() + 1);
    panel.StopMonitoring();
    EXPECT_TRUE(panel.GetTable().GetItems().empty());
    m_App->QueryGeneralPurposeString_Async(0x8000001);
    m_Loop.RunFor(100);
    EXPECT_TRUE(panel.GetTable().GetItems().empty()) << "detached, nothing is traced";
}

TEST_F(QueueTraceTest, ThePanelGoesWhileTheQueueThreadIsBusy)
{
    for (int round = 0; round < 5; ++round)
    {
        auto panel = std::make_unique<Diag_RemoteDeviceMsgQueue>(&Queue());
        panel->StartMonitoring();
        // Twenty different string IDs, 0x8000001 to 0x8000014, give the queue thread work that
        // outlasts the first few rows.
        for (int i = 0; i < 20; ++i)
            m_App->QueryGeneralPurposeString_Async(0x8000001 + (uint32_t) i);
        ASSERT_TRUE(m_Loop.RunUntil([&] { return panel->GetTable().GetItems().size() > 5; }, 10000));
        panel.reset(); // detaches itself: the queue thread must not call into it afterwards
        m_Loop.RunFor(20);
        // Drops the queries left over, so that the next round's panel doesn't start on this
        // round's backlog.
        Queue().Clear();
    }
}
} // namespace
