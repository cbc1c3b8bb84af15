/*
 * Turns discovery records into groups of adapters and answers questions about them. OnDiscovery
 * stamps an adapter and a device entry with the current time and raises flags; the timer callback
 * or Regroup then runs findGroups, which drops what fell silent and, when a regroup is due,
 * rebuilds the groups from nothing. Groups hold plain pointers to adapters owned by the
 * collection, so an adapter may only be deleted when the groups are cleared under the same hold of
 * the lock. Signature lookups read the copy stored on each adapter, which stays 0 until its first
 * grouping. Messages, and the log line for a newly active network, go out after the lock is
 * released.
 */
#include "network/PhysicalNetworks.h"

#include <algorithm>

#include "foundation/MessageQueue.h"
#include "foundation/NSLogger.h"
#include "network/NetworkModel.h"
#include "network/NetworkModelDevice.h"
#include "network/NetworkModelMessages.h"

namespace
{
namespace Texts
{
const char* const engineSource = "Engine";
const char* const networkGroups = "Network groups";
const char* const noLongerActive = " no longer active";
const char* const lostDevice = " lost device > ";
const char* const recalcGroups = "Recalc groups";
const char* const topologyChange = "Topo Chg, #groups ";
const char* const setActive = "Set active network group";
const char* const dumpSource = "PhysicalNetworks";
const char* const dumpEvent = "DUMP";
} // namespace Texts

bool IsContiguousMask(juce::uint32 mask)
{
    // Ones from the top, then zeros only: the complement plus one is a power of two (or zero).
    const juce::uint32 inverted = ~mask;
    return (inverted & (inverted + 1)) == 0;
}

juce::uint32 ToUInt32(const CNM::IPAddress& a)
{
    // Each byte is widened to unsigned before the shift; as a plain int, a first byte of 128 or
    // more would be shifted into the sign bit. Bytes 192, 168, 1, 20 give 0xC0A80114.
    return (juce::uint32(a.m_Bytes[0]) << 24) | (juce::uint32(a.m_Bytes[1]) << 16) | (juce::uint32(a.m_Bytes[2]) << 8)
           | juce::uint32(a.m_Bytes[3]);
}
} // namespace

//==============================================================================
PhysicalNetworks::DeviceEntry* PhysicalNetworks::AdapterItem::FindDevice(const CNM::InstanceID& id) const
{
    // The result points into m_Devices, which owns it, so callers use it only while they hold the
    // lock.
    for (auto* entry : m_Devices)
        if (entry->m_InstanceID == id) // the 16 identifier bytes
            return entry;
    return nullptr;
}

