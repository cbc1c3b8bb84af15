#pragma once

#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <map>
#include <unordered_map>

#include "network/NetworkModelDevice.h"
#include "protocol/CNMArray.h"

/** The online devices, the devices lost and waiting for their final release, and the flag that tells the
    network model's timer the topology changed. The lists are read and written under their locks from the
    message thread and, for status replies, from engine threads; the flag is atomic. */
class NetworkModelDeviceCollection
{
public:
    NetworkModelDeviceCollection() = default;

    /** A copy of the online devices, each held by reference. */
    juce::ReferenceCountedArray<NetworkModelDevice> GetDevices() const;
    int GetDeviceCount() const;
    void AddDevice(NetworkModelDevice::Ptr device);

    /** Moves a device to the lost list; it lives on until ReleaseLostDevices. */
    void RemoveDevice(NetworkModelDevice* device);

    /** Drops the collection's references to the lost devices. */
    void ReleaseLostDevices();
    int GetLostDeviceCount() const;

    /** The first online device with these 16 id bytes (the number after them is not compared), or null. Any
        thread. */
    NetworkModelDevice::Ptr FindDevice(const CNM::InstanceID& instanceID) const;
    /** The online device of this remote application, or null. Any thread. */
    NetworkModelDevice::Ptr FindDevice(const CNM::ReferenceCountedObjectPointer<CNM::RemoteApp>& app) const;
    /** The online devices of a system (exact name), in collection order. */
    juce::ReferenceCountedArray<NetworkModelDevice> GetDevicesForSystemName(const juce::String& systemName) const;

    /** Called right before a device is added or removed: stops every device's status polling and resumes it
        CollectionStableDelayMs after the last such call. Message thread. */
    void _CollectionUnstable();
    static constexpr int CollectionStableDelayMs = 500;
    static constexpr int StatusPollPeriodMs = 100;

    /** Applies a call (1) or alarm (2) report: the listed devices take the flag, every other device 0; one bus
        message per online device. Message thread. */
    void _OnCallAlarmFlag(int flag, const CNM::Array<CNM::InstanceID>& instanceIDs);
    /** Gives a device just added the state the last reports gave its id: they came before it was there to
        take them, and the next report comes only when a list changes. Message thread. */
    void _TakeCallAlarmFlag(NetworkModelDevice& device, const CNM::Array<CNM::InstanceID>& inCall,
                            const CNM::Array<CNM::InstanceID>& inAlarm);

    /** Puts a list of devices into display order: the devices that are not beltpacks by kind and natural name,
        then the beltpacks chain after chain along their daisy-chain cabling, numbering the chains. Reported
        neighbours may be stale: a cycle or a shared neighbour never loops, and every device is listed once.
        Message thread. */
    void SortDevices(juce::ReferenceCountedArray<NetworkModelDevice>& devices) const;
    /** The kind rank of the sort: 79, 84, 77, 80, 78 in this order, every other type first. */
    static int GetDeviceKindRank(int deviceType) noexcept;

    void SetTopologyChanged() noexcept { m_TopologyChanged = 1; }
    /** Reads and clears the flag at once. */
    bool TakeTopologyChanged() noexcept { return m_TopologyChanged.exchange(0) != 0; }

private:
    /** Fires once, CollectionStableDelayMs after the last change of the device set. */
    class CollectionStableTimer : public juce::Timer
    {
    public:
        explicit CollectionStableTimer(NetworkModelDeviceCollection& owner) : m_Owner(owner) {}
        void timerCallback() override;

    private:
        NetworkModelDeviceCollection& m_Owner;
    };

    /** The online device at an index, held, or null past the end; the lock is held only for the fetch. */
    NetworkModelDevice::Ptr _GetDevice(int index) const;
    juce::String _GetDownStreamMACAddress(NetworkModelDevice& device) const;

    using IdKey = std::array<juce::uint8, 16>;
    static IdKey _KeyOf(const CNM::InstanceID& id) noexcept;
    void _EraseFromIndex(NetworkModelDevice* device); // under m_Lock

    juce::CriticalSection m_Lock; // guards m_Devices and both indexes
    juce::ReferenceCountedArray<NetworkModelDevice> m_Devices;
    // Look-ups without a walk over every device: one a discovery record, and a flood brings thousands.
    // Equal keys keep the order of addition, so the first match is the device added first.
    std::multimap<IdKey, NetworkModelDevice*> m_ByInstanceID;
    std::unordered_map<const void*, NetworkModelDevice*> m_ByRemoteApp;
    juce::CriticalSection m_LostLock; // guards m_LostDevices
    juce::ReferenceCountedArray<NetworkModelDevice> m_LostDevices;
    std::atomic<juce::uint32> m_TopologyChanged { 0 };
    // When the set last changed (millisecond counter): the toolkit's timer may fire early when it is started
    // from another thread, so the callback checks the quiet time itself.
    std::atomic<juce::uint32> m_LastUnstableMs { 0 };
    CollectionStableTimer m_CollectionStableTimer { *this };

    JUCE_DECLARE_NON_COPYABLE(NetworkModelDeviceCollection)
};
