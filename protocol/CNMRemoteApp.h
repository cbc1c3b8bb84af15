#pragma once

#include "protocol/CNMArray.h"
#include "protocol/CNMCriticalSection.h"
#include "protocol/CNMIPAddress.h"
#include "protocol/CNMIdentity.h"
#include "protocol/CNMMemoryBlock.h"
#include "protocol/CNMParameterValue.h"
#include "protocol/CNMReferenceCountedObject.h"
#include "protocol/CNMSockets.h"

#include <atomic>
#include <memory>
#include <vector>

namespace CNM
{

class BaseMsg;
class Engine;
class MsgDiscovery;
class MsgDescriptionChanged;
class MsgDescriptionReply;
class MsgVersionInfoReply;
class MsgAuthIDReply;
class MsgControlAccessReply;
class MsgGeneralPurposeStringReply;
class MsgIndexedGeneralPurposeStringReply;
class NetworkInterface;
class RemoteAppCollection;
class RemoteApp;

enum RemoteAppPresenceStatus
{
    PS_PresenceRestored = 0,
    PS_Present = 1,
    PS_Lost1st = 2,
    PS_Lost = 3,
    PS_Dead1st = 4,
    PS_Dead = 5
};

/** Another protocol instance the engine discovered: identity, how to reach it from each local
    interface, and its presence. Shared between engine threads; fields behind the lock. */
class BaseRemoteApp : public ReferenceCountedObject
{
public:
    struct UnicastAccess
    {
        NetworkInterface* itf = nullptr;
        IPAddress address;
        uint16_t port = 0;
    };

    enum ChangeBits
    {
        kIdentityChanged = 1,
        kStatusChanged = 4,
        kAccessChanged = 8,
        kFirstAccessAdded = 16
    };

    BaseRemoteApp(uint16_t version, const Identity& identity, const String& hostKey, const IPAddress& address, int port,
                  NetworkInterface* itf, RemoteAppCollection* collection);

    /** How a unicast to this application leaves: read together under one lock, as every send needs all of it. */
    struct SendRoute
    {
        IPAddress address; // the first access's address, null when there is none
        int port = 0;      // the first access's port, 0 when there is none
        uint16_t version = 0;
        NetworkInterface* directInterface = nullptr;
    };

    Identity GetIdentity() const;
    InstanceID GetInstanceID() const;
    SendRoute GetSendRoute() const;

    virtual void Terminate() {}
    virtual void On100msTimer(uint32_t nowMs) {}
    virtual bool OnIncomingMessage(BaseMsg* msg) { return false; }
    virtual int RefreshOnDiscovery(NetworkInterface* itf, MsgDiscovery* msg);

    /** Stamps the time it was last heard (and the presence start when that is 0). */
    void MarkHeard(uint32_t nowMs);

    IPAddress GetFirstAccessAddress() const;
    int GetFirstAccessPort() const;
    NetworkInterface* GetDirectInterface() const;
    uint16_t GetVersion() const;
    RemoteAppPresenceStatus GetPresenceStatus() const;
    const String& GetHostKey() const noexcept { return m_HostKey; }

