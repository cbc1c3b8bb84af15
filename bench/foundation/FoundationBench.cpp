// The message bus and the log under load.
// Bus, posting: four threads post messages that all differ (so none merge) into a bus whose backlog already holds
// 10,000 of them, nothing dispatching; "posts_per_s" is their rate, "x_plain_queue" the time per post over a
// mutex-guarded std::deque taking the same messages, and "x_empty_backlog" the time per post over the time per
// post into an empty bus: near 1 when posting does not depend on the backlog.
// Bus, dispatch: the message thread delivers a backlog, all that is pending in each pass; "dispatch_per_s".
// Log: Write from one thread; "x_format" is the cost of Write over building the same line without queueing it.

#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "foundation/KTime.h"
#include "foundation/MessageQueue.h"
#include "foundation/NSLogger.h"
#include "tests/support/TempFolder.h"

namespace
{
constexpr int kThreads = 4;
constexpr int kPerThread = 50000;
constexpr int kBacklog = 10000;
constexpr int kBusId = 0x3001;

struct BenchMessage : public MessageBaseClass
{
    BenchMessage(int sender, int value) : MessageBaseClass(3, kBusId, "BenchMessage"), m_Sender(sender), m_Value(value)
    {
    }
    bool _ComparePayload(MessageBaseClass* other) override
    {
        auto* o = static_cast<BenchMessage*>(other);
        return o->m_Sender == m_Sender && o->m_Value == m_Value;
    }
    bool _GetPayloadHash(juce::uint64& hash) override
    {
        hash = ((juce::uint64)(juce::uint32) m_Sender << 32) | (juce::uint32) m_Value;
        return true;
    }
    int m_Sender, m_Value;
};

struct CountingHandler : public MessageHandler
{
    CountingHandler() : MessageHandler({ kBusId }) {}
    void OnMessage(MessageBaseClass*) override { ++count; }
    long count = 0;
};

/** Seconds for four threads to run post(thread, i) kPerThread times each, started together. */
double FourThreadSeconds(const std::function<void(int, int)>& post)
{
    std::atomic<int> ready { 0 };
    std::atomic<bool> go { false };
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t)
        senders.emplace_back([&, t] {
            ++ready;
            while (! go)
                std::this_thread::yield();
            for (int i = 0; i < kPerThread; ++i)
                post(t, i);
        });
    while (ready < kThreads)
        std::this_thread::yield();
    const auto start = std::chrono::steady_clock::now();
    go = true;
    for (auto& s : senders)
        s.join();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

/** Seconds to post kThreads * kPerThread distinct messages into a bus already holding backlog of them. */
double BusPostSeconds(int backlog)
{
    MessageQueue bus;
    CountingHandler handler;
    for (int i = 0; i < backlog; ++i)
        MessageQueue::QueueMessage(new BenchMessage(kThreads, i));
    return FourThreadSeconds([](int t, int i) { MessageQueue::QueueMessage(new BenchMessage(t, i)); });
}

double PlainQueuePostSeconds()
{
    std::mutex lock;
    std::deque<std::unique_ptr<BenchMessage>> queue;
    for (int i = 0; i < kBacklog; ++i)
        queue.push_back(std::make_unique<BenchMessage>(kThreads, i));
    return FourThreadSeconds([&](int t, int i) {
        auto message = std::make_unique<BenchMessage>(t, i);
        const std::lock_guard<std::mutex> sl(lock);
        queue.push_back(std::move(message));
    });
}

void BM_BusPostIntoBacklog(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    double full = 1e9, empty = 1e9, plain = 1e9;
    for (auto _ : state)
    {
        full = std::min(full, BusPostSeconds(kBacklog));
        empty = std::min(empty, BusPostSeconds(0));
        plain = std::min(plain, PlainQueuePostSeconds());
    }
    state.counters["posts_per_s"] = kThreads * kPerThread / full;
    state.counters["x_plain_queue"] = full / plain;
    state.counters["x_empty_backlog"] = full / empty;
}
BENCHMARK(BM_BusPostIntoBacklog)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_BusDispatch(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    constexpr int kMessages = 20000;
    double seconds = 0;
    for (auto _ : state)
    {
        MessageQueue bus;
        CountingHandler handler;
        for (int i = 0; i < kMessages; ++i)
            MessageQueue::QueueMessage(new BenchMessage(0, i));
        const auto start = std::chrono::steady_clock::now();
        // Short steps: a dispatch loop always runs for the whole time it is given.
        while (handler.count < kMessages)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["dispatch_per_s"] = (double) state.iterations() * kMessages / seconds;
}
BENCHMARK(BM_BusDispatch)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_LogWrite(benchmark::State& state)
{
    testsupport::TempFolder folder("logbench");
    NSLogger logger(juce::File(folder.Path().string()), "Bench", "1.00.0000");
    constexpr int kLines = 20000;
    double write = 0, format = 0;
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kLines; ++i)
            NSLogger::Write(NSLogger::LevelInfo, "Bench", "line", juce::String(i));
        write += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

        start = std::chrono::steady_clock::now();
        for (int i = 0; i < kLines; ++i)
            benchmark::DoNotOptimize(
                NSLogger::FormatLine(KTime::WallClockMs(), NSLogger::LevelInfo, "Bench", "line", juce::String(i)));
        format += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        logger.Flush(10000);
    }
    state.counters["lines_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kLines / write);
    state.counters["x_format"] = write / format;
}
BENCHMARK(BM_LogWrite)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
} // namespace