void PhysicalNetworks::AdapterCollection::findGroups(juce::int64 now)
{
    const auto log = [](const juce::String& details) {
        NetworkModel::LogInfo(Texts::engineSource, Texts::networkGroups, details);
    };

    // Covers the first run and the first one after Clear, which empties the groups without raising
    // the flag.
    if (m_PhysicalNetworks.isEmpty())
        m_Regroup = true;

    // The index moves on only when the adapter stays, because remove() shifts the next one into
    // the same place.
    for (int i = 0; i < m_Adapters.size();)
    {
        auto* adapter = m_Adapters.getUnchecked(i);
        // With a limit of 10001 ms, an adapter last heard at 5000 is kept at 15000 and dropped at
        // 15001, so a silence of exactly one regroup period is tolerated.
        if (now - adapter->m_LastSeen >= SilenceLimitMs)
        {
            log(adapter->m_Name + Texts::noLongerActive);
            // Deletes the adapter and its device entries while the old groups may still point to
            // it. The flag set next makes sure this same call goes on to clear those groups.
            m_Adapters.remove(i);
            m_Regroup = true;
            continue;
        }

        juce::StringArray lost;
        for (int d = 0; d < adapter->m_Devices.size();)
        {
            auto* entry = adapter->m_Devices.getUnchecked(d);
            // An adapter that passed the test above keeps at least one device, since OnDiscovery
            // gives the adapter and the device just heard the same time. No group is therefore
            // founded on an empty device list.
            if (now - entry->m_LastSeen >= SilenceLimitMs)
            {
                // A device the model no longer knows is listed with an empty name, not the lookup's "?".
                const auto known = NetworkModel::FindDevice(entry->m_InstanceID);
                lost.add(known != nullptr ? known->GetInstanceName() : juce::String());
                adapter->m_Devices.remove(d);
                continue;
            }
            ++d;
        }
        if (! lost.isEmpty())
        {
            log(adapter->m_Name + Texts::lostDevice + lost.joinIntoString(", "));
            m_TopologyChanged = true;
            m_Regroup = true;
        }
        ++i;
    }

    // Leaving here keeps the old groups, which is possible only because no adapter was deleted in
    // this run.
    if (! m_Regroup)
        return;

    log(Texts::recalcGroups);
    const int oldCount = m_PhysicalNetworks.size();
    m_PhysicalNetworks.clear();

    for (auto* adapter : m_Adapters)
    {
        PhysicalNetwork* joined = nullptr;
        for (auto* network : m_PhysicalNetworks)
        {
            // Never null here: a group receives its founder in the same pass that creates it.
            // Comparing with the founder alone is enough, as later members joined by having the
            // same devices.
            const auto* founder = network->m_Adapters.getFirst();
            if (founder->m_Devices.size() != adapter->m_Devices.size())
                continue;
            // Equal counts plus every founder device found means equal sets, because an adapter
            // holds a device only once. {A, B} and {A, C} pass the count test but differ at B.
            const bool same = std::all_of(founder->m_Devices.begin(), founder->m_Devices.end(),
                                          [&](DeviceEntry* e) { return adapter->FindDevice(e->m_InstanceID); });
            if (same)
            {
                joined = network;
                break;
            }
        }
        if (joined == nullptr)
        {
            joined = m_PhysicalNetworks.add(new PhysicalNetwork());
            // The founder is the earliest reported adapter of the group. If it is dropped, the
            // next one founds the group and the signature changes with it.
            joined->m_Signature = GetTextHash(adapter->m_Name);
        }
        joined->m_Names.add(adapter->m_Name);
        joined->m_Adapters.add(adapter);
        adapter->m_Signature = joined->m_Signature;
    }

    for (auto* network : m_PhysicalNetworks)
        network->m_Names.sortNatural();

    // Founders' names are unique, so the order is fully determined.
    std::sort(m_PhysicalNetworks.begin(), m_PhysicalNetworks.end(), [](PhysicalNetwork* a, PhysicalNetwork* b) {
        // Compares founders, not m_Names, whose first entry after the natural sort may be another
        // adapter.
        return a->m_Adapters.getFirst()->m_Name.compare(b->m_Adapters.getFirst()->m_Name) < 0;
    });
    // Numbers are given after the sort and start at 1, while the log below counts from 0: the
    // network logged as [0] has number 1.
    for (int i = 0; i < m_PhysicalNetworks.size(); ++i)
        m_PhysicalNetworks.getUnchecked(i)->m_Number = i + 1;

    log(Texts::topologyChange + juce::String(oldCount) + "->" + juce::String(m_PhysicalNetworks.size()));
    if (oldCount != m_PhysicalNetworks.size())
        m_TopologyChanged = true;

    // The flag may also have been raised by OnDiscovery since the last report. It is left set
    // here; the caller reads and clears it.
    if (m_TopologyChanged)
    {
        juce::StringArray descriptions;
        for (int i = 0; i < m_PhysicalNetworks.size(); ++i)
        {
            const auto* network = m_PhysicalNetworks.getUnchecked(i);
            const auto* founder = network->m_Adapters.getFirst();
            descriptions.add("[" + juce::String(i) + "] Sig " + ToHex(network->m_Signature) + " Devs "
                             + juce::String(founder != nullptr ? founder->m_Devices.size() : 0) + " NICs "
                             + network->m_Names.joinIntoString(" & "));
        }
        log(descriptions.joinIntoString(" | "));
    }
    m_Regroup = false;
}

//==============================================================================
PhysicalNetworks::PhysicalNetworks(Clock clock) : SharedTimer("NetworkAdapterGroupDetector"), m_Clock(std::move(clock))
{
    m_Adapters.m_HostInterfaces.Reset();
}

PhysicalNetworks::PhysicalNetworks(const CNM::NetworkInterfaceList& hosts, Clock clock)
    : SharedTimer("NetworkAdapterGroupDetector"), m_Clock(std::move(clock))
{
    m_Adapters.m_HostInterfaces = hosts;
}

PhysicalNetworks::~PhysicalNetworks()
{
    // Done here while the lock and the adapters still exist: members are destroyed before the base
    // class destructor runs.
    stop();
}

juce::int64 PhysicalNetworks::_Now() const
{
    return m_Clock ? m_Clock() : juce::Time::currentTimeMillis();
}

juce::String PhysicalNetworks::ToHex(juce::int64 signature)
{
    // Unsigned, so that the shift brings in zeros and the loop ends for negative signatures as
    // well. The loop body runs at least once, so 0 gives "0"; 26 gives "a", then "1a".
    auto v = static_cast<juce::uint64>(signature);
    juce::String text;
    do
    {
        text = juce::String::charToString("0123456789abcdef"[v & 0xF]) + text;
        v >>= 4;
    } while (v != 0);
    return text;
}

