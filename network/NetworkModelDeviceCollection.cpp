/*
 * Keeps the online devices in a list with two look-up indexes, parks removed ones in a second list
 * until their release, and works out call and alarm state and display order. The indexes hold raw
 * pointers that stay good only through the list's references, so all three change together under
 * m_Lock. _CollectionUnstable suspends status polling around a change of the set, and the timer
 * resumes it for every device after a quiet time. Removal takes two steps, RemoveDevice and later
 * ReleaseLostDevices. SortDevices reorders the caller's list and reads the collection only to
 * bridge gaps in a chain.
 */
#include "network/NetworkModelDeviceCollection.h"

#include <cstring>
#include <map>
#include <set>

#include "foundation/MessageQueue.h"
#include "network/NetworkModelDeviceMessages.h"

juce::ReferenceCountedArray<NetworkModelDevice> NetworkModelDeviceCollection::GetDevices() const
{
    const juce::ScopedLock sl(m_Lock);
    return m_Devices;
}

int NetworkModelDeviceCollection::GetDeviceCount() const
{
    const juce::ScopedLock sl(m_Lock);
    return m_Devices.size();
}

// The array compares byte by byte, which gives the multimap its order; the bytes have no meaning
// as a number here.
NetworkModelDeviceCollection::IdKey NetworkModelDeviceCollection::_KeyOf(const CNM::InstanceID& id) noexcept
{
    IdKey key {};
    std::memcpy(key.data(), id.m_Bytes, key.size());
    return key;
}

// A null device and one already listed are ignored, so a device never gets two entries in the id
// index.
void NetworkModelDeviceCollection::AddDevice(NetworkModelDevice::Ptr device)
{
    if (device == nullptr)
        return;
    // Read before m_Lock is taken, because GetInstanceID waits for the remote application's lock.
    const auto key = _KeyOf(device->GetInstanceID());
    const juce::ScopedLock sl(m_Lock);
    if (m_Devices.contains(device.get()))
        return;
    m_Devices.add(device.get());
    // A multimap, so a second device with the same id is kept beside the first instead of being
    // refused.
    m_ByInstanceID.emplace(key, device.get());
    if (device->GetRemoteApp() != nullptr)
        m_ByRemoteApp.emplace(device->GetRemoteApp().get(), device.get());
}

void NetworkModelDeviceCollection::_EraseFromIndex(NetworkModelDevice* device)
{
    // Keyed when it was added: found by that key, by a walk only should its id have changed since.
    const auto range = m_ByInstanceID.equal_range(_KeyOf(device->GetInstanceID()));
    // Devices may share a key, so the pointer decides which of the equal entries goes.
    for (auto it = range.first; it != range.second; ++it)
        if (it->second == device)
        {
            m_ByInstanceID.erase(it);
            return;
        }
    for (auto it = m_ByInstanceID.begin(); it != m_ByInstanceID.end(); ++it)
        if (it->second == device)
        {
            m_ByInstanceID.erase(it);
            return;
        }
}

void NetworkModelDeviceCollection::RemoveDevice(NetworkModelDevice* device)
{
    // Keeps the device alive once the list has let go of it: the index clean-up below still reads
    // its id and its remote application.
    NetworkModelDevice::Ptr held;
    {
        const juce::ScopedLock sl(m_Lock);
        const int index = m_Devices.indexOf(device);
        if (index < 0)
            return;
        held = m_Devices.removeAndReturn(index);
        _EraseFromIndex(device);
        const auto app = m_ByRemoteApp.find(device->GetRemoteApp().get());
        // AddDevice leaves an existing entry alone when two devices share a remote application, so
        // the entry found may belong to the other one and must then stay.
        if (app != m_ByRemoteApp.end() && app->second == device)
            m_ByRemoteApp.erase(app);
    }
    // Taken only after m_Lock has been released, so this method never holds both locks; in
    // between, the device is in neither list and only held keeps it.
    const juce::ScopedLock sl(m_LostLock);
    m_LostDevices.add(held.get());
}

void NetworkModelDeviceCollection::ReleaseLostDevices()
{
    // The last reference may delete a device: let it go outside the lock.
    juce::ReferenceCountedArray<NetworkModelDevice> released;
    {
        const juce::ScopedLock sl(m_LostLock);
        // The swap leaves the lost list empty at once, so a device removed from now on waits for
        // the next release.
        released.swapWith(m_LostDevices);
    }
    // The references in released last through this loop, so each device still exists while its
    // listening stops; they go when the array leaves scope.
    for (auto* device : released)
        device->StopListening();
}

int NetworkModelDeviceCollection::GetLostDeviceCount() const
{
    const juce::ScopedLock sl(m_LostLock);
    return m_LostDevices.size();
}

