#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "tests/foundation/FoundationFixture.h"

namespace
{
constexpr int kPlainId = 0x1001;
constexpr int kPayloadId = 0x3005;
constexpr int kOtherId = 0x4002;

std::atomic<int> g_Deleted { 0 };

/** A message that counts its deletion; of one type at most one is pending (the default comparison). */
struct PlainMessage : public MessageBaseClass
{
    explicit PlainMessage(int typeId = kPlainId) : MessageBaseClass(0, typeId, "PlainMessage") {}
    ~PlainMessage() override { ++g_Deleted; }
};

/** A message with a payload: equal only when the payloads are equal. */
struct PayloadMessage : public MessageBaseClass
{
    PayloadMessage(int sender, int value)
        : MessageBaseClass(3, kPayloadId, "PayloadMessage"), m_Sender(sender), m_Value(value)
    {
    }
    ~PayloadMessage() override { ++g_Deleted; }
    bool _ComparePayload(MessageBaseClass* other) override
    {
        auto* o = static_cast<PayloadMessage*>(other);
        return o->m_Sender == m_Sender && o->m_Value == m_Value;
    }
    int m_Sender;
    int m_Value;
};

constexpr int kKeyedId = 0x3006;

/** How a KeyedMessage hashes its payload: well, into a few values, not at all, or not at all when odd. */
enum class HashKind
{
    Spread,
    Colliding,
    None,
    NoneWhenOdd
};

/** A message equal to another of the same value, with the chosen kind of payload hash; it can report its
    deletion. */
struct KeyedMessage : public MessageBaseClass
{
    KeyedMessage(int value, HashKind kind = HashKind::Spread, bool* deleted = nullptr)
        : MessageBaseClass(3, kKeyedId, "KeyedMessage"), m_Value(value), m_Kind(kind), m_pDeleted(deleted)
    {
    }
    ~KeyedMessage() override
    {
        ++g_Deleted;
        if (m_pDeleted != nullptr)
            *m_pDeleted = true;
    }
    bool _ComparePayload(MessageBaseClass* other) override
    {
        return static_cast<KeyedMessage*>(other)->m_Value == m_Value;
    }
    bool _GetPayloadHash(juce::uint64& hash) override
    {
        hash = m_Kind == HashKind::Colliding ? static_cast<juce::uint64>(m_Value % 3)
                                             : _MixHash(0, static_cast<juce::uint32>(m_Value));
        return m_Kind == HashKind::Spread || m_Kind == HashKind::Colliding
               || (m_Kind == HashKind::NoneWhenOdd && m_Value % 2 == 0);
    }
    const int m_Value;
    const HashKind m_Kind;
    bool* const m_pDeleted;
};

struct KeyedHandler : public MessageHandler
{
    KeyedHandler() : MessageHandler({ kKeyedId }) {}
    void OnMessage(MessageBaseClass* message) override
    {
        if (auto action = m_Action)
            action(static_cast<KeyedMessage*>(message));
    }
    std::function<void(KeyedMessage*)> m_Action;
};

struct Received
{
    int handler;
    int typeId;
    juce::int64 sequence;
    int sender = -1;
    int value = -1;
};

/** Records every message it receives, with an optional action run inside OnMessage. */
struct RecordingHandler : public MessageHandler
{
    RecordingHandler(std::vector<Received>& log, int tag, std::initializer_list<int> ids)
        : MessageHandler(ids), m_Log(log), m_Tag(tag)
    {
    }
    void OnMessage(MessageBaseClass* message) override
    {
        Received r { m_Tag, message->GetTypeId(), message->GetSequenceNumber() };
        if (auto* p = dynamic_cast<PayloadMessage*>(message))
        {
            r.sender = p->m_Sender;
            r.value = p->m_Value;
        }
        EXPECT_NE(message->GetDispatchTime(), 0);
        m_Log.push_back(r);
        // A copy: the action may delete this handler, and its own closure with it.
        if (auto action = m_Action)
            action(message);
    }
    std::vector<Received>& m_Log;
    int m_Tag;
    std::function<void(MessageBaseClass*)> m_Action;
};

class MessageQueueTest : public foundationtest::FoundationTest
{
protected:
    MessageQueueTest() { g_Deleted = 0; }

    void Drain() { m_Loop.RunFor(50); }

    std::vector<Received> m_Log;
};
} // namespace

