#pragma once

#include <juce_events/juce_events.h>

#include <atomic>

/** A client of the common blink: it registers by being constructed and, while m_BlinkEnabled is set, is told
    each change of the blink state on the message thread. The BlinkingTimerManager must outlive it. */
class BlinkingTimer
{
public:
    BlinkingTimer();
    virtual ~BlinkingTimer();

    virtual void OnBlinkTimer(bool on) = 0;

    /** Only enabled clients are told; the client sets and clears it itself. */
    bool m_BlinkEnabled = false;

private:
    JUCE_DECLARE_NON_COPYABLE(BlinkingTimer)
};

/** One blink state for everything that blinks: on while the time since a phase origin, modulo 1000 ms,
    exceeds 500 ms; checked every 100 ms while any client exists. The origin may be moved from any thread
    (the network model aligns it to a reference device's presence confirmations).
    One manager per process (m_pBTMInstance), owned by the common services. */
class BlinkingTimerManager : public juce::Timer
{
public:
    BlinkingTimerManager();
    ~BlinkingTimerManager() override;

    /** Wall-clock milliseconds since the epoch from which the blink phase counts; any thread. */
    void SetPhaseOrigin(juce::int64 originMs) noexcept { m_PhaseOriginMs = originMs; }
    juce::int64 GetPhaseOrigin() const noexcept { return m_PhaseOriginMs.load(); }

    /** The state last announced. */
    bool IsBlinkOn() const noexcept { return m_BlinkOn; }

    /** The blink state at a wall-clock time for a phase origin. */
    static bool BlinkStateAt(juce::int64 nowMs, juce::int64 originMs) noexcept;

    void timerCallback() override;

    static BlinkingTimerManager* m_pBTMInstance;

private:
    friend class BlinkingTimer;

    juce::ReadWriteLock m_Lock;            // guards m_Clients (and m_pBTMInstance while it is cleared)
    juce::Array<BlinkingTimer*> m_Clients; // in order of construction; not owned
    std::atomic<juce::int64> m_PhaseOriginMs { 0 };
    bool m_BlinkOn = false;

    JUCE_DECLARE_NON_COPYABLE(BlinkingTimerManager)
};