//==============================================================================
NetworkModelDevice::Ptr NetworkModelDeviceCollection::_GetDevice(int index) const
{
    const juce::ScopedLock sl(m_Lock);
    // The array answers an index out of range with null, which lets SortDevices walk the list
    // without asking for its size first.
    return m_Devices[index];
}

NetworkModelDevice::Ptr NetworkModelDeviceCollection::FindDevice(const CNM::InstanceID& instanceID) const
{
    const juce::ScopedLock sl(m_Lock);
    const auto key = _KeyOf(instanceID);
    // lower_bound gives the first of several equal keys, the device added first; find may return
    // any of them.
    const auto found = m_ByInstanceID.lower_bound(key);
    // The raw pointer becomes a counted reference while the lock is still held, so RemoveDevice
    // and a release cannot delete the device in between.
    return found != m_ByInstanceID.end() && found->first == key ? found->second : nullptr;
}

NetworkModelDevice::Ptr
NetworkModelDeviceCollection::FindDevice(const CNM::ReferenceCountedObjectPointer<CNM::RemoteApp>& app) const
{
    if (app == nullptr)
        return nullptr;
    const juce::ScopedLock sl(m_Lock);
    const auto found = m_ByRemoteApp.find(app.get());
    return found != m_ByRemoteApp.end() ? found->second : nullptr;
}

juce::ReferenceCountedArray<NetworkModelDevice>
NetworkModelDeviceCollection::GetDevicesForSystemName(const juce::String& systemName) const
{
    juce::ReferenceCountedArray<NetworkModelDevice> found;
    // Held for the whole walk; each GetSystemName takes that device's own name lock inside it.
    const juce::ScopedLock sl(m_Lock);
    for (auto* device : m_Devices)
        if (device != nullptr && device->GetSystemName() == systemName)
            found.add(device);
    return found;
}

//==============================================================================
void NetworkModelDeviceCollection::_CollectionUnstable()
{
    // Works on a copy, so m_Lock is not held while logs are written and timers stopped.
    const auto devices = GetDevices();
    for (auto* device : devices)
    {
        auto& status = device->m_CurrentStatus;
        if (status.IsArmed())
        {
            device->WriteDevlog("Current Status timer suspended");
            status.stop();
        }
    }
    // Stored before the timer starts, since the callback measures the quiet time from it. Starting
    // a running timer begins its delay anew, so a burst of changes leads to one resume after the
    // last of them.
    m_LastUnstableMs = juce::Time::getMillisecondCounter();
    m_CollectionStableTimer.startTimer(CollectionStableDelayMs);
}

void NetworkModelDeviceCollection::CollectionStableTimer::timerCallback()
{
    // The unsigned subtraction stays right when the millisecond counter wraps. With the last
    // change 180 ms ago, quiet is 180 and the timer is set for the remaining 320 ms.
    const auto quiet = static_cast<int>(juce::Time::getMillisecondCounter() - m_Owner.m_LastUnstableMs.load());
    if (quiet >= 0 && quiet < CollectionStableDelayMs)
    {
        startTimer(CollectionStableDelayMs - quiet);
        return;
    }
    // The toolkit's timer repeats until it is stopped; without this the polling would be started
    // again at every interval.
    stopTimer();
    const auto devices = m_Owner.GetDevices();
    // Starts every device now online, not only those that were suspended, so a device added during
    // the pause gets its polling here too.
    for (auto* device : devices)
    {
        device->WriteDevlog("Current Status timer resume");
        device->m_CurrentStatus.startTimeLoop(StatusPollPeriodMs);
    }
}

//==============================================================================
void NetworkModelDeviceCollection::_OnCallAlarmFlag(int flag, const CNM::Array<CNM::InstanceID>& instanceIDs)
{
    // Fetches one device at a time, so m_Lock is free while the log is written and the message is
    // queued.
    for (int i = 0;; ++i)
    {
        NetworkModelDevice::Ptr device;
        {
            const juce::ScopedLock sl(m_Lock);
            if (i >= m_Devices.size())
                break;
            device = m_Devices[i];
        }
        if (device == nullptr)
            continue;
        const auto id = device->GetInstanceID();
        // A report speaks only for its own kind: an alarm report leaves a device's call alone, and the other
        // way round. A device not listed leaves the state of this kind.
        int state = device->m_CallAlarmFlags.load();
        // Clears only this report's own kind before the search. With flag 2, an unlisted device in
        // state 2 goes to 0, one in state 1 stays at 1, and a listed one ends at 2 whatever it
        // was.
        if (state == flag)
            state = NetworkModelDevice::DeviceCallAlarm_None;
        for (const auto& listed : instanceIDs)
            if (std::memcmp(listed.m_Bytes, id.m_Bytes, sizeof(id.m_Bytes)) == 0)
                state = flag;
        device->WriteDevlog("OnCallAlarmFlag " + juce::String(state));
        device->m_CallAlarmFlags = state;
        // Queued even when the state did not change, unlike _TakeCallAlarmFlag, which stays silent
        // then.
        MessageQueue::QueueMessage(new NetworkModelMessages_OnDeviceCallAlarmFlagChange(device));
    }
}

