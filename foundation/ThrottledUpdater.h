#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

/** How long a throttled updater waits after its first trigger before its handler runs. */
enum ThrottleTimeSpan
{
    TTS_20ms = 0,
    TTS_100ms = 1,
    TTS_500ms = 2,
    TTS_1000ms = 3
};

/** The milliseconds of a span. */
int TTNIGetMilliseconds(ThrottleTimeSpan span);

/** Turns a stream of triggers into one call of HandleThrottleUpdater on the message thread: the first trigger
    is stamped, later ones are absorbed, and the handler runs once the span has passed since the first.
    Served by the ThrottledNotificationManager, which must exist before the first updater and outlive the last.
    TriggerUpdate may be called from any thread. */
class ThrottledUpdater
{
public:
    ThrottledUpdater(const juce::String& name, ThrottleTimeSpan span);
    virtual ~ThrottledUpdater();

    void TriggerUpdate();

    bool IsPending() const noexcept { return m_Pending.load() != 0; }
    const juce::String& GetName() const noexcept { return m_Name; }
    ThrottleTimeSpan GetTimeSpan() const noexcept { return m_Span; }
    /** Wall-clock milliseconds of the first trigger of the current (or last) pending period. */
    juce::int64 GetFirstTriggerTime() const noexcept { return m_FirstTriggerTime.load(); }

    virtual void HandleThrottleUpdater() = 0;

protected:
    /** Subclasses set this first thing in their destructor, so the manager no longer serves the updater while
        its members are being destroyed. */
    void _SetClosing() noexcept { m_Closing = 1; }

private:
    friend class ThrottledNotificationManager;

    std::atomic<juce::int64> m_FirstTriggerTime { 0 };
    std::atomic<juce::int64> m_FirstTriggerMonotonic { 0 }; // what the due time is computed from
    juce::String m_Name;
    ThrottleTimeSpan m_Span;
    std::atomic<int> m_Pending { 0 };
    std::atomic<juce::int64> m_Closing { 0 };

    JUCE_DECLARE_NON_COPYABLE(ThrottledUpdater)
};
