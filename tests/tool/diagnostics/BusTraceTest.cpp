// The "MsgQueue" tab over a live bus: the 100-row cap, dispatch figures, the discovery filter, pause, the
// highlight of a clicked row's type, and posting from several threads while rows are clicked.
#include "network/NetworkModelMessageTypes.h"
#include "tests/network/NetworkTestSupport.h"
#include "tool/diagnostics/Diag_MsgQueue.h"

#include <functional>
#include <thread>

namespace
{
// Counter listens for both types, so messages of either raise its count; two are needed to tell
// highlighted rows from others.
constexpr int kTraceType = 0x7a01;
constexpr int kOtherType = 0x7a02;

/** A bus message that never merges with a pending one, so every post is queued. */
class TraceMessage : public MessageBaseClass
{
public:
    // Category 0 passes the panel's discovery filter; a test that wants a message filtered passes
    // the discovery category.
    explicit TraceMessage(int typeId = kTraceType, int category = 0)
        : MessageBaseClass(category, typeId, "TraceMessage")
    {
    }

protected:
    // Neither an equal payload nor a hash is ever reported, which leaves the bus no ground for
    // merging.
    bool _ComparePayload(MessageBaseClass*) override { return false; }
    bool _GetPayloadHash(juce::uint64&) override { return false; }
};

/** Counts deliveries; its action runs inside a delivery, after every message posted before it joined the pending
    ones and before the bus reports the dispatch. */
class Counter : public MessageHandler
{
public:
    Counter() : MessageHandler({ kTraceType, kOtherType }) {}
    void OnMessage(MessageBaseClass*) override
    {
        // Raised before the action runs, so the action sees the number of its own delivery: 1
        // during the first.
        ++count;
        // Works on a copy, so an action may replace or clear m_Action while it is running.
        if (auto action = m_Action)
            action();
    }
    int count = 0;
    std::function<void()> m_Action;
};

// The panel monitors from construction on, so whatever a test posts is seen without further setup.
// Posts are delivered while m_Loop runs, which is why the tests run it before they look at rows.
class BusTraceTest : public networktest::BusTest
{
protected:
    BusTraceTest()
    {
        m_Panel = std::make_unique<Diag_MsgQueue>();
        m_Panel->setSize(600, 400);
        m_Panel->StartMonitoring();
    }
    ~BusTraceTest() override
    {
        m_Panel->StopMonitoring();
        m_Panel.reset();
    }

