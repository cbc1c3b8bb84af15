#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

#include "widgets/graphs/GraphDataSet.h"

// A graph redraws the last 90 s of a long recording once per timer tick: finding the window's start by binary
// search keeps that cost independent of the recording's length. The baseline finds it by a linear scan.

namespace
{
constexpr double kSampleMs = 100.0;
constexpr double kWindowMs = 90000.0;
constexpr double kMsPerPixel = 100.0;

void Record(GraphDataSet& set, int samples)
{
    set.AddSeries("v", GLF_Volts);
    const juce::ScopedLock sl(set.m_DataLock);
    for (int i = 0; i < samples; ++i)
    {
        set.m_CurrentTime = i * kSampleMs;
        set.SetValue(0, static_cast<float>(i % 100));
        set.Commit();
    }
}

void BM_WindowWalk(benchmark::State& state)
{
    // Commits post an update, which needs a message manager (the update is never delivered here).
    juce::ScopedJuceInitialiser_GUI juce;
    GraphDataSet set;
    Record(set, static_cast<int>(state.range(0)));
    const double end = (state.range(0) - 1) * kSampleMs;
    for (auto _ : state)
    {
        auto it = set.GetIteratorAtPosition(0, end - kWindowMs);
        float peak = 0.0f;
        while (it.MoveNext(kMsPerPixel, end))
            peak = juce::jmax(peak, it.m_Value);
        benchmark::DoNotOptimize(peak);
    }
}

void BM_WindowWalkLinearStart(benchmark::State& state)
{
    // Commits post an update, which needs a message manager (the update is never delivered here).
    juce::ScopedJuceInitialiser_GUI juce;
    GraphDataSet set;
    Record(set, static_cast<int>(state.range(0)));
    const double end = (state.range(0) - 1) * kSampleMs;
    for (auto _ : state)
    {
        const juce::ScopedLock sl(set.m_DataLock);
        const auto& times = set.GetTimes_ToBeLocked();
        const auto& values = set.GetSeriesValues_ToBeLocked(0);
        int i = 0;
        while (i < times.size() && times.getUnchecked(i) < end - kWindowMs)
            ++i;
        float peak = 0.0f;
        for (; i < times.size(); ++i)
            peak = juce::jmax(peak, values.getUnchecked(i));
        benchmark::DoNotOptimize(peak);
    }
}
} // namespace

BENCHMARK(BM_WindowWalk)->Arg(10000)->Arg(1000000);
BENCHMARK(BM_WindowWalkLinearStart)->Arg(10000)->Arg(1000000);
