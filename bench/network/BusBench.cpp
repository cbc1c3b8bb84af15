// The message bus end to end, against a plain queue: a 10,000-message backlog is posted first, then four threads
// post 50,000 messages each (all different, so none merge) while the message thread delivers; the time runs from
// the first of those posts to the last delivery. The anchor is a mutex-guarded std::deque whose consumer takes
// one message at a time and calls the same handler. Message kinds: a class of the bench's own with a payload
// hash ("hashed"), and two of the network's classes that once had none: the discovery record and the
// finished-download message. Each runs on an idle machine ("loaded" 0) and with every core kept busy by spinning
// threads the bench starts ("loaded" 1), the bus and the queue under the same load: a lock whose waiters spin or
// yield loses there what it wins on idle cores. Counters: "msgs_per_s", "x_plain_queue" (the bus's time over the
// queue's, the goal being at most 1.5 in both), "x_hashed" (this kind's time over the hashed kind's, measured in
// the same run), and "posting_share" (the part of the bus's time until the last post returned; the rest is
// delivery catching up).

#include "foundation/MessageQueue.h"
#include "network/CNMWrapperMessages.h"
#include "network/NetworkModelMessages.h"

#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
constexpr int kThreads = 4;
constexpr int kPerThread = 50000;
constexpr int kBacklog = 10000;
constexpr int kTotal = kBacklog + kThreads * kPerThread;

struct HashedMessage : public MessageBaseClass
{
    static constexpr int kTypeId = 0x3f01;
    HashedMessage(int sender, int value)
        : MessageBaseClass(3, kTypeId, "HashedMessage"), m_Sender(sender), m_Value(value)
    {
    }
    bool _ComparePayload(MessageBaseClass* other) override
    {
        auto* o = static_cast<HashedMessage*>(other);
        return o->m_Sender == m_Sender && o->m_Value == m_Value;
    }
    bool _GetPayloadHash(juce::uint64& hash) override
    {
        hash = _MixHash((juce::uint64)(juce::uint32) m_Sender, (juce::uint32) m_Value);
        return true;
    }
    int m_Sender, m_Value;
};

enum Kind
{
    Hashed,
    Discovery,
    FileDownloaded
};

int TypeIdOf(Kind kind)
{
    switch (kind)
    {
        case Discovery: return NetworkModelMessageTypes::CNMDiscovery;
        case FileDownloaded: return NetworkModelMessageTypes::OnFileDownloaded;
        default: return HashedMessage::kTypeId;
    }
}

/** A distinct message of the kind for (sender, value). */
MessageBaseClass* Make(Kind kind, int sender, int value)
{
    switch (kind)
    {
        case Discovery:
        {
            CNM::InstanceID id;
            std::memcpy(id.m_Bytes, &sender, sizeof(sender));
            std::memcpy(id.m_Bytes + 4, &value, sizeof(value));
            return new CNMDiscovery(id, "veth0", "Station", false);
        }
        case FileDownloaded:
            return new NetworkModelMessages_OnFileDownloaded(
                "/library/cache/" + juce::String(sender) + "-" + juce::String(value) + ".rlns", true);
        default: return new HashedMessage(sender, value);
    }
}

/** Counts deliveries and notes when the last one came: the dispatch loop it runs in goes on until its slice is
    over, which is no part of the bus's time. */
struct CountingHandler : public MessageHandler
{
    explicit CountingHandler(int typeId) : MessageHandler({ typeId }) {}
    void OnMessage(MessageBaseClass*) override
    {
        if (++count == kTotal)
            lastAt = std::chrono::steady_clock::now();
    }
    long count = 0;
    std::chrono::steady_clock::time_point lastAt;
};

/** The plain queue's handler: the same virtual call, without a bus to register with. */
struct PlainHandler
{
    virtual ~PlainHandler() = default;
    virtual void OnMessage(MessageBaseClass*) { ++count; }
    long count = 0;
};

/** When the last of the four posting threads is done. */
struct PostersDone
{
    std::atomic<int> count { 0 };
    std::chrono::steady_clock::time_point at;
};

/** Starts four posting threads together; returns them running. */
std::vector<std::thread> StartPosters(const std::function<void(int, int)>& post, std::atomic<bool>& go,
                                      PostersDone& done)
{
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t)
        senders.emplace_back([post, &go, &done, t] {
            while (! go)
                std::this_thread::yield();
            for (int i = 0; i < kPerThread; ++i)
                post(t, i);
            const auto now = std::chrono::steady_clock::now();
            if (++done.count == kThreads)
                done.at = now;
        });
    return senders;
}

