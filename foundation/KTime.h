#pragma once

#include <juce_core/juce_core.h>

#include <chrono>

/** The two clocks of the foundation library.
    Time stamps that people see (messages, statistics, log lines) use the wall clock; due times of timers and
    throttles use the monotonic clock, so that a step of the system clock neither freezes nor fires them. */
struct KTime
{
    /** Wall-clock milliseconds since the Unix epoch. */
    static juce::int64 WallClockMs() { return juce::Time::currentTimeMillis(); }

    /** Milliseconds of a clock that never steps back; never 0, so that 0 can mean "not scheduled". */
    static juce::int64 MonotonicMs()
    {
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
                .count();
        return ms > 0 ? static_cast<juce::int64>(ms) : 1;
    }
};