TEST_F(MessageQueueTest, MessagesOfAnyThreadReachTheHandlerInOrderWithSequenceNumbers)
{
    constexpr int kThreads = 4;
    constexpr int kPerThread = 2000;
    // Delivered after the posts, or while they go on, so that the intake is taken in many small pieces.
    for (const bool deliverWhilePosting : { false, true })
    {
        SCOPED_TRACE(deliverWhilePosting);
        g_Deleted = 0;
        m_Log.clear();
        RecordingHandler handler(m_Log, 1, { kPayloadId });

        std::atomic<int> finished { 0 };
        std::vector<std::thread> senders;
        for (int t = 0; t < kThreads; ++t)
            senders.emplace_back([t, &finished] {
                for (int i = 0; i < kPerThread; ++i)
                    MessageQueue::QueueMessage(new PayloadMessage(t, i));
                ++finished;
            });
        if (deliverWhilePosting)
            EXPECT_TRUE(m_Loop.RunUntil([&] { return finished.load() == kThreads; }));
        for (auto& s : senders)
            s.join();

        ASSERT_TRUE(m_Loop.RunUntil([&] { return m_Log.size() == kThreads * kPerThread; }));
        std::vector<int> nextValue(kThreads, 0);
        for (size_t i = 0; i < m_Log.size(); ++i)
        {
            // Accepted in dispatch order: consecutive numbers.
            EXPECT_EQ(m_Log[i].sequence, m_Log[0].sequence + static_cast<juce::int64>(i));
            EXPECT_EQ(m_Log[i].value, nextValue[static_cast<size_t>(m_Log[i].sender)]++);
        }
        EXPECT_EQ(g_Deleted.load(), kThreads * kPerThread);
    }
}

TEST_F(MessageQueueTest, EqualPendingMessagesMergeAndConsumeNoSequenceNumber)
{
    RecordingHandler handler(m_Log, 1, { kPlainId, kPayloadId });
    std::vector<int> deletedAtDelivery;
    handler.m_Action = [&](MessageBaseClass*) { deletedAtDelivery.push_back(g_Deleted.load()); };

    MessageQueue::QueueMessage(new PlainMessage());       // 1
    MessageQueue::QueueMessage(new PlainMessage());       // merged into the pending one
    MessageQueue::QueueMessage(new PayloadMessage(0, 7)); // 2
    MessageQueue::QueueMessage(new PayloadMessage(0, 8)); // 3: another payload
    MessageQueue::QueueMessage(new PayloadMessage(0, 7)); // merged
    Drain();
    // The merged ones went before the first delivery, each delivered one after its own.
    EXPECT_EQ(deletedAtDelivery, (std::vector<int> { 2, 3, 4 }));

    ASSERT_EQ(m_Log.size(), 3u);
    EXPECT_EQ(m_Log[0].typeId, kPlainId);
    EXPECT_EQ(m_Log[0].sequence, 1);
    EXPECT_EQ(m_Log[1].value, 7);
    EXPECT_EQ(m_Log[1].sequence, 2);
    EXPECT_EQ(m_Log[2].value, 8);
    EXPECT_EQ(m_Log[2].sequence, 3);

    // Once dispatched, the same type is accepted again.
    MessageQueue::QueueMessage(new PlainMessage());
    Drain();
    ASSERT_EQ(m_Log.size(), 4u);
    EXPECT_EQ(m_Log[3].sequence, 4);
    EXPECT_EQ(g_Deleted.load(), 6);
}

TEST_F(MessageQueueTest, AMessageNobodyListensToIsDeletedAtOnceAndNeverDeliveredLater)
{
    MessageQueue::QueueMessage(new PlainMessage(kOtherId));
    EXPECT_EQ(g_Deleted.load(), 1);

    RecordingHandler late(m_Log, 1, { kOtherId });
    Drain();
    EXPECT_TRUE(m_Log.empty());

    // A record that has become empty drops messages the same way.
    {
        RecordingHandler gone(m_Log, 2, { kPlainId });
    }
    MessageQueue::QueueMessage(new PlainMessage(kPlainId));
    EXPECT_EQ(g_Deleted.load(), 2);
    Drain();
    EXPECT_TRUE(m_Log.empty());
}

