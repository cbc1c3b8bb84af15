#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

#include "foundation/KIP.h"
#include "foundation/SharedTimer.h"
#include "protocol/CNMInstanceID.h"
#include "protocol/CNMNetworkInterface.h"

class NetworkModelDevice;

/** Groups the host's adapters into physical networks: adapters through which exactly the same devices were
    discovered lead to the same network. Each network is known by a signature (the text hash of the name of
    the adapter that founded it). Also keeps the active network and decides whether a device is reachable
    from the adapter it was discovered on.

    Fed and regrouped on the message thread (discovery records, its own timer "NetworkAdapterGroupDetector",
    Enable and Clear). Every read and change goes through one lock, so that a worker thread may list the
    networks (as copies) and ask for a device's signature while a regroup runs. */
class PhysicalNetworks : public SharedTimer
{
public:
    /** One device heard through an adapter. */
    struct DeviceEntry
    {
        CNM::InstanceID m_InstanceID;
        juce::int64 m_LastSeen = 0; ///< milliseconds since 1970
    };

    /** One host adapter through which devices were discovered. */
    class AdapterItem
    {
    public:
        juce::String m_Name;        ///< the adapter full name; adapters are told apart by it
        juce::int64 m_LastSeen = 0; ///< milliseconds since 1970 of the last record through it
        juce::int64 m_Signature = 0;
        juce::OwnedArray<DeviceEntry> m_Devices; ///< in the order first seen

        /** The entry of a device (matched by the 16 identifier bytes), or null. */
        DeviceEntry* FindDevice(const CNM::InstanceID& id) const;
    };

    /** One group of adapters that see the same devices. Rebuilt at every regroup. */
    class PhysicalNetwork
    {
    public:
        juce::StringArray m_Names;            ///< its adapters' full names, in natural order
        juce::Array<AdapterItem*> m_Adapters; ///< not owned; the first one founded the group
        juce::int64 m_Signature = 0;
        int m_Number = 0; ///< its position in the sorted list, from 1
    };

    /** The adapters and their grouping. */
    class AdapterCollection
    {
    public:
        /** Drops silent adapters and devices and recomputes the networks when needed; logs what it did. */
        void findGroups(juce::int64 now);

        juce::OwnedArray<AdapterItem> m_Adapters; ///< in the order first reported
        bool m_Regroup = false;
        juce::OwnedArray<PhysicalNetwork> m_PhysicalNetworks; ///< in the order of the last sort
        CNM::NetworkInterfaceList m_HostInterfaces;
        bool m_TopologyChanged = false;
    };

    /** What readers see of one physical network: a copy. */
    struct PhysicalNetworkInfo
    {
        int number = 0;
        juce::int64 signature = 0;
        juce::StringArray names;
        int deviceCount = 0; ///< the device entries of its founding adapter
    };

    /** A clock giving milliseconds since 1970; the wall clock when none is given. */
    using Clock = std::function<juce::int64()>;

    /** Reads the host's interfaces; the timer stays stopped until the first adapter is reported. */
    explicit PhysicalNetworks(Clock clock = {});
    /** Takes the host's interfaces as the caller has just read them. */
    explicit PhysicalNetworks(const CNM::NetworkInterfaceList& hosts, Clock clock = {});
    ~PhysicalNetworks() override;

    /** A discovery record of a device arrived through the adapter of that full name; true when the adapter did
        not know the device before. */
    bool OnDiscovery(const CNM::InstanceID& id, const juce::String& adapterFullName, bool unused = false);

    /** Regroups, posts NetworkModelMessages_OnNetworkTopologyChange when the topology changed, and comes
        back in 10 s. */
    void sharedTimerCallback() override;

    /** Regroups now, as the timer does, but posts nothing and leaves the timer alone; true when the topology
        changed since the last report, which is cleared. For a grouping of one's own, fed by hand. */
    bool Regroup();

    /** The signature of the first adapter that heard the device; 0 when none did. */
    juce::int64 GetPhysicalNetworkSignatureForDevice(const NetworkModelDevice& device);
    juce::int64 GetPhysicalNetworkSignatureForDevice(const CNM::InstanceID& id);

    /** The devices heard through the first adapter of that network; empty when none has the signature. */
    juce::Array<CNM::InstanceID> GetDeviceInstancesForPhysicalNetworkSignature(juce::int64 signature) const;

    /** Makes a network the active one (stored even when no network has the signature). */
    void SetActivePhysicalNetworkSignature(juce::int64 signature);
    juce::int64 GetActivePhysicalNetworkSignature() const;

    /** True when the device lies in the subnet of some adapter that heard it. */
    bool IsDeviceAccessible(const NetworkModelDevice& device);
    bool IsDeviceAccessible(const CNM::InstanceID& id, const KIP& address);

    /** True when the device in the subnet of an interface: the address AND the mask equals the interface's
        network. A malformed address (not four octets of 0 to 255) or a mask whose bits are not contiguous is
        in no subnet. */
    static bool IsAddressInSubnet(const KIP& address, const CNM::IPAddress& itfAddress, const CNM::IPAddress& mask);

    /** false stops the timer and forgets every adapter and network; true does nothing. */
    void Enable(bool enabled);
    /** The same as Enable(false). */
    void Clear();

    /** Reads the host's interfaces again (after the host's adapters changed). */
    void RefreshHostInterfaces();

    /** A copy of the host's interfaces as last read. Any thread. */
    CNM::NetworkInterfaceList GetHostInterfaces() const;

    /** The full names of the adapters through which the device was discovered, in the order the adapters were
        first reported. Any thread. */
    juce::StringArray GetAdapterNamesForDevice(const CNM::InstanceID& id) const;

    /** Copies of the physical networks, in their sorted order. Any thread. */
    std::vector<PhysicalNetworkInfo> GetPhysicalNetworks() const;

    /** A signature as the log writes it: lower-case hexadecimal of the 64 bits read as unsigned. */
    static juce::String ToHex(juce::int64 signature);

    /** The signature of a name: h = h * 101 + code point, from 0, wrapping. */
    static juce::int64 GetTextHash(const juce::String& text);

    static constexpr int FirstGroupingDelayMs = 100;
    static constexpr int RegroupPeriodMs = 10000;
    /** Adapters and devices silent this long or longer are dropped. */
    static constexpr juce::int64 SilenceLimitMs = 10001;

private:
    juce::int64 _Now() const;

    const Clock m_Clock;
    mutable juce::CriticalSection m_Lock; // guards m_Adapters (all of it) and m_ActiveSignature
    AdapterCollection m_Adapters;
    juce::int64 m_ActiveSignature = 0;

    JUCE_DECLARE_NON_COPYABLE(PhysicalNetworks)
};
