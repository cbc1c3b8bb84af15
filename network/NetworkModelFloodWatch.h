#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** Notices a flood of devices that has gone (far more devices than a real system holds, then nearly all of them
    lost) and then hands the memory they held back to the system: the allocator keeps freed memory for reuse, so
    a flood would otherwise leave the tool megabytes larger for good. The engine lets go of the flood's senders
    and the cache of their configurations only later, so memory is handed back once at the departure and then
    every ReleaseIntervalMs for ReleaseWindowMs. Told the device count by the model's timer; message thread. */
class NetworkModelFloodWatch
{
public:
    /** Devices at once that no real system reaches: a flood. */
    static constexpr int FloodDevices = 200;
    /** The flood has gone when at most this share of its most devices is left. */
    static constexpr int GoneDivisor = 4;
    static constexpr juce::int64 ReleaseIntervalMs = 10000;
    static constexpr juce::int64 ReleaseWindowMs = 120000;

    /** `release` hands freed memory back; the model passes platform::ReturnFreedMemory. */
    explicit NetworkModelFloodWatch(std::function<void()> release);

    /** The number of devices the model now holds, at a monotonic time in ms. */
    void OnDeviceCount(int count, juce::int64 nowMs);

    /** How many times memory was handed back. */
    int GetReleaseCount() const noexcept { return m_Releases; }

private:
    void _Release();

    const std::function<void()> m_Release;
    int m_MostDevices = 0;
    juce::int64 m_GoneAtMs = -1; // when the last flood was seen gone; -1: none pending
    juce::int64 m_LastReleaseMs = -1;
    int m_Releases = 0;

    JUCE_DECLARE_NON_COPYABLE(NetworkModelFloodWatch)
};