TEST_F(MessageQueueTest, HandlersOfATypeGetItOnceEachInRegistrationOrder)
{
    RecordingHandler first(m_Log, 1, { kPlainId, kPlainId }); // the id listed twice
    RecordingHandler second(m_Log, 2, { kOtherId, kPlainId });
    RecordingHandler third(m_Log, 3, { kPlainId });

    MessageQueue::QueueMessage(new PlainMessage());
    Drain();
    ASSERT_EQ(m_Log.size(), 3u);
    EXPECT_EQ(m_Log[0].handler, 1);
    EXPECT_EQ(m_Log[1].handler, 2);
    EXPECT_EQ(m_Log[2].handler, 3);
}

TEST_F(MessageQueueTest, APassDeliversWhatWasPendingThenTheLoopRunsBeforeLaterPosts)
{
    RecordingHandler handler(m_Log, 1, { kPayloadId });
    std::vector<juce::String> order;
    handler.m_Action = [&](MessageBaseClass* m) {
        const int value = static_cast<PayloadMessage*>(m)->m_Value;
        order.push_back("message " + juce::String(value));
        if (value == 0)
        {
            // Posted behind the update that is running: the loop's own work comes before the next pass.
            juce::MessageManager::callAsync([&order] { order.push_back("loop"); });
            MessageQueue::QueueMessage(new PayloadMessage(0, 10));
        }
    };

    for (int i = 0; i < 3; ++i)
        MessageQueue::QueueMessage(new PayloadMessage(0, i));
    ASSERT_TRUE(m_Loop.RunUntil([&] { return order.size() == 5; }));
    const std::vector<juce::String> expected { "message 0", "message 1", "message 2", "loop", "message 10" };
    EXPECT_EQ(order, expected);
}

TEST_F(MessageQueueTest, ABatchDispatchKeepsOrderAndMergesIntoMessagesNotYetDelivered)
{
    RecordingHandler handler(m_Log, 1, { kPlainId, kPayloadId });
    constexpr int kBacklog = 200; // several clock checks' worth, so a pass may end early under load
    int deletedBefore = -1, deletedSince = -1;
    handler.m_Action = [&](MessageBaseClass* m) {
        auto* p = dynamic_cast<PayloadMessage*>(m);
        if (p != nullptr && p->m_Value == 1 && deletedSince < 0)
            deletedSince = g_Deleted.load() - deletedBefore;
        if (p == nullptr || p->m_Sender != 0 || p->m_Value != 0 || deletedBefore >= 0)
            return;
        // During the first delivery: equal to messages still waiting, so merged; equal to the one being
        // delivered, which is no longer pending, so queued behind the backlog; and a plain one, pending already.
        deletedBefore = g_Deleted.load();
        MessageQueue::QueueMessage(new PayloadMessage(0, kBacklog - 1));
        MessageQueue::QueueMessage(new PayloadMessage(0, 1));
        MessageQueue::QueueMessage(new PlainMessage());
        MessageQueue::QueueMessage(new PayloadMessage(0, 0));
    };

    for (int i = 0; i < kBacklog; ++i)
    {
        MessageQueue::QueueMessage(new PayloadMessage(0, i));
        if (i == kBacklog / 2)
            MessageQueue::QueueMessage(new PlainMessage());
    }
    ASSERT_TRUE(m_Loop.RunUntil([&] { return m_Log.size() == kBacklog + 2; }));
    Drain();
    // The three merged ones had gone when the next message started, with the delivered first one.
    EXPECT_EQ(deletedSince, 3 + 1);
    ASSERT_EQ(m_Log.size(), static_cast<size_t>(kBacklog + 2));

    // Posting order throughout, numbers given in acceptance order, the re-posted first message last.
    std::vector<int> values;
    for (size_t i = 0; i < m_Log.size(); ++i)
    {
        EXPECT_EQ(m_Log[i].sequence, static_cast<juce::int64>(i + 1));
        values.push_back(m_Log[i].typeId == kPlainId ? -1 : m_Log[i].value);
    }
    std::vector<int> expected;
    for (int i = 0; i < kBacklog; ++i)
    {
        expected.push_back(i);
        if (i == kBacklog / 2)
            expected.push_back(-1);
    }
    expected.push_back(0);
    EXPECT_EQ(values, expected);
    EXPECT_EQ(g_Deleted.load(), kBacklog + 1 + 4);
}

