#pragma once

#include <juce_core/juce_core.h>

#include "foundation/SharedTimerInfo.h"

/** A named timer whose callback runs on the message thread, periodically or once. Every shared timer of the
    process is served by the one SharedTimerManager, which must exist before the first timer and outlive the
    last. The schedule may be changed from any thread; never destroy a timer from inside its own callback. */
class SharedTimer
{
public:
    explicit SharedTimer(const juce::String& name);
    virtual ~SharedTimer();

    /** Runs the callback every `ms` milliseconds from now on; no change when the timer already runs
        periodically with that period. 0 stops the timer. */
    void startTimeLoop(int ms);

    /** Runs the callback once, `ms` milliseconds from now, replacing any earlier schedule; 0 stops the timer. */
    void startSingleShot(int ms);

    void stop();

    bool IsArmed() const;
    bool IsPeriodic() const;
    int GetPeriod() const;
    const juce::String& GetName() const noexcept { return m_Info.name; }

    virtual void sharedTimerCallback() = 0;

    /** What the last callback did, for the monitoring view's tooltip; empty by default. */
    virtual juce::String getLastCallbackReason();

private:
    friend class SharedTimerManager;

    void _Schedule(int ms, bool periodic);

    juce::CriticalSection m_Lock; // guards the schedule: m_Info.due, armed, period, periodic
    SharedTimerInfo m_Info;       // the statistics are touched on the message thread only

    JUCE_DECLARE_NON_COPYABLE(SharedTimer)
};
