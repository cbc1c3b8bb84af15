// The message bus and the log under load.
// Bus: four threads post messages that all differ (so none merge) while the message thread dispatches them;
// the counter "x_plain_queue" is the bus's time per message over a mutex-guarded std::deque doing the same hand-over.
// Log: Write from one thread; "x_format" is the cost of Write over building the same line without queueing it.

#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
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
constexpr int kPerThread = 5000;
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
    int m_Sender, m_Value;
};

struct CountingHandler : public MessageHandler
{
    CountingHandler() : MessageHandler({ kBusId }) {}
    void OnMessage(MessageBaseClass*) override { ++count; }
    long count = 0;
};

double BusSecondsPerMessage()
{
    MessageQueue bus;
    CountingHandler handler;
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t)
        senders.emplace_back([t] {
            for (int i = 0; i < kPerThread; ++i)
                MessageQueue::QueueMessage(new BenchMessage(t, i));
        });
    while (handler.count < kThreads * kPerThread)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
    for (auto& s : senders)
        s.join();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / (kThreads * kPerThread);
}

double PlainQueueSecondsPerMessage()
{
    std::mutex lock;
    std::condition_variable ready;
    std::deque<std::unique_ptr<BenchMessage>> queue;
    long received = 0;
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t)
        senders.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i)
            {
                auto message = std::make_unique<BenchMessage>(t, i);
                const std::lock_guard<std::mutex> sl(lock);
                queue.push_back(std::move(message));
                ready.notify_one();
            }
        });
    while (received < kThreads * kPerThread)
    {
        std::unique_lock<std::mutex> sl(lock);
        ready.wait(sl, [&] { return ! queue.empty(); });
        auto message = std::move(queue.front());
        queue.pop_front();
        sl.unlock();
        ++received;
    }
    for (auto& s : senders)
        s.join();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / (kThreads * kPerThread);
}

void BM_BusFourSenders(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    double bus = 0, plain = 0;
    for (auto _ : state)
    {
        bus += BusSecondsPerMessage();
        plain += PlainQueueSecondsPerMessage();
    }
    state.counters["messages_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()) / bus);
    state.counters["x_plain_queue"] = bus / plain;
}
BENCHMARK(BM_BusFourSenders)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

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