TEST_F(MessageQueueTest, AHandlerDestroyedDuringADispatchIsNotCalledAfterwards)
{
    auto* victim = new RecordingHandler(m_Log, 2, { kPlainId });
    RecordingHandler killer(m_Log, 1, { kPlainId });
    auto* later = new RecordingHandler(m_Log, 3, { kPlainId });
    RecordingHandler last(m_Log, 4, { kPlainId });

    // Handler 4 is registered after handler 1, handler 2 before it: removing 3 during the dispatch must
    // neither call it nor skip 4; handler 2 has already run. A new handler made meanwhile waits for the next.
    std::unique_ptr<RecordingHandler> newcomer;
    killer.m_Action = [&](MessageBaseClass*) {
        delete later;
        later = nullptr;
        newcomer = std::make_unique<RecordingHandler>(m_Log, 5, std::initializer_list<int> { kPlainId });
    };

    MessageQueue::QueueMessage(new PlainMessage());
    Drain();
    ASSERT_EQ(m_Log.size(), 3u);
    EXPECT_EQ(m_Log[0].handler, 2);
    EXPECT_EQ(m_Log[1].handler, 1);
    EXPECT_EQ(m_Log[2].handler, 4);

    // A handler that deletes itself.
    m_Log.clear();
    killer.m_Action = nullptr;
    victim->m_Action = [&](MessageBaseClass*) {
        delete victim;
        victim = nullptr;
    };
    MessageQueue::QueueMessage(new PlainMessage());
    Drain();
    ASSERT_EQ(m_Log.size(), 4u);
    EXPECT_EQ(m_Log[0].handler, 2);
    EXPECT_EQ(m_Log[1].handler, 1);
    EXPECT_EQ(m_Log[2].handler, 4);
    EXPECT_EQ(m_Log[3].handler, 5);
    EXPECT_EQ(victim, nullptr);
}

TEST_F(MessageQueueTest, AfterCloseNothingIsDispatchedAndEveryMessageIsDeleted)
{
    RecordingHandler handler(m_Log, 1, { kPlainId, kPayloadId });
    MessageQueue::QueueMessage(new PlainMessage());
    MessageQueue::QueueMessage(new PayloadMessage(0, 1));
    m_Bus->Close();
    EXPECT_EQ(g_Deleted.load(), 2);

    MessageQueue::QueueMessage(new PayloadMessage(0, 2));
    EXPECT_EQ(g_Deleted.load(), 3);
    Drain();
    EXPECT_TRUE(m_Log.empty());
}

TEST_F(MessageQueueTest, TheDebugListenerSeesQueueingAndDispatch)
{
    struct Listener : public MessageQueue::Dbg_Listener
    {
        void MessageQueueDebugHandle(MessageBaseClass* message, bool queued, int handlerCount) override
        {
            events.push_back({ message->GetDescription(), queued, handlerCount });
        }
        struct Event
        {
            juce::String name;
            bool queued;
            int handlers;
        };
        std::vector<Event> events;
    } listener;

    RecordingHandler a(m_Log, 1, { kPlainId });
    RecordingHandler b(m_Log, 2, { kPlainId });
    m_Bus->SetDebugListener(&listener);
    MessageQueue::QueueMessage(new PlainMessage());
    Drain();
    m_Bus->SetDebugListener(nullptr);

    ASSERT_EQ(listener.events.size(), 2u);
    EXPECT_EQ(listener.events[0].name, "PlainMessage");
    EXPECT_TRUE(listener.events[0].queued);
    EXPECT_EQ(listener.events[0].handlers, -1);
    EXPECT_FALSE(listener.events[1].queued);
    EXPECT_EQ(listener.events[1].handlers, 2);
}

TEST_F(MessageQueueTest, DestroyingTheBusDeletesPendingMessagesAndClearsItsInstance)
{
    RecordingHandler handler(m_Log, 1, { kPlainId });
    MessageQueue::QueueMessage(new PlainMessage());
    EXPECT_EQ(MessageQueue::m_pInstance, m_Bus.get());
    m_Bus.reset();
    EXPECT_EQ(g_Deleted.load(), 1);
    EXPECT_EQ(MessageQueue::m_pInstance, nullptr);

    // A late post finds no bus and is deleted, not queued on freed memory.
    MessageQueue::QueueMessage(new PlainMessage());
    EXPECT_EQ(g_Deleted.load(), 2);
}