    // Two handlers for the same types, hence the listener count of 2 expected on dispatched rows.
    Counter m_First, m_Second;
    std::unique_ptr<Diag_MsgQueue> m_Panel;
};

TEST_F(BusTraceTest, DispatchFillsLifeTimeAndHandlerCountAndTheHundredAndFirstDropsTheOldest)
{
    // Looked at while the first is delivered: all have joined the pending ones, none is reported dispatched.
    std::vector<Diag_MsgQueue::Row> rows;
    // Takes the snapshot in the first delivery only; later deliveries would show rows already
    // reported as dispatched.
    m_First.m_Action = [&] {
        if (m_First.count == 1)
            rows = m_Panel->GetRows();
    };
    for (int i = 0; i < 101; ++i)
        MessageQueue::QueueMessage(new TraceMessage());
    ASSERT_TRUE(m_Loop.RunUntil([&] { return m_First.count == 101; }, 10000));
    // With 101 posts numbered 1 to 101, number 1 has been dropped and the rows run from 2 to 101,
    // a distance of 99.
    ASSERT_EQ(rows.size(), 100u);
    const auto first = rows.front().m_SequenceNumber;
    EXPECT_EQ(rows.back().m_SequenceNumber, first + 99);
    EXPECT_EQ(rows.front().m_Name, "TraceMessage");
    EXPECT_EQ(Diag_MsgQueue::GetCellText(rows.front(), Diag_MsgQueue::CID_Listeners, 0), "");
    EXPECT_EQ(Diag_MsgQueue::GetCellText(rows.front(), Diag_MsgQueue::CID_LifeTime, rows.front().m_Created + 42),
              "42 ms")
        << "a pending row's life time runs on";

    // The count reaches 101 inside the last delivery, before its dispatch is reported; the loop
    // needs a little longer for that row to be completed.
    m_Loop.RunFor(50);
    rows = m_Panel->GetRows();
    for (const auto& row : rows)
    {
        EXPECT_TRUE(row.m_IsDispatched);
        EXPECT_EQ(row.m_Listeners, 2);
        EXPECT_GE(row.m_Dispatched, row.m_Created);
        // The time passed in is 1000 ms after the dispatch, yet the text must stay at the dispatch
        // time: created at 500 and dispatched at 503 still reads "3 ms".
        EXPECT_EQ(Diag_MsgQueue::GetCellText(row, Diag_MsgQueue::CID_LifeTime, row.m_Dispatched + 1000),
                  juce::String(row.m_Dispatched - row.m_Created) + " ms");
    }
    EXPECT_EQ(m_Panel->GetRowColour(0), juce::Colour(juce::Colours::orange)) << "the followed row's type stands out";
    EXPECT_TRUE(m_Panel->IsFollowing());
    EXPECT_EQ(m_Panel->GetTable().getSelectedRow(), 99) << "following selects the newest row";

    // "Clear" empties; a dispatch of a message whose row is gone adds nothing.
    m_First.m_Action = [&] { m_Panel->buttonClicked(&m_Panel->GetClearButton()); };
    // The action clears the panel during the delivery, when the row exists but its dispatch is
    // still to be reported.
    MessageQueue::QueueMessage(new TraceMessage());
    ASSERT_TRUE(m_Loop.RunUntil([&] { return m_First.count == 102; }, 10000));
    m_Loop.RunFor(100);
    EXPECT_TRUE(m_Panel->GetRows().empty());
}

TEST_F(BusTraceTest, DiscoveryTrafficShowsOnlyWithCNMDiscAndPauseLeavesRowsPending)
{
    // The filter concerns the panel alone: the handler still receives the message while no row
    // appears.
    MessageQueue::QueueMessage(new TraceMessage(kTraceType, NetworkModelMessageTypes::CategoryNetworkSpy));
    ASSERT_TRUE(m_Loop.RunUntil([&] { return m_First.count == 1; }, 10000));
    m_Loop.RunFor(50);
    EXPECT_TRUE(m_Panel->GetRows().empty()) << "discovery traffic is hidden at first";
    m_Panel->buttonClicked(&m_Panel->GetDiscoveryButton());
    EXPECT_TRUE(m_Panel->GetDiscoveryButton().getToggleState());

    // Paused before the dispatch: the row stays pending.
    size_t rowsBeforePause = 0;
    // Counting before the click proves that the row was already there when the pause began.
    m_First.m_Action = [&] {
        rowsBeforePause = m_Panel->GetRows().size();
        m_Panel->buttonClicked(&m_Panel->GetPauseButton());
    };
    MessageQueue::QueueMessage(new TraceMessage(kTraceType, NetworkModelMessageTypes::CategoryNetworkSpy));
    ASSERT_TRUE(m_Loop.RunUntil([&] { return m_First.count == 2; }, 10000));
    // Otherwise the next delivery would click the button again and end the pause.
    m_First.m_Action = nullptr;
    EXPECT_EQ(rowsBeforePause, 1u);
    EXPECT_TRUE(m_Panel->GetPauseButton().getToggleState());
    MessageQueue::QueueMessage(new TraceMessage());
    m_Loop.RunFor(50);
    auto rows = m_Panel->GetRows();
    // The message posted during the pause adds no row, and the earlier row never learns of its
    // dispatch: its listener count stays at -1.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_FALSE(rows[0].m_IsDispatched);
    EXPECT_EQ(rows[0].m_Listeners, -1);
    EXPECT_EQ(m_Panel->GetSelectedTypeId(), kTraceType);
}

TEST_F(BusTraceTest, AClickedRowColoursItsTypeAndAnOlderSelectionStopsFollowing)
{
    // Even rows carry kTraceType and odd rows kOtherType.
    for (int i = 0; i < 6; ++i)
        MessageQueue::QueueMessage(new TraceMessage(i % 2 == 0 ? kTraceType : kOtherType));
    ASSERT_TRUE(m_Loop.RunUntil([&] { return m_First.count == 6; }, 10000));
    m_Loop.RunFor(50);

    // Row 1 is not the newest of the six, so following ends. Row 3 shares its type and is
    // highlighted; row 2 has the other type.
    m_Panel->GetTable().selectRow(1);
    EXPECT_EQ(m_Panel->GetSelectedTypeId(), kOtherType);
    EXPECT_FALSE(m_Panel->IsFollowing());
    EXPECT_EQ(m_Panel->GetRowColour(3), juce::Colour(juce::Colours::orange));
    EXPECT_EQ(m_Panel->GetRowColour(2), juce::Colour(juce::Colours::lightgreen));

    // New rows leave the older selection alone; selecting the newest follows again.
    MessageQueue::QueueMessage(new TraceMessage());
    m_Loop.RunFor(100);
    EXPECT_EQ(m_Panel->GetTable().getSelectedRow(), 1);
    // Index 6 after the seventh message. From here the selection moves along again, to 7 with the
    // next post.
    m_Panel->GetTable().selectRow(m_Panel->getNumRows() - 1);
    EXPECT_TRUE(m_Panel->IsFollowing());
    MessageQueue::QueueMessage(new TraceMessage());
    m_Loop.RunFor(100);
    EXPECT_EQ(m_Panel->GetTable().getSelectedRow(), m_Panel->getNumRows() - 1);
}

// Posts from four threads while this thread clicks and runs the loop, so rows arrive and change
// between selections.
TEST_F(BusTraceTest, FourPostingThreadsWhileRowsAreClicked)
{
    constexpr int kPerThread = 400;
    std::atomic<int> done { 0 };
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t)
        posters.emplace_back([&] {
            for (int i = 0; i < kPerThread; ++i)
                MessageQueue::QueueMessage(new TraceMessage(i % 3 == 0 ? kOtherType : kTraceType));
            ++done;
        });
    // A fixed seed repeats the same series of random numbers; the threads' timing still varies.
    juce::Random random(7);
    while (done.load() < 4)
    {
        const int rows = m_Panel->getNumRows();
        // nextInt needs a bound above zero, and at first there may be no row.
        if (rows > 0)
            m_Panel->GetTable().selectRow(random.nextInt(rows));
        // Toggles on each pass, so posts meet the panel both paused and running.
        m_Panel->buttonClicked(&m_Panel->GetPauseButton());
        m_Loop.RunFor(2);
    }
    for (auto& poster : posters)
        poster.join();
    // Pausing must not hold back the bus: all 1600 messages arrive, since none merge.
    ASSERT_TRUE(m_Loop.RunUntil([&] { return m_First.count == 4 * kPerThread; }, 20000));
    // An upper bound only, because how many rows were taken on depends on when the pauses fell.
    EXPECT_LE(m_Panel->GetRows().size(), 100u);
    m_Panel->StopMonitoring();
    const auto rows = m_Panel->GetRows().size();
    MessageQueue::QueueMessage(new TraceMessage());
    m_Loop.RunFor(50);
    EXPECT_EQ(m_Panel->GetRows().size(), rows) << "stopped, the panel hears nothing";
}
} // namespace
