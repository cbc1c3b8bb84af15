// When the model hands freed memory back: after a flood of devices has gone, at once and then now and again for a
// while (the engine and the cache let go of the flood's remains later); never for a real system's comings and
// goings.
#include "network/NetworkModelFloodWatch.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct Step
{
    juce::int64 fromMs, toMs; // the device count holds over [from, to], told every second
    int count;
};

/** The times at which memory was handed back, the model's timer telling the count every second. */
std::vector<juce::int64> ReleaseTimes(const std::vector<Step>& steps)
{
    std::vector<juce::int64> times;
    juce::int64 now = 0;
    NetworkModelFloodWatch watch([&] { times.push_back(now); });
    for (const auto& step : steps)
        for (now = step.fromMs; now <= step.toMs; now += 1000)
            watch.OnDeviceCount(step.count, now);
    EXPECT_EQ(watch.GetReleaseCount(), (int) times.size());
    return times;
}

std::vector<juce::int64> Every10sFrom(juce::int64 goneMs)
{
    std::vector<juce::int64> times;
    for (juce::int64 t = goneMs; t <= goneMs + NetworkModelFloodWatch::ReleaseWindowMs; t += 10000)
        times.push_back(t);
    return times;
}
} // namespace

TEST(FloodWatch, HandsMemoryBackOnlyAfterAFloodHasGone)
{
    auto twoFloods = Every10sFrom(30000);
    const auto second = Every10sFrom(400000);
    twoFloods.insert(twoFloods.end(), second.begin(), second.end());

    struct Case
    {
        const char* what;
        std::vector<Step> steps;
        std::vector<juce::int64> expected;
    };
    const Case cases[] = {
        { "a real system comes and goes", { { 0, 20000, 40 }, { 21000, 300000, 0 } }, {} },
        { "just below a flood", { { 0, 20000, 199 }, { 21000, 300000, 0 } }, {} },
        { "a flood that stays", { { 0, 300000, 1000 } }, {} },
        { "a flood of which too many stay", { { 0, 20000, 1000 }, { 21000, 300000, 251 } }, {} },
        { "a flood leaves, the real device stays",
          { { 0, 20000, 1000 }, { 21000, 29000, 600 }, { 30000, 400000, 1 } },
          Every10sFrom(30000) },
        { "a flood leaves down to a quarter", { { 0, 20000, 1000 }, { 21000, 300000, 250 } }, Every10sFrom(21000) },
        { "a second flood later",
          { { 0, 20000, 1000 },
            { 21000, 29000, 600 },
            { 30000, 300000, 1 },
            { 301000, 399000, 800 },
            { 400000, 700000, 0 } },
          twoFloods },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReleaseTimes(c.steps), c.expected) << c.what;
}