/** Keeps every core busy while it lives: one spinning thread per hardware thread, none when idle. */
class CoreLoad
{
public:
    explicit CoreLoad(bool loaded)
    {
        const unsigned count = loaded ? std::max(1u, std::thread::hardware_concurrency()) : 0u;
        for (unsigned i = 0; i < count; ++i)
            m_Spinners.emplace_back([this] {
                // Plain arithmetic, never a yield or a sleep: a thread that always wants its core.
                juce::uint64 x = 1;
                while (! m_Stop.load(std::memory_order_relaxed))
                    for (int k = 0; k < 1000; ++k)
                        x = x * 6364136223846793005ull + 1442695040888963407ull;
                benchmark::DoNotOptimize(x);
            });
    }
    ~CoreLoad()
    {
        m_Stop = true;
        for (auto& t : m_Spinners)
            t.join();
    }

private:
    std::atomic<bool> m_Stop { false };
    std::vector<std::thread> m_Spinners;
};

/** A run's time, and the share of it the posting threads took to post everything. */
struct Timing
{
    double seconds;
    double postingShare;
};

Timing BusSeconds(Kind kind)
{
    MessageQueue bus;
    CountingHandler handler(TypeIdOf(kind));
    for (int i = 0; i < kBacklog; ++i)
        MessageQueue::QueueMessage(Make(kind, kThreads, i));

    // The messages are made beforehand, so both sides time queueing and delivery only.
    std::vector<std::vector<MessageBaseClass*>> made(kThreads);
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kPerThread; ++i)
            made[(size_t) t].push_back(Make(kind, t, i));

    std::atomic<bool> go { false };
    PostersDone done;
    auto senders =
        StartPosters([&](int t, int i) { MessageQueue::QueueMessage(made[(size_t) t][(size_t) i]); }, go, done);
    const auto start = std::chrono::steady_clock::now();
    go = true;
    // Short steps: a dispatch loop always runs for the whole time it is given.
    while (handler.count < kTotal)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
    const auto end = handler.lastAt;
    for (auto& s : senders)
        s.join();
    const double seconds = std::chrono::duration<double>(end - start).count();
    return { seconds, std::chrono::duration<double>(done.at - start).count() / seconds };
}

Timing PlainQueueSeconds(Kind kind)
{
    std::mutex lock;
    std::deque<MessageBaseClass*> queue;
    PlainHandler handler;
    for (int i = 0; i < kBacklog; ++i)
        queue.push_back(Make(kind, kThreads, i));
    std::vector<std::vector<MessageBaseClass*>> made(kThreads);
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kPerThread; ++i)
            made[(size_t) t].push_back(Make(kind, t, i));

    std::atomic<bool> go { false };
    PostersDone done;
    auto senders = StartPosters(
        [&](int t, int i) {
            const std::lock_guard<std::mutex> sl(lock);
            queue.push_back(made[(size_t) t][(size_t) i]);
        },
        go, done);
    const auto start = std::chrono::steady_clock::now();
    go = true;
    while (handler.count < kTotal)
    {
        MessageBaseClass* message = nullptr;
        {
            const std::lock_guard<std::mutex> sl(lock);
            if (! queue.empty())
            {
                message = queue.front();
                queue.pop_front();
            }
        }
        if (message == nullptr)
        {
            std::this_thread::yield();
            continue;
        }
        handler.OnMessage(message);
        delete message;
    }
    const auto end = std::chrono::steady_clock::now();
    for (auto& s : senders)
        s.join();
    const double seconds = std::chrono::duration<double>(end - start).count();
    return { seconds, std::chrono::duration<double>(done.at - start).count() / seconds };
}

void BM_BusEndToEnd(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    const auto kind = static_cast<Kind>(state.range(0));
    const CoreLoad load(state.range(1) != 0);
    double bus = 1e9, plain = 1e9, hashed = 1e9;
    double busPosting = 0, plainPosting = 0; // of the best runs
    for (auto _ : state)
    {
        // Alternating, best of each: the ratios come from one run.
        const auto busRun = BusSeconds(kind);
        if (busRun.seconds < bus)
        {
            bus = busRun.seconds;
            busPosting = busRun.postingShare;
        }
        const auto plainRun = PlainQueueSeconds(kind);
        if (plainRun.seconds < plain)
        {
            plain = plainRun.seconds;
            plainPosting = plainRun.postingShare;
        }
        if (kind != Hashed)
            hashed = std::min(hashed, BusSeconds(Hashed).seconds);
    }
    // How much of the time all four threads were still posting; the rest is the message thread catching up.
    state.counters["posting_share"] = busPosting;
    state.counters["plain_posting_share"] = plainPosting;
    state.counters["msgs_per_s"] = kTotal / bus;
    state.counters["plain_msgs_per_s"] = kTotal / plain;
    state.counters["x_plain_queue"] = bus / plain;
    if (kind != Hashed)
        state.counters["x_hashed"] = bus / hashed;
}
BENCHMARK(BM_BusEndToEnd)
    ->ArgNames({ "kind", "loaded" })
    ->ArgsProduct({ { Hashed, Discovery, FileDownloaded }, { 0, 1 } })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
} // namespace