juce::int64 PhysicalNetworks::GetTextHash(const juce::String& text)
{
    juce::uint64 h = 0; // unsigned, so that the wrap-around is defined
    // For "ab" this gives 97 * 101 + 98 = 9895.
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        h = h * 101u + static_cast<juce::uint32>(p.getAndAdvance());
    return static_cast<juce::int64>(h);
}

bool PhysicalNetworks::OnDiscovery(const CNM::InstanceID& id, const juce::String& adapterFullName, bool)
{
    bool newAdapter = false, newDevice = false;
    {
        const juce::ScopedLock sl(m_Lock);
        AdapterItem* adapter = nullptr;
        for (auto* a : m_Adapters.m_Adapters)
            if (a->m_Name == adapterFullName)
                adapter = a;
        if (adapter == nullptr)
        {
            adapter = m_Adapters.m_Adapters.add(new AdapterItem());
            adapter->m_Name = adapterFullName;
            m_Adapters.m_Regroup = true;
            newAdapter = true;
        }

        auto* entry = adapter->FindDevice(id);
        // New to this adapter only: the same device heard later through a second adapter counts as
        // new again.
        newDevice = entry == nullptr;
        if (newDevice)
        {
            entry = adapter->m_Devices.add(new DeviceEntry());
            entry->m_InstanceID = id;
        }

        // One reading serves both stamps; findGroups relies on the adapter never being older than
        // its latest device.
        const auto now = _Now();
        adapter->m_LastSeen = now;
        entry->m_LastSeen = now;
        if (newDevice)
            m_Adapters.m_TopologyChanged = true;
    }
    // A new adapter is grouped soon, cutting short a running 10 s wait.
    if (newAdapter)
        startSingleShot(FirstGroupingDelayMs);
    return newDevice;
}

void PhysicalNetworks::sharedTimerCallback()
{
    bool changed = false;
    {
        const juce::ScopedLock sl(m_Lock);
        m_Adapters.findGroups(_Now());
        // Read and cleared under the same hold of the lock as the regroup, so a change found by a
        // discovery right afterwards is kept for the next run.
        changed = m_Adapters.m_TopologyChanged;
        m_Adapters.m_TopologyChanged = false;
    }
    if (changed)
        MessageQueue::QueueMessage(new NetworkModelMessages_OnNetworkTopologyChange());
    // The timer fires once per start, so the periodic regroup lasts only as long as each run arms
    // the next.
    startSingleShot(RegroupPeriodMs);
}

bool PhysicalNetworks::Regroup()
{
    const juce::ScopedLock sl(m_Lock);
    m_Adapters.findGroups(_Now());
    const bool changed = m_Adapters.m_TopologyChanged;
    m_Adapters.m_TopologyChanged = false;
    return changed;
}

juce::int64 PhysicalNetworks::GetPhysicalNetworkSignatureForDevice(const NetworkModelDevice& device)
{
    const auto& app = device.GetRemoteApp();
    return app != nullptr ? GetPhysicalNetworkSignatureForDevice(app->GetInstanceID()) : 0;
}

juce::int64 PhysicalNetworks::GetPhysicalNetworkSignatureForDevice(const CNM::InstanceID& id)
{
    const juce::ScopedLock sl(m_Lock);
    for (auto* adapter : m_Adapters.m_Adapters)
        NSLogger::Write(NSLogger::LevelDebug, Texts::dumpSource, Texts::dumpEvent,
                        adapter->m_Name + " #devs " + juce::String(adapter->m_Devices.size()) + " PNSig "
                            + juce::String(adapter->m_Signature));
    // A device heard through adapters of different networks gets the network of the adapter
    // reported first. The result is also 0 when that adapter has not been grouped yet.
    for (auto* adapter : m_Adapters.m_Adapters)
        if (adapter->FindDevice(id) != nullptr)
            return adapter->m_Signature;
    return 0;
}

juce::Array<CNM::InstanceID>
PhysicalNetworks::GetDeviceInstancesForPhysicalNetworkSignature(juce::int64 signature) const
{
    juce::Array<CNM::InstanceID> ids;
    const juce::ScopedLock sl(m_Lock);
    for (auto* adapter : m_Adapters.m_Adapters)
    {
        if (adapter->m_Signature != signature)
            continue;
        for (auto* entry : adapter->m_Devices)
            ids.add(entry->m_InstanceID);
        // Adapters of one network were grouped for having the same devices, so going on would only
        // add duplicates.
        break;
    }
    return ids;
}