void NetworkModelDeviceCollection::_TakeCallAlarmFlag(NetworkModelDevice& device,
                                                      const CNM::Array<CNM::InstanceID>& inCall,
                                                      const CNM::Array<CNM::InstanceID>& inAlarm)
{
    const auto id = device.GetInstanceID();
    const auto listed = [&id](const CNM::Array<CNM::InstanceID>& ids) {
        for (const auto& entry : ids)
            if (std::memcmp(entry.m_Bytes, id.m_Bytes, sizeof(id.m_Bytes)) == 0)
                return true;
        return false;
    };
    // Both: the alarm, the state that asks more of the operator.
    const int state = listed(inAlarm)  ? NetworkModelDevice::DeviceCallAlarm_Alarm
                      : listed(inCall) ? NetworkModelDevice::DeviceCallAlarm_Call
                                       : NetworkModelDevice::DeviceCallAlarm_None;
    // A device in neither list, whose state is still 0, ends here without a log line or a message.
    if (state == device.m_CallAlarmFlags.load())
        return;
    device.WriteDevlog("OnCallAlarmFlag " + juce::String(state));
    device.m_CallAlarmFlags = state;
    MessageQueue::QueueMessage(new NetworkModelMessages_OnDeviceCallAlarmFlagChange(&device));
}

//==============================================================================
int NetworkModelDeviceCollection::GetDeviceKindRank(int deviceType) noexcept
{
    switch (deviceType)
    {
        case 79: return 1;
        case 84: return 2;
        case 77: return 3;
        case 80: return 4;
        case 78: return 5;
        default: return 0;
    }
}

juce::String NetworkModelDeviceCollection::_GetDownStreamMACAddress(NetworkModelDevice& device) const
{
    auto& status = device.m_CurrentStatus;
    // One lock over the test and the read, so a reply on an engine thread cannot change the choice
    // or the address halfway.
    const juce::ScopedLock sl(status.m_Lock);
    return status.m_DaisyChainInfo.m_Valid ? status.m_DaisyChainInfo.m_DownStreamMACAddr
                                           : status.m_SupportDataInfo.m_DownStreamMACAddr;
}

namespace
{
/** One beltpack during a sort: its neighbours in the chain. */
struct DaisyChainedItemHandler
{
    NetworkModelDevice::Ptr device;
    DaisyChainedItemHandler* next = nullptr;
    DaisyChainedItemHandler* previous = nullptr;
    // Belongs to the link from this item to next: true when it passes through devices that are not
    // in the sorted list.
    bool indirect = false;
    // Set when the item goes into the output; it is what ends a walk at a loop or a shared
    // neighbour.
    bool placed = false;
};

struct NetworkModelSystem_Non_BP_Device_Comparator
{
    // Names count only within one type and ignore case; the natural order puts "Unit 2" before
    // "Unit 10". Different types go by their rank alone.
    static int compareElements(NetworkModelDevice* a, NetworkModelDevice* b)
    {
        if (a->m_DeviceType == b->m_DeviceType)
            return a->GetInstanceName().compareNatural(b->GetInstanceName(), false);
        const int ra = NetworkModelDeviceCollection::GetDeviceKindRank(a->m_DeviceType);
        const int rb = NetworkModelDeviceCollection::GetDeviceKindRank(b->m_DeviceType);
        return ra < rb ? -1 : (ra > rb ? 1 : 0);
    }
};

struct MyDaisyChainItemHandlerComparator
{
    static int compareElements(DaisyChainedItemHandler* a, DaisyChainedItemHandler* b)
    {
        return a->device->GetInstanceName().compareNatural(b->device->GetInstanceName(), false);
    }
};

// Writes the chain number and, unless nodeType is negative, the node type; a negative one keeps
// the value already there, which lets step 4 number a head without touching it.
void setChainFields(NetworkModelDevice& device, int id, int nodeType)
{
    auto& status = device.m_CurrentStatus;
    const juce::ScopedLock sl(status.m_Lock);
    status.DaisyChainID = id;
    if (nodeType >= 0)
        status.DaisyChainNodeType = nodeType;
}
} // namespace

