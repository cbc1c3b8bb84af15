/*
 * Keeps a count per type code and queues a message only when a count goes from 0 to 1 or from 1 to
 * 0, so add and remove calls have to come in pairs with the same code.
 */
#include "network/NetworkModelDeviceTypePresenceMonitor.h"

#include "foundation/MessageQueue.h"
#include "network/NetworkModelMessages.h"

NetworkModelDeviceTypePresenceMonitor::~NetworkModelDeviceTypePresenceMonitor()
{
    const juce::ScopedLock sl(m_Lock);
    m_Counts.clear();
}

int NetworkModelDeviceTypePresenceMonitor::GetDeviceTypeCode(int deviceTypeNumber) noexcept
{
    switch (deviceTypeNumber)
    {
        case 77:
        case 78:
        case 79:
        case 80:
        case 84: return deviceTypeNumber;
        default: return 0;
    }
}

void NetworkModelDeviceTypePresenceMonitor::AddDevice(int code)
{
    const juce::ScopedLock sl(m_Lock);
    const int count = m_Counts.contains(code) ? m_Counts[code] : 0;
    if (count >= 1)
    {
        m_Counts.set(code, count + 1);
        return;
    }
    // Reached for a code not seen before and for one whose count fell back to 0, so a type that
    // returns is announced again.
    m_Counts.set(code, 1);
    MessageQueue::QueueMessage(new NetworkModelMessages_OnNewDeviceType(code));
}

void NetworkModelDeviceTypePresenceMonitor::RemoveDevice(int code)
{
    const juce::ScopedLock sl(m_Lock);
    const int count = m_Counts.contains(code) ? m_Counts[code] : 0;
    if (count < 1)
        return;
    // Writes 0 on the last removal instead of dropping the entry; AddDevice treats both alike.
    m_Counts.set(code, count - 1);
    if (count == 1)
        MessageQueue::QueueMessage(new NetworkModelMessages_OnDeviceTypeLost(code));
}

int NetworkModelDeviceTypePresenceMonitor::GetCount(int code) const
{
    const juce::ScopedLock sl(m_Lock);
    return m_Counts.contains(code) ? m_Counts[code] : 0;
}
