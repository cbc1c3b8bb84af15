#include "foundation/ThrottledNotificationManager.h"

#include "foundation/KTime.h"

ThrottledNotificationManager* ThrottledNotificationManager::m_pTNMInstance = nullptr;

namespace
{
constexpr int kLoopMs = 20;
}

ThrottledNotificationManager::ThrottledNotificationManager()
{
    m_pTNMInstance = this;
}

ThrottledNotificationManager::~ThrottledNotificationManager()
{
    m_LocalTimer.stop();
    if (m_pTNMInstance == this)
        m_pTNMInstance = nullptr;
    const juce::ScopedWriteLock sl(m_RegistryLock);
    m_Registry.clear();
}

void ThrottledNotificationManager::_Register(ThrottledUpdater* updater)
{
    const juce::ScopedWriteLock sl(m_RegistryLock);
    m_Registry.add(updater);
}

void ThrottledNotificationManager::_Unregister(ThrottledUpdater* updater)
{
    const juce::ScopedWriteLock sl(m_RegistryLock);
    m_Registry.removeFirstMatchingValue(updater);
}

void ThrottledNotificationManager::_StartLoop()
{
    // Taken for writing so that a trigger arriving during a pass waits for it, and restarts the loop if that
    // pass has just stopped it.
    const juce::ScopedWriteLock sl(m_RegistryLock);
    m_LocalTimer.startTimeLoop(kLoopMs);
}

void ThrottledNotificationManager::_OnTimer()
{
    const juce::ScopedReadLock sl(m_RegistryLock);
    const auto now = KTime::MonotonicMs();

    // The size is read again for every updater: a handler may create or destroy updaters.
    for (int i = 0; i < m_Registry.size(); ++i)
    {
        auto* updater = m_Registry.getUnchecked(i);
        if (updater->m_Closing.load() != 0 || updater->m_Pending.load() == 0)
            continue;
        if (now - updater->m_FirstTriggerMonotonic.load() > TTNIGetMilliseconds(updater->m_Span))
        {
            updater->m_Pending = 0;
            updater->HandleThrottleUpdater();
        }
    }

    // Looked at after the handlers ran: one of them may have triggered an update (its own or another's),
    // which must keep the loop running.
    for (auto* updater : m_Registry)
        if (updater->m_Closing.load() == 0 && updater->m_Pending.load() != 0)
            return;
    m_LocalTimer.stop();
}
