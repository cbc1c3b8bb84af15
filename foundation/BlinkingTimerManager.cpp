#include "foundation/BlinkingTimerManager.h"

#include "foundation/KTime.h"

BlinkingTimerManager* BlinkingTimerManager::m_pBTMInstance = nullptr;

namespace
{
constexpr int kTickMs = 100;
constexpr juce::int64 kPeriodMs = 1000;
constexpr juce::int64 kOffUntilMs = 500;
} // namespace

BlinkingTimer::BlinkingTimer()
{
    auto* manager = BlinkingTimerManager::m_pBTMInstance;
    jassert(manager != nullptr); // the common services must exist
    if (manager == nullptr)
        return;
    const juce::ScopedWriteLock sl(manager->m_Lock);
    if (manager->m_Clients.isEmpty())
        manager->startTimer(kTickMs);
    manager->m_Clients.add(this);
}

BlinkingTimer::~BlinkingTimer()
{
    auto* manager = BlinkingTimerManager::m_pBTMInstance;
    if (manager == nullptr)
        return;
    const juce::ScopedWriteLock sl(manager->m_Lock);
    const int index = manager->m_Clients.indexOf(this);
    if (index < 0)
        return;
    manager->m_Clients.remove(index);
    if (manager->m_Clients.isEmpty())
        manager->stopTimer();
}

BlinkingTimerManager::BlinkingTimerManager()
{
    m_pBTMInstance = this;
}

BlinkingTimerManager::~BlinkingTimerManager()
{
    {
        const juce::ScopedReadLock sl(m_Lock);
        if (m_pBTMInstance == this)
            m_pBTMInstance = nullptr;
    }
    stopTimer();
    const juce::ScopedWriteLock sl(m_Lock);
    m_Clients.clear();
}

bool BlinkingTimerManager::BlinkStateAt(juce::int64 nowMs, juce::int64 originMs) noexcept
{
    // The signed remainder: an origin in the future gives a negative phase, which counts as off.
    return (nowMs - originMs) % kPeriodMs > kOffUntilMs;
}

void BlinkingTimerManager::timerCallback()
{
    const juce::ScopedReadLock sl(m_Lock);
    const bool on = BlinkStateAt(KTime::WallClockMs(), m_PhaseOriginMs.load());
    if (on == m_BlinkOn)
        return;
    m_BlinkOn = on;
    // Indexed, with the size read again: a client may create or destroy clients while it is told.
    for (int i = 0; i < m_Clients.size(); ++i)
        if (auto* client = m_Clients.getUnchecked(i); client->m_BlinkEnabled)
            client->OnBlinkTimer(on);
}
