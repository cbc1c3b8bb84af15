#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

/** The bounds that keep the network model's memory, disk and time use finite when a network announces far more
    than any real system holds: a real network never reaches them, a hostile one cannot pass them. When a bound
    bites, one warning line goes to the log at most once a minute per bound. */
struct NetworkModelLimits
{
    /** Online devices the model keeps; a real system has a few dozen. */
    static constexpr int MaxDevicesPerNetwork = 1000;
    /** Configurations the remote cache follows at once. */
    static constexpr int MaxCacheEntries = 64;
    /** One cached configuration: the cap of any document. */
    static constexpr juce::int64 MaxCacheFileBytes = 8 * 1024 * 1024;
    /** All cached configurations together: a few documents' worth; the oldest give way. */
    static constexpr juce::int64 MaxCacheBytes = 4 * MaxCacheFileBytes;
    /** Space the cache always leaves free on the library's disk, so that the user's own saves still fit. */
    static constexpr juce::int64 MinFreeDiskBytes = 256 * 1024 * 1024;
    /** Downloads waiting in the downloader at once. */
    static constexpr int MaxQueuedDownloads = 16;
    /** Downloads queued at once from one sending address: downloads run one after the other, so one host
        with many configurations must not stand in front of every other device. */
    static constexpr int MaxQueuedDownloadsPerAddress = 1;

    /** A rate-limited "limit reached" line for one bound; any thread. */
    class Warning
    {
    public:
        explicit Warning(const char* limitName) noexcept : m_Name(limitName) {}
        /** Writes the line unless one was written in the last minute; counts every call. */
        void Bite(const juce::String& details);
        juce::int64 GetBites() const noexcept { return m_Bites.load(); }

        static constexpr juce::uint32 IntervalMs = 60000;

    private:
        const char* const m_Name;
        std::atomic<juce::uint32> m_LastMs { 0 };
        std::atomic<bool> m_Written { false };
        std::atomic<juce::int64> m_Bites { 0 };
    };
};
