#include "foundation/ThrottledUpdater.h"

#include "foundation/KTime.h"
#include "foundation/ThrottledNotificationManager.h"

int TTNIGetMilliseconds(ThrottleTimeSpan span)
{
    static const int milliseconds[] = { 20, 100, 500, 1000 };
    const auto index = static_cast<int>(span);
    return index >= 0 && index < 4 ? milliseconds[index] : milliseconds[0];
}

ThrottledUpdater::ThrottledUpdater(const juce::String& name, ThrottleTimeSpan span) : m_Name(name), m_Span(span)
{
    auto* manager = ThrottledNotificationManager::m_pTNMInstance;
    jassert(manager != nullptr); // the common services must exist
    if (manager != nullptr)
        manager->_Register(this);
}

ThrottledUpdater::~ThrottledUpdater()
{
    m_Closing = 1;
    if (auto* manager = ThrottledNotificationManager::m_pTNMInstance)
        manager->_Unregister(this);
}

void ThrottledUpdater::TriggerUpdate()
{
    if (m_Pending.load() != 0)
        return;

    // The stamps are written before the flag, so a pass that sees the flag also sees this period's stamps.
    m_FirstTriggerTime = KTime::WallClockMs();
    m_FirstTriggerMonotonic = KTime::MonotonicMs();
    if (m_Pending.exchange(1) != 0)
        return;

    if (auto* manager = ThrottledNotificationManager::m_pTNMInstance)
        manager->_StartLoop();
}