void NetworkModelDeviceCollection::SortDevices(juce::ReferenceCountedArray<NetworkModelDevice>& devices) const
{
    // 1. Reset every device and take the beltpacks out.
    std::vector<std::unique_ptr<DaisyChainedItemHandler>> items;
    std::map<juce::String, DaisyChainedItemHandler*> byMAC;
    for (int i = 0; i < devices.size();)
    {
        auto device = devices[i];
        if (device == nullptr)
        {
            ++i;
            continue;
        }
        // Clears what an earlier sort left, also on devices that will be in no chain: number -1,
        // node type 0.
        setChainFields(*device, -1, 0);
        if (device->m_DeviceType != 78)
        {
            ++i;
            continue;
        }
        auto item = std::make_unique<DaisyChainedItemHandler>();
        item->device = device;
        // Lets step 3 turn a reported neighbour address into its item.
        byMAC[device->GetMACAddress()] = item.get();
        items.push_back(std::move(item));
        // The next entry moves to position i, so i is not advanced; the item holds its own
        // reference to the device taken out.
        devices.remove(i);
    }

    // 2. The other devices by kind and name.
    if (devices.size() > 1)
    {
        NetworkModelSystem_Non_BP_Device_Comparator comparator;
        devices.sort(comparator, true);
    }

    // 3. Link each beltpack to the next one down its cabling, through devices that are not in the list.
    for (auto& item : items)
    {
        auto mac = _GetDownStreamMACAddress(*item->device);
        bool indirect = false;
        std::set<juce::String> visited; // reported neighbours can be stale and form a loop
        DaisyChainedItemHandler* found = nullptr;
        // Ends on an empty address, or on one seen before in this search.
        while (mac.isNotEmpty() && visited.insert(mac).second)
        {
            if (auto it = byMAC.find(mac); it != byMAC.end())
            {
                found = it->second;
                break;
            }
            // The neighbour is not a beltpack of this list, so the search goes on through the
            // whole collection. If A reports X, X is online but not listed, and X reports B, then
            // A links to B with indirect set.
            NetworkModelDevice::Ptr between;
            for (int i = 0; between == nullptr; ++i)
            {
                auto device = _GetDevice(i);
                if (device == nullptr)
                {
                    // Null means either the end of the collection or an empty slot; the size tells
                    // which.
                    const juce::ScopedLock sl(m_Lock);
                    if (i >= m_Devices.size())
                        break;
                    continue;
                }
                if (device->GetMACAddress() == mac)
                    between = device;
            }
            if (between == nullptr)
                break;
            mac = _GetDownStreamMACAddress(*between);
            indirect = true;
        }
        if (found == nullptr)
            continue;
        auto* self = byMAC[item->device->GetMACAddress()];
        self->next = found;
        self->indirect = indirect;
        found->previous = self;
    }

    // 4. Number the chains by their heads, in item order.
    juce::Array<DaisyChainedItemHandler*> heads;
    int counter = 0;
    for (auto& item : items)
        if (item->previous == nullptr)
        {
            heads.add(item.get());
            // Numbers follow the order in which the beltpacks came in, not the name order of step
            // 5, so the displayed chains may read 2, 0, 1.
            setChainFields(*item->device, counter++, -1);
        }

    // 5. Chains in the natural order of their heads' names.
    if (heads.size() > 1)
    {
        MyDaisyChainItemHandlerComparator comparator;
        heads.sort(comparator, true);
    }

    // 6. Each chain from its head downstream; a device already listed ends the walk, so a shared neighbour is
    // listed once and a loop ends. Beltpacks on a closed loop have no head: each such loop becomes a chain of
    // its own after the others, so that no device drops out of the list.
    const auto walk = [&devices](DaisyChainedItemHandler* start, int chainID) {
        for (auto* item = start; item != nullptr && ! item->placed; item = item->next)
        {
            // Set before the neighbour is looked at, so a beltpack that reports itself as its
            // neighbour counts as having none downstream.
            item->placed = true;
            // Each side is 0 for no link, 1 for a direct one and 2 for one through unlisted
            // devices; upstream counts 16 times. A head with a direct neighbour gets 1, a middle
            // one with a direct link above and an indirect one below 1 * 16 + 2 = 18, and the end
            // of an indirect link 32.
            const int upstream = item == start ? 0 : 1 + (item->previous != nullptr && item->previous->indirect);
            const int downstream = item->next == nullptr || item->next->placed ? 0 : 1 + (item->indirect ? 1 : 0);
            setChainFields(*item->device, chainID, upstream * 16 + downstream);
            devices.add(item->device.get());
        }
    };
    for (auto* head : heads)
    {
        int chainID = 0;
        {
            const juce::ScopedLock sl(head->device->m_CurrentStatus.m_Lock);
            chainID = head->device->m_CurrentStatus.DaisyChainID;
        }
        walk(head, chainID);
    }
    // Only beltpacks no head leads to are left. The first of each loop starts its chain, and
    // counter runs on: after two heads, numbered 0 and 1, the first loop gets 2.
    for (auto& item : items)
        if (! item->placed)
            walk(item.get(), counter++);
}
