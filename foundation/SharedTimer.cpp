/*
 * Keeps one timer's schedule and leaves the firing to the manager, with which the object is
 * registered for its whole life. Starting or stopping only writes the due time, period and flags
 * under m_Lock; the manager's next pass reads them under the same lock.
 */
#include "foundation/SharedTimer.h"

#include "foundation/KTime.h"
#include "foundation/SharedTimerManager.h"

SharedTimer::SharedTimer(const juce::String& name)
{
    m_Info.name = name;
    auto* manager = SharedTimerManager::m_pSTMInstance;
    jassert(manager != nullptr); // the common services must exist
    if (manager != nullptr)
        manager->_Register(this);
}

SharedTimer::~SharedTimer()
{
    if (auto* manager = SharedTimerManager::m_pSTMInstance)
        manager->_Unregister(this);
}

void SharedTimer::startTimeLoop(int ms)
{
    const juce::ScopedLock sl(m_Lock);
    // Restarting with the same period keeps the due time: a 500 ms loop started at 1000 and
    // restarted at 1300 is still due at 1500.
    if (ms != 0 && m_Info.armed != 0 && m_Info.periodic != 0 && m_Info.period == ms)
        return;
    _Schedule(ms, true);
}

void SharedTimer::startSingleShot(int ms)
{
    const juce::ScopedLock sl(m_Lock);
    _Schedule(ms, false);
}

void SharedTimer::stop()
{
    const juce::ScopedLock sl(m_Lock);
    m_Info.due = 0;
    m_Info.periodic = 0;
    m_Info.armed = 0;
}

// The caller holds m_Lock. Zero or a negative ms disarms the timer but leaves the last period
// readable.
void SharedTimer::_Schedule(int ms, bool periodic)
{
    if (ms <= 0)
    {
        m_Info.due = 0;
        m_Info.periodic = 0;
        m_Info.armed = 0;
        return;
    }
    m_Info.period = ms;
    m_Info.periodic = periodic ? 1 : 0;
    m_Info.due = KTime::MonotonicMs() + ms;
    m_Info.armed = 1;
}

bool SharedTimer::IsArmed() const
{
    const juce::ScopedLock sl(m_Lock);
    return m_Info.armed != 0;
}

bool SharedTimer::IsPeriodic() const
{
    const juce::ScopedLock sl(m_Lock);
    return m_Info.periodic != 0;
}

int SharedTimer::GetPeriod() const
{
    const juce::ScopedLock sl(m_Lock);
    return m_Info.period;
}

juce::String SharedTimer::getLastCallbackReason()
{
    return {};
}
