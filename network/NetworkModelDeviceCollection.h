#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

#include "network/NetworkModelDevice.h"

/** The online devices, the devices lost and waiting for their final release, and the flag that tells the
    network model's timer the topology changed. The lists are read and written under their locks from the
    message thread and, for status replies, from engine threads; the flag is atomic. */
class NetworkModelDeviceCollection
{
public:
    NetworkModelDeviceCollection() = default;

    /** A copy of the online devices, each held by reference. */
    juce::ReferenceCountedArray<NetworkModelDevice> GetDevices() const;
    void AddDevice(NetworkModelDevice::Ptr device);

    /** The online device with that instance id (its 16 identifier bytes), or null. Any thread. */
    NetworkModelDevice::Ptr FindDevice(const CNM::InstanceID& id) const;
    /** The online device of that remote application object, or null. Any thread. */
    NetworkModelDevice::Ptr FindDevice(const CNM::ReferenceCountedObjectPointer<CNM::RemoteApp>& app) const;

    /** The online devices whose system name equals the name exactly, in collection order; a copy. */
    juce::ReferenceCountedArray<NetworkModelDevice> GetDevicesForSystemName(const juce::String& systemName) const;

    /** Puts a list of devices into the order the pages show. So far the list keeps its order. */
    static void SortDevices(juce::ReferenceCountedArray<NetworkModelDevice>& devices);

    /** Called right before a device is added or removed. So far the devices are not polled, so there is
        nothing to pause. */
    void _CollectionUnstable() {}

    /** Moves a device to the lost list; it lives on until ReleaseLostDevices. */
    void RemoveDevice(NetworkModelDevice* device);

    /** Drops the collection's references to the lost devices. */
    void ReleaseLostDevices();
    int GetLostDeviceCount() const;

    void SetTopologyChanged() noexcept { m_TopologyChanged = 1; }
    /** Reads and clears the flag at once. */
    bool TakeTopologyChanged() noexcept { return m_TopologyChanged.exchange(0) != 0; }

private:
    juce::CriticalSection m_Lock; // guards m_Devices
    juce::ReferenceCountedArray<NetworkModelDevice> m_Devices;
    juce::CriticalSection m_LostLock; // guards m_LostDevices
    juce::ReferenceCountedArray<NetworkModelDevice> m_LostDevices;
    std::atomic<juce::uint32> m_TopologyChanged { 0 };

    JUCE_DECLARE_NON_COPYABLE(NetworkModelDeviceCollection)
};
