#pragma once

#include <juce_core/juce_core.h>

/** Statistics and schedule of one shared timer, or of the shared-timer manager itself (which counts passes
    instead of callbacks). Times are wall-clock milliseconds since the epoch, except `due`, which is on the
    monotonic clock of KTime (0 when not scheduled). Lateness and durations are −1 until the first call. */
struct SharedTimerInfo
{
    struct HistogramBar
    {
        float height = 0.0f;
        float age = 0.0f;
    };
    static constexpr int kHistogramBars = 10;

    juce::int64 lastFireTime = 0;
    juce::int64 due = 0;
    juce::int64 currentSecond = 0;
    int callsInCurrentSecond = 0;
    int armed = 0;
    juce::String longestCallbackReason;
    juce::int64 latenessMin = -1, latenessMax = -1, latenessLast = -1;
    juce::int64 durationMin = -1, durationMax = -1, durationLast = -1;
    juce::int64 callCount = 0;
    juce::int64 totalDuration = 0;
    HistogramBar latenessHistogram[kHistogramBars];
    HistogramBar durationHistogram[kHistogramBars];
    int periodAtLastFire = 0;
    int callsInPreviousSecond = 0;
    int periodicAtLastFire = 0;
    int period = 0;
    int periodic = 0;
    juce::String name;

    /** Counts one call at pass time `passTime` in the per-second counters. */
    void CountCall(juce::int64 passTime)
    {
        const auto second = passTime / 1000;
        if (second == currentSecond)
        {
            ++callsInCurrentSecond;
        }
        else
        {
            callsInPreviousSecond = callsInCurrentSecond;
            currentSecond = second;
            callsInCurrentSecond = 1;
        }
    }

    void AddLateness(juce::int64 lateness)
    {
        latenessLast = lateness;
        if (latenessMin == -1 || lateness < latenessMin)
            latenessMin = lateness;
        if (latenessMax == -1 || lateness > latenessMax)
            latenessMax = lateness;
    }

    /** True when this duration is the longest so far. */
    bool AddDuration(juce::int64 duration)
    {
        totalDuration += duration;
        durationLast = duration;
        if (durationMin == -1 || duration < durationMin)
            durationMin = duration;
        if (durationMax == -1 || durationMax < duration)
        {
            durationMax = duration;
            return true;
        }
        return false;
    }
};