    RemoteAppCollection* const m_pCollection;
    /** The id the collection is sorted by: fixed at construction (an application never changes its id),
        so a lookup compares it without taking each probed application's lock. */
    const InstanceID m_Key;
    mutable CriticalSection m_Lock;
    uint16_t m_Version;
    Identity m_Identity;
    const String m_HostKey;
    /** The sender of the record that made it known (its announced address when unknown); written once,
        before the application is published. */
    IPAddress m_SourceAddress;
    NetworkInterface* m_pDirectInterface = nullptr;
    uint32_t m_StatusWord = 0;
    String m_MACAddress; // the device's MAC address text, empty while the engine has not learnt it
    std::vector<UnicastAccess> m_Accesses;
    uint32_t m_LastHeardMs;
    uint32_t m_PresenceStartMs;
    RemoteAppPresenceStatus m_PresenceStatus = PS_Present;
};

/** Receives what a remote application hears from its instance; called on engine threads with
    the application's listener lock held, so an implementation only records or posts. */
class RemoteAppListener
{
public:
    virtual ~RemoteAppListener() = default;
    virtual void RemoteApp_OnDescriptionChanged(RemoteApp*, MsgDescriptionChanged*) {}
    virtual void RemoteApp_OnPresenceStatusChanged(RemoteApp*, RemoteAppPresenceStatus) {}
    virtual void RemoteApp_OnVersionInfoReply(RemoteApp*, MsgVersionInfoReply*) {}
    virtual void RemoteApp_OnDescriptionReply(RemoteApp*, MsgDescriptionReply*) {}
    virtual void RemoteApp_OnAuthIDReply(RemoteApp*, MsgAuthIDReply*) {}
    virtual void RemoteApp_OnControlAccessReply(RemoteApp*, MsgControlAccessReply*) {}
    virtual void RemoteApp_OnGeneralPurposeStringReply(RemoteApp*, MsgGeneralPurposeStringReply*) {}
    virtual void RemoteApp_OnIndexedGeneralPurposeStringReply(RemoteApp*, MsgIndexedGeneralPurposeStringReply*) {}
    virtual void RemoteApp_OnParameterUpdate(RemoteApp*, ReferenceCountedObjectPointer<ParameterValue>) {}
    virtual void RemoteApp_OnResourceUpdate(RemoteApp*, int resourceID) {}
};

class ParamCacheListener
{
public:
    virtual ~ParamCacheListener() = default;
    virtual void OnParameterUpdate(ReferenceCountedObjectPointer<ParameterValue> value) = 0;
};

class ResourceCacheListener
{
public:
    virtual ~ResourceCacheListener() = default;
    virtual void OnResourceUpdate(int resourceID) = 0;
};

/** The parameter values last heard from one instance, by 64-bit key. */
class ParamCache
{
public:
    void Clear();
    void Notify_ParameterUpdate(ReferenceCountedObjectPointer<ParameterValue> value);
    ReferenceCountedObjectPointer<ParameterValue> Find(uint64_t key) const;

    CriticalSection m_ListenerLock;
    std::vector<ParamCacheListener*> m_Listeners;
    bool m_Notifying = false;
    ReferenceCountedArray<ParameterValue> m_Values;
};

class ResourceItem : public ReferenceCountedObject
{
public:
    uint32_t m_SecondWord = 0;
    int m_ResourceID = 0;
    MemoryBlock m_Data;
};

/** The resources last received from one instance, by id. */
class ResourceCache
{
public:
    void Clear();
    ReferenceCountedObjectPointer<ResourceItem> Find(int resourceID) const;

    CriticalSection m_ListenerLock;
    std::vector<ResourceCacheListener*> m_Listeners;
    bool m_Notifying = false;
    ReferenceCountedArray<ResourceItem> m_Items;
};

/** A remote application with caches, listeners and the request side (general-purpose string
    queries and requests through the engine's device request queue). */
class RemoteApp : public BaseRemoteApp, public ParamCacheListener, public ResourceCacheListener
{
public:
    RemoteApp(uint16_t version, const Identity& identity, const String& hostKey, const IPAddress& address, int port,
              NetworkInterface* itf, RemoteAppCollection* collection, Engine* engine);
    ~RemoteApp() override;

    void AddListener(RemoteAppListener* listener);
    void RemoveListener(RemoteAppListener* listener);

    void On100msTimer(uint32_t nowMs) override {}
    bool OnIncomingMessage(BaseMsg* msg) override;

    /** The request number of the query, 0 when it was not queued. */
    uint32_t QueryGeneralPurposeString_Async(uint32_t stringID);
    uint32_t QueryIndexGeneralPurposeString_Async(uint32_t stringID, uint32_t index);

    /** Queues a request (ownership passes); its request number, 0 when not queued. */
    uint32_t _QueueMessage(BaseMsg* msg);

    void CleanupPendingMessages();
    uint32_t NextRequestNumber() { return ++m_RequestCounter; }
    uint64_t GetVersionInfo() const;

    void Notify_OnParameterUpdate(ReferenceCountedObjectPointer<ParameterValue> value);
    void Notify_OnResourceUpdate(int resourceID);
    void OnParameterUpdate(ReferenceCountedObjectPointer<ParameterValue> value) override
    {
        Notify_OnParameterUpdate(value);
    }
    void OnResourceUpdate(int resourceID) override { Notify_OnResourceUpdate(resourceID); }

    ParamCache m_ParamCache;
    ResourceCache m_ResourceCache;
    Engine* const m_pEngine;
    uint64_t m_VersionInfo = 0; // guarded by m_Lock
    CriticalSection m_ListenerLock;
    std::vector<RemoteAppListener*> m_Listeners; // guarded by m_ListenerLock
    bool m_Notifying = false;
    std::atomic<uint32_t> m_RequestCounter { 1 };
    std::atomic<bool> m_AsyncSendOK { true };
    std::unique_ptr<StreamingSocket> m_pDeviceConnection; // used by the request queue thread only

private:
    template <class Fn>
    void _ForEachListener(Fn fn);
};

} // namespace CNM
