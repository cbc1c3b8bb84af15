#pragma once

#include "protocol/CNMArray.h"
#include "protocol/CNMRemoteApp.h"
#include "protocol/CNMRemoteDeviceMessageQueue.h"

#include <atomic>
#include <map>
#include <memory>

namespace CNM
{

class UDPSession;

/** Every remote application of the engine, sorted by instance id; with the lost ones kept
    until nobody holds them, the presence thresholds and the device request queue. */
class RemoteAppCollection
{
public:
    using AppPtr = ReferenceCountedObjectPointer<BaseRemoteApp>;

    explicit RemoteAppCollection(Engine* engine);
    ~RemoteAppCollection();

    AppPtr FindDevice(const InstanceID& id) const;
    AppPtr FindDeviceFromHostName(const String& hostName) const;

    /** Inserts at the sorted place unless the id is already there (checked under the lock);
        returns the application now in the collection for that id. */
    AppPtr InsertSorted(BaseRemoteApp* app, bool& inserted);
    bool Remove(BaseRemoteApp* app);

    /** With the collection full, the application to give up for a newcomer sent from `source`: one of the
        sending address that holds the most, when it holds more than the newcomer's would with it (a fair
        share per address). Null when the newcomer's own address holds the most: it is refused. */
    AppPtr PickFairShareVictim(const IPAddress& source) const;

    /** nowMs: the clock reading the engine took for this message. */
    void Engine_OnIncomingMessage(NetworkInterface* itf, UDPSession* session, BaseMsg* msg, uint32_t nowMs);
    void _UpdateStats();

    int GetCount() const { return m_Apps.size(); }
    AppPtr GetApp(int index) const { return m_Apps[index]; }
    RemoteDeviceMessageQueue& GetQueue() { return *m_pQueue; }

    Engine* const m_pEngine;
    std::atomic<bool> m_FullObjects { false };
    ReferenceCountedArray<BaseRemoteApp> m_Apps;
    ReferenceCountedArray<BaseRemoteApp> m_LostApps;
    /** Applications followed at once. A real network holds a few dozen; a flood of made-up instances would
        otherwise grow the list (and every look-up) without end. Those past the cap are refused until others
        leave. */
    std::atomic<int> m_MaxApps { 4096 };
    std::atomic<uint32_t> m_FirstThresholdMs { 4000 };
    std::atomic<uint32_t> m_SecondThresholdMs { 8000 };
    uint32_t m_LostCheckMs = 0;

private:
    std::unique_ptr<RemoteDeviceMessageQueue> m_pQueue;
    void _CountSource(const IPAddress& source, int delta);

    mutable CriticalSection m_SourceLock;    // guards m_AppsPerSource
    std::map<uint32_t, int> m_AppsPerSource; // followed applications per sending address
    CriticalSection m_StatsLock;
    int m_LastCount = 0, m_LastSameSystemCount = 0;
};

} // namespace CNM
