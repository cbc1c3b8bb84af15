#pragma once

#include <juce_core/juce_core.h>

/** Counts the online devices per device type code and posts the model events for the first device of a code
    (0x4004) and the last one (0x4005). Called by the engine bridge on engine threads; the events are queued
    under the lock so that the events of one code reach the bus in the order of the counts. The counts only
    change through AddDevice and RemoveDevice, not on a disconnect. */
class NetworkModelDeviceTypePresenceMonitor
{
public:
    NetworkModelDeviceTypePresenceMonitor() = default;
    ~NetworkModelDeviceTypePresenceMonitor();

    /** The code a device of this type number counts under: 77, 78, 79, 80 and 84 themselves, 0 for others. */
    static int GetDeviceTypeCode(int deviceTypeNumber) noexcept;

    /** One more device of the code; the first posts NetworkModelMessages_OnNewDeviceType. */
    void AddDevice(int code);

    /** One device of the code less; the last posts NetworkModelMessages_OnDeviceTypeLost. Codes not counted
        change nothing. */
    void RemoveDevice(int code);

    int GetCount(int code) const;

private:
    juce::CriticalSection m_Lock; // guards m_Counts
    juce::HashMap<int, int> m_Counts { 101 };

    JUCE_DECLARE_NON_COPYABLE(NetworkModelDeviceTypePresenceMonitor)
};