TEST_F(MessageQueueTest, EveryPendingMessageIsFoundAsTheBacklogGrowsAndDrains)
{
    struct Case
    {
        HashKind kind;
        int count;
    };
    // The index grows several times over, then empties; the largest backlog takes tables of megabytes, which
    // come from the system's large-page storage rather than the heap.
    const Case cases[] = {
        { HashKind::Spread, 2000 },      { HashKind::Colliding, 2000 }, { HashKind::None, 2000 },
        { HashKind::NoneWhenOdd, 2000 }, { HashKind::Spread, 150000 },
    };
    for (const auto& c : cases)
    {
        const HashKind kind = c.kind;
        const int kCount = c.count;
        SCOPED_TRACE(static_cast<int>(kind));
        SCOPED_TRACE(kCount);
        g_Deleted = 0;
        std::vector<int> delivered;
        int deletedBefore = -1, deletedSince = -1;
        KeyedHandler handler;
        handler.m_Action = [&](KeyedMessage* m) {
            delivered.push_back(m->m_Value);
            if (m->m_Value == kCount / 2 + 1 && deletedSince < 0)
                deletedSince = g_Deleted.load() - deletedBefore;
            if (m->m_Value != kCount / 2 || deletedBefore >= 0)
                return;
            // Halfway: the messages still waiting merge the reposts, those delivered or being delivered do not.
            deletedBefore = g_Deleted.load();
            for (int v = 0; v < kCount; ++v)
                MessageQueue::QueueMessage(new KeyedMessage(v, kind));
        };

        for (int v = 0; v < kCount; ++v)
            MessageQueue::QueueMessage(new KeyedMessage(v, kind));
        ASSERT_TRUE(m_Loop.RunUntil([&] { return delivered.size() >= kCount + kCount / 2 + 1; }));
        Drain();

        // The merged reposts had gone when the next message started, with the delivered halfway one.
        EXPECT_EQ(deletedSince, kCount - kCount / 2 - 1 + 1);
        std::vector<int> expected;
        for (int v = 0; v < kCount; ++v)
            expected.push_back(v);
        for (int v = 0; v <= kCount / 2; ++v)
            expected.push_back(v);
        EXPECT_EQ(delivered, expected);
        EXPECT_EQ(g_Deleted.load(), 2 * kCount);
    }
}

TEST_F(MessageQueueTest, AModalLoopInAHandlerDeliversTheRestInOrderAndLeavesItsMessageAlive)
{
    constexpr int kCount = 40; // more than a pass takes at once
    constexpr int kModal = 3;
    std::vector<int> delivered;
    bool modalMessageDeleted = false;
    bool deletedDuringModalLoop = true;
    KeyedHandler handler;
    handler.m_Action = [&](KeyedMessage* m) {
        delivered.push_back(m->m_Value);
        if (m->m_Value != kModal)
            return;
        // A post wakes the bus inside the modal loop, behind everything already waiting.
        MessageQueue::QueueMessage(new KeyedMessage(kCount));
        m_Loop.RunUntil([&] { return delivered.size() == kCount + 1; });
        deletedDuringModalLoop = modalMessageDeleted;
    };

    for (int v = 0; v < kCount; ++v)
        MessageQueue::QueueMessage(new KeyedMessage(v, HashKind::Spread, v == kModal ? &modalMessageDeleted : nullptr));
    ASSERT_TRUE(m_Loop.RunUntil([&] { return delivered.size() == kCount + 1; }));
    Drain();

    std::vector<int> expected;
    for (int v = 0; v <= kCount; ++v)
        expected.push_back(v);
    EXPECT_EQ(delivered, expected);
    EXPECT_FALSE(deletedDuringModalLoop);
    EXPECT_TRUE(modalMessageDeleted);
    EXPECT_EQ(g_Deleted.load(), kCount + 1);
}