void PhysicalNetworks::SetActivePhysicalNetworkSignature(juce::int64 signature)
{
    juce::StringArray names;
    {
        const juce::ScopedLock sl(m_Lock);
        // Setting the current signature again does nothing and logs nothing.
        if (signature == m_ActiveSignature)
            return;
        m_ActiveSignature = signature;
        for (auto* network : m_Adapters.m_PhysicalNetworks)
            if (network->m_Signature == signature)
            {
                // Copied so that the log line can be written after the lock is released, when a
                // regroup may already have deleted the network.
                names = network->m_Names;
                break;
            }
    }
    NetworkModel::LogInfo(Texts::engineSource, Texts::setActive, names.joinIntoString(" & "));
}

juce::int64 PhysicalNetworks::GetActivePhysicalNetworkSignature() const
{
    const juce::ScopedLock sl(m_Lock);
    return m_ActiveSignature;
}

bool PhysicalNetworks::IsAddressInSubnet(const KIP& address, const CNM::IPAddress& itfAddress,
                                         const CNM::IPAddress& mask)
{
    // A malformed address would otherwise read as 0.0.0.0 (or spill into the next octet) and could match.
    if (address.fields.size() != 4)
        return false;
    for (const auto& field : address.fields)
        if (! KIP::IsValidOctet(field))
            return false;
    const auto m = ToUInt32(mask);
    if (! IsContiguousMask(m))
        return false;
    return (address.GetIP32() & m) == (ToUInt32(itfAddress) & m);
}

bool PhysicalNetworks::IsDeviceAccessible(const NetworkModelDevice& device)
{
    const auto& app = device.GetRemoteApp();
    if (app == nullptr)
        return false;
    return IsDeviceAccessible(app->GetInstanceID(), device.GetRemoteServerIP());
}

bool PhysicalNetworks::IsDeviceAccessible(const CNM::InstanceID& id, const KIP& address)
{
    const juce::ScopedLock sl(m_Lock);
    auto& hosts = m_Adapters.m_HostInterfaces;
    for (auto* adapter : m_Adapters.m_Adapters)
    {
        // Only adapters that heard the device count, even if its address would fit the subnet of
        // another one.
        if (adapter->FindDevice(id) == nullptr)
            continue;
        // An adapter that is no longer among the host's interfaces tests as network 0.0.0.0, mask 0.0.0.0.
        CNM::IPAddress itfAddress, mask;
        for (int i = 0; i < hosts.GetInterfaceCount(); ++i)
        {
            const auto* itf = hosts.GetInterface(i);
            if (juce::String::fromUTF8(itf->GetAdapterFullName().c_str()) == adapter->m_Name)
            {
                itfAddress = itf->m_Address;
                mask = itf->m_Mask;
                break;
            }
        }
        if (IsAddressInSubnet(address, itfAddress, mask))
            return true;
    }
    return false;
}

void PhysicalNetworks::Enable(bool enabled)
{
    if (! enabled)
        Clear();
}

void PhysicalNetworks::Clear()
{
    stop();
    const juce::ScopedLock sl(m_Lock);
    // Groups go before the adapters they point to. The active signature and the host interfaces
    // are kept.
    m_Adapters.m_PhysicalNetworks.clear();
    m_Adapters.m_Adapters.clear();
}

CNM::NetworkInterfaceList PhysicalNetworks::GetHostInterfaces() const
{
    const juce::ScopedLock sl(m_Lock);
    return m_Adapters.m_HostInterfaces;
}

void PhysicalNetworks::RefreshHostInterfaces()
{
    // The new list is built before the lock is taken, so other threads wait only for the
    // assignment.
    CNM::NetworkInterfaceList hosts;
    hosts.Reset();
    const juce::ScopedLock sl(m_Lock);
    m_Adapters.m_HostInterfaces = hosts;
}

juce::StringArray PhysicalNetworks::GetAdapterNamesForDevice(const CNM::InstanceID& id) const
{
    const juce::ScopedLock sl(m_Lock);
    juce::StringArray names;
    for (auto* adapter : m_Adapters.m_Adapters)
        if (adapter->FindDevice(id) != nullptr)
            names.add(adapter->m_Name);
    return names;
}

std::vector<PhysicalNetworks::PhysicalNetworkInfo> PhysicalNetworks::GetPhysicalNetworks() const
{
    std::vector<PhysicalNetworkInfo> copies;
    const juce::ScopedLock sl(m_Lock);
    for (auto* network : m_Adapters.m_PhysicalNetworks)
    {
        // The count is the founder's at the time of this call, so it may differ from the one at
        // the last grouping.
        const auto* founder = network->m_Adapters.getFirst();
        copies.push_back({ network->m_Number, network->m_Signature, network->m_Names,
                           founder != nullptr ? founder->m_Devices.size() : 0 });
    }
    return copies;
}