TEST_F(MessageQueueTest, PostsFromManyThreadsMergeOnlyIntoMessagesNotYetStarted)
{
    constexpr int kThreads = 4;
    constexpr int kPerThread = 3000;
    constexpr int kValues = 16;
    // One clock for posts and deliveries: after a post of a value, that value is delivered once more.
    std::atomic<juce::int64> ticket { 0 };
    std::vector<std::vector<juce::int64>> lastPost(kThreads, std::vector<juce::int64>(kValues, -1));
    std::vector<juce::int64> lastDelivery(kValues, -1);
    std::vector<juce::int64> sequences;
    KeyedHandler handler;
    handler.m_Action = [&](KeyedMessage* m) {
        lastDelivery[static_cast<size_t>(m->m_Value)] = ticket++;
        sequences.push_back(m->GetSequenceNumber());
    };

    std::atomic<int> finished { 0 };
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t)
        senders.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i)
            {
                const int value = (i * 7 + t) % kValues;
                lastPost[static_cast<size_t>(t)][static_cast<size_t>(value)] = ticket++;
                MessageQueue::QueueMessage(new KeyedMessage(value));
            }
            ++finished;
        });
    const bool posted = m_Loop.RunUntil([&] { return finished.load() == kThreads; });
    for (auto& s : senders)
        s.join();
    ASSERT_TRUE(posted);

    auto everyPostAnswered = [&] {
        for (int v = 0; v < kValues; ++v)
            for (int t = 0; t < kThreads; ++t)
                if (lastDelivery[static_cast<size_t>(v)] < lastPost[static_cast<size_t>(t)][static_cast<size_t>(v)])
                    return false;
        return true;
    };
    EXPECT_TRUE(m_Loop.RunUntil(everyPostAnswered));
    Drain();

    for (size_t i = 0; i < sequences.size(); ++i)
        EXPECT_EQ(sequences[i], static_cast<juce::int64>(i + 1));
    EXPECT_EQ(g_Deleted.load(), kThreads * kPerThread);
}

TEST_F(MessageQueueTest, EqualPostsOfManyThreadsWhilePendingAreDeliveredOncePerPayload)
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 200;
    constexpr int kValues = 64;
    for (const auto kind : { HashKind::Spread, HashKind::Colliding, HashKind::None })
    {
        SCOPED_TRACE(static_cast<int>(kind));
        g_Deleted = 0;
        std::vector<int> delivered;
        std::vector<juce::int64> sequences;
        KeyedHandler handler;
        handler.m_Action = [&](KeyedMessage* m) {
            delivered.push_back(m->m_Value);
            sequences.push_back(m->GetSequenceNumber());
        };

        // The message thread delivers nothing until every post has returned: all are pending together.
        std::vector<std::thread> senders;
        for (int t = 0; t < kThreads; ++t)
            senders.emplace_back([t, kind] {
                for (int round = 0; round < kRounds; ++round)
                    for (int v = 0; v < kValues; ++v)
                        MessageQueue::QueueMessage(new KeyedMessage((v * 5 + t + round) % kValues, kind));
            });
        for (auto& s : senders)
            s.join();
        ASSERT_TRUE(m_Loop.RunUntil([&] { return g_Deleted.load() == kThreads * kRounds * kValues; }));
        Drain();

        auto values = delivered;
        std::sort(values.begin(), values.end());
        std::vector<int> expected;
        for (int v = 0; v < kValues; ++v)
            expected.push_back(v);
        EXPECT_EQ(values, expected);
        for (size_t i = 1; i < sequences.size(); ++i)
            EXPECT_EQ(sequences[i], sequences[i - 1] + 1);
    }
}

TEST_F(MessageQueueTest, PostsRacingCloseAreAllDeletedAndNoneIsDeliveredAfterIt)
{
    constexpr int kThreads = 4;
    constexpr int kBefore = 500;   // per thread, delivered in part before the bus is closed
    constexpr int kRacing = 20000; // per thread, posted as fast as they go while the bus is closed

    /** Counts the deliveries that start. */
    struct CountingHandler : public MessageHandler
    {
        CountingHandler() : MessageHandler({ kPayloadId }) {}
        void OnMessage(MessageBaseClass*) override { ++started; }
        std::atomic<int> started { 0 };
    };

    for (const bool closeOnMessageThread : { true, false })
    {
        SCOPED_TRACE(closeOnMessageThread);
        m_Bus.reset();
        m_Bus = std::make_unique<MessageQueue>();
        g_Deleted = 0;
        CountingHandler handler;

        std::atomic<bool> race { false };
        std::atomic<int> racingPosts { 0 }, finished { 0 };
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                for (int i = 0; i < kBefore; ++i)
                    MessageQueue::QueueMessage(new PayloadMessage(t, i));
                while (! race.load())
                    std::this_thread::yield();
                for (int i = 0; i < kRacing; ++i)
                {
                    MessageQueue::QueueMessage(new PayloadMessage(t, kBefore + i));
                    racingPosts.fetch_add(1, std::memory_order_relaxed);
                }
                ++finished;
            });
        ASSERT_TRUE(m_Loop.RunUntil([&] { return handler.started.load() > 0; }));

        // Closed while every poster is busy posting. Started by the time Close returns: on the message thread none
        // may start afterwards; from another thread the delivery under way then may still be counted.
        int startedAtClose = -1;
        auto closeMidway = [&] {
            race = true;
            while (racingPosts.load() < kThreads * kRacing / 4)
                std::this_thread::yield();
            m_Bus->Close();
            startedAtClose = handler.started.load();
        };
        if (closeOnMessageThread)
            closeMidway();
        else
        {
            threads.emplace_back([&] {
                closeMidway();
                ++finished;
            });
        }
        EXPECT_TRUE(m_Loop.RunUntil([&] { return finished.load() == static_cast<int>(threads.size()); }));
        for (auto& t : threads)
            t.join();

        // Off the message thread Close leaves the pending messages to the next pass, which it requests.
        constexpr int kPosted = kThreads * (kBefore + kRacing);
        EXPECT_TRUE(m_Loop.RunUntil([&] { return g_Deleted.load() == kPosted; }));
        Drain();
        EXPECT_EQ(g_Deleted.load(), kPosted);
        ASSERT_GE(startedAtClose, 1);
        EXPECT_LE(handler.started.load(), startedAtClose + (closeOnMessageThread ? 0 : 1));
    }
}

TEST_F(MessageQueueTest, PostsFromAHandlerOrTheDebugListenerMergeWhileTheirEqualIsPending)
{
    enum When
    {
        OnQueued,
        InHandler,
        OnDispatched
    };
    struct Case
    {
        When when;
        bool equal;                 // the post equals the message that caused it
        std::vector<int> delivered; // values, in order
    };
    // Until it starts, the first message is pending: an equal post merges into it. From its handler on, the post
    // is delivered after it.
    const Case cases[] = {
        { OnQueued, false, { 1, 2 } }, { OnQueued, true, { 1 } },         { InHandler, false, { 1, 2 } },
        { InHandler, true, { 1, 1 } }, { OnDispatched, false, { 1, 2 } }, { OnDispatched, true, { 1, 1 } },
    };

    struct Listener : public MessageQueue::Dbg_Listener
    {
        void MessageQueueDebugHandle(MessageBaseClass* message, bool queued, int) override
        {
            onMessageThread = onMessageThread && juce::MessageManager::existsAndIsCurrentThread();
            (queued ? queuedSequences : dispatchedSequences).push_back(message->GetSequenceNumber());
            if (auto action = m_Action)
                action(queued);
        }
        bool onMessageThread = true;
        std::vector<juce::int64> queuedSequences, dispatchedSequences;
        std::function<void(bool)> m_Action;
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.when) * 2 + (c.equal ? 1 : 0));
        g_Deleted = 0;
        std::vector<int> delivered;
        bool posted = false;
        auto postOnce = [&] {
            if (! std::exchange(posted, true))
                MessageQueue::QueueMessage(new KeyedMessage(c.equal ? 1 : 2));
        };
        KeyedHandler handler;
        handler.m_Action = [&](KeyedMessage* m) {
            delivered.push_back(m->m_Value);
            if (c.when == InHandler)
                postOnce();
        };
        Listener listener;
        listener.m_Action = [&](bool queued) {
            if (queued == (c.when == OnQueued) && c.when != InHandler)
                postOnce();
        };
        m_Bus->SetDebugListener(&listener);
        // From another thread: the listener is called on the message thread all the same.
        std::thread([] { MessageQueue::QueueMessage(new KeyedMessage(1)); }).join();
        ASSERT_TRUE(m_Loop.RunUntil([&] { return g_Deleted.load() == 2; }));
        Drain();
        m_Bus->SetDebugListener(nullptr);

        EXPECT_EQ(delivered, c.delivered);
        EXPECT_EQ(g_Deleted.load(), 2);
        EXPECT_TRUE(listener.onMessageThread);
        // Each delivered message was seen queued with the number it is dispatched with.
        EXPECT_EQ(listener.queuedSequences, listener.dispatchedSequences);
        EXPECT_EQ(listener.dispatchedSequences.size(), c.delivered.size());
        for (const auto sequence : listener.queuedSequences)
            EXPECT_GT(sequence, 0);
    }
}
