/*
 * Tracks one remote instance and carries messages to and from it. Discovery records refresh its
 * identity, status and access list under m_Lock, and sends read their route from there. Incoming
 * messages go straight to the listeners, except parameter and resource data, which is stored in a
 * cache first. RemoteApp listens to its own two caches, so a cache update comes back through
 * OnParameterUpdate or OnResourceUpdate and then reaches the registered RemoteAppListeners.
 * Outgoing queries take a request number and go through the collection's queue, or directly
 * through the engine when they can't be queued.
 */
#include "protocol/CNMRemoteApp.h"

#include "protocol/CNMEngine.h"
#include "protocol/CNMFraming.h"
#include "protocol/CNMMessages.h"
#include "protocol/CNMMsgDiscovery.h"
#include "protocol/CNMNetworkInterface.h"
#include "protocol/CNMRemoteAppCollection.h"
#include "protocol/CNMTime.h"

#include <algorithm>

namespace CNM
{

// --- BaseRemoteApp ------------------------------------------------------------------------------

BaseRemoteApp::BaseRemoteApp(uint16_t version, const Identity& identity, const String& hostKey,
                             const IPAddress& address, int port, NetworkInterface* itf, RemoteAppCollection* collection)
    : m_pCollection(collection), m_Key(identity.InstanceID), m_Version(version), m_Identity(identity),
      m_HostKey(hostKey)
{
    m_Accesses.push_back({ itf, address, (uint16_t) port });
    // The interface becomes the direct one only if the address lies in its own subnet; otherwise
    // the pointer stays null until a later discovery record qualifies.
    if (itf != nullptr && (address & itf->m_Mask) == itf->m_Network)
        m_pDirectInterface = itf;
    m_LastHeardMs = m_PresenceStartMs = GetMillisecondCounter();
}

Identity BaseRemoteApp::GetIdentity() const
{
    // The copy is made under the lock, so a refresh on another thread can't change the strings
    // halfway through it.
    ScopedLock l(m_Lock);
    return m_Identity;
}

InstanceID BaseRemoteApp::GetInstanceID() const
{
    ScopedLock l(m_Lock);
    return m_Identity.InstanceID;
}

void BaseRemoteApp::MarkHeard(uint32_t nowMs)
{
    ScopedLock l(m_Lock);
    m_LastHeardMs = nowMs;
    // A start time that is already set is kept, so it marks when the current presence began while
    // m_LastHeardMs moves on.
    if (m_PresenceStartMs == 0)
        m_PresenceStartMs = nowMs;
}

BaseRemoteApp::SendRoute BaseRemoteApp::GetSendRoute() const
{
    ScopedLock l(m_Lock);
    SendRoute route;
    if (! m_Accesses.empty())
    {
        route.address = m_Accesses.front().address;
        route.port = m_Accesses.front().port;
    }
    route.version = m_Version;
    route.directInterface = m_pDirectInterface;
    return route;
}

IPAddress BaseRemoteApp::GetFirstAccessAddress() const
{
    ScopedLock l(m_Lock);
    return m_Accesses.empty() ? IPAddress() : m_Accesses.front().address;
}

int BaseRemoteApp::GetFirstAccessPort() const
{
    ScopedLock l(m_Lock);
    return m_Accesses.empty() ? 0 : m_Accesses.front().port;
}

NetworkInterface* BaseRemoteApp::GetDirectInterface() const
{
    ScopedLock l(m_Lock);
    return m_pDirectInterface;
}

uint16_t BaseRemoteApp::GetVersion() const
{
    ScopedLock l(m_Lock);
    return m_Version;
}

RemoteAppPresenceStatus BaseRemoteApp::GetPresenceStatus() const
{
    ScopedLock l(m_Lock);
    return m_PresenceStatus;
}

// Merges one discovery record and returns the ChangeBits that apply, or 0 if nothing reportable
// changed. A record with a new instance name and a new status word gives 1 | 4 = 5.
int BaseRemoteApp::RefreshOnDiscovery(NetworkInterface* itf, MsgDiscovery* msg)
{
    ScopedLock l(m_Lock);
    int changes = 0;
    const Identity& in = msg->m_Identity;
    // The system name is compared without case, so a change of case alone is not reported and the
    // stored spelling stays. Once one of these fields differs, the whole identity is replaced.
    if (m_Identity.InstanceName != in.InstanceName || m_Identity.SystemName.compareIgnoreCase(in.SystemName) != 0
        || m_Identity.SystemID != in.SystemID || m_Identity.SystemSubID != in.SystemSubID
        || m_Identity.ModelSubCode != in.ModelSubCode)
    {
        m_Identity = in;
        changes |= kIdentityChanged;
    }
    if (m_StatusWord != msg->m_StatusWord)
    {
        m_StatusWord = msg->m_StatusWord;
        changes |= kStatusChanged;
    }

    // There is one access per local interface, so the interface pointer is the search key and a
    // new address on a known interface overwrites the old one.
    auto found =
        std::find_if(m_Accesses.begin(), m_Accesses.end(), [itf](const UnicastAccess& a) { return a.itf == itf; });
    if (found != m_Accesses.end())
    {
        if (found->address != msg->m_Address || found->port != msg->m_TcpPort)
        {
            found->address = msg->m_Address;
            found->port = msg->m_TcpPort;
            changes |= kAccessChanged;
        }
    }
    else
    {
        // Appending keeps the first access at the front, where GetSendRoute reads it, so a further
        // interface doesn't redirect traffic and sets no change bit. Only an entry added to an
        // empty list reports 8 | 16 = 24. Either branch leaves the list non-empty, which the
        // front() call below needs.
        m_Accesses.push_back({ itf, msg->m_Address, msg->m_TcpPort });
        if (m_Accesses.size() == 1)
            changes |= kAccessChanged | kFirstAccessAdded;
    }

    // Unicast goes to the first access's address from the direct interface's address, so only an interface
    // that reaches that address may become the direct one. An instance heard on two segments announces a
    // different address on each, and which record is taken each cycle is a race between the receivers.
    if (itf != nullptr && (msg->m_Address & itf->m_Mask) == itf->m_Network
        && msg->m_Address == m_Accesses.front().address)
        m_pDirectInterface = itf;
    return changes;
}

// --- caches -------------------------------------------------------------------------------------

void ParamCache::Clear()
{
    // Waits for a notification or a parameter update in progress on another thread, since both
    // hold this lock.
    ScopedLock l(m_ListenerLock);
    m_Values.clear();
}

void ParamCache::Notify_ParameterUpdate(ReferenceCountedObjectPointer<ParameterValue> value)
{
    ScopedLock l(m_ListenerLock);
    m_Notifying = true;
    // Going from the end down lets a listener take itself out during its call without shifting the
    // entries still to be visited.
    for (size_t i = m_Listeners.size(); i-- > 0;)
        m_Listeners[i]->OnParameterUpdate(value);
    m_Notifying = false;
}

// Searches linearly under the array's own lock and returns null for an unknown key. The result
// carries its own reference, so it stays valid after the lock is released, even if the cache is
// cleared.
ReferenceCountedObjectPointer<ParameterValue> ParamCache::Find(uint64_t key) const
{
    ScopedLock l(m_Values.getLock());
    for (auto& v : m_Values.getStorageLocked())
        if (v->m_Key == key)
            return v;
    return nullptr;
}

void ResourceCache::Clear()
{
    m_Items.clear();
}

ReferenceCountedObjectPointer<ResourceItem> ResourceCache::Find(int resourceID) const
{
    ScopedLock l(m_Items.getLock());
    for (auto& item : m_Items.getStorageLocked())
        if (item->m_ResourceID == resourceID)
            return item;
    return nullptr;
}

// --- RemoteApp ----------------------------------------------------------------------------------

RemoteApp::RemoteApp(uint16_t version, const Identity& identity, const String& hostKey, const IPAddress& address,
                     int port, NetworkInterface* itf, RemoteAppCollection* collection, Engine* engine)
    : BaseRemoteApp(version, identity, hostKey, address, port, itf, collection), m_pEngine(engine)
{
    // The caches keep plain pointers to this object, which the destructor takes out again.
    m_ParamCache.m_Listeners.push_back(this);
    m_ResourceCache.m_Listeners.push_back(this);
}

RemoteApp::~RemoteApp()
{
    {
        // Emptying the list under its lock waits for a pass running on another thread, and later
        // passes find no listener to call. The stored values are dropped after that.
        ScopedLock l(m_ParamCache.m_ListenerLock);
        m_ParamCache.m_Listeners.clear();
    }
    {
        ScopedLock l(m_ResourceCache.m_ListenerLock);
        m_ResourceCache.m_Listeners.clear();
    }
    m_ParamCache.Clear();
    m_ResourceCache.Clear();
}

// The listener is not owned and duplicates are not filtered: one added twice is called twice and
// needs two RemoveListener calls. It must be removed before it is destroyed.
void RemoteApp::AddListener(RemoteAppListener* listener)
{
    ScopedLock l(m_ListenerLock);
    m_Listeners.push_back(listener);
}

void RemoteApp::RemoveListener(RemoteAppListener* listener)
{
    // Notification passes hold this lock, so removal from another thread waits until the current
    // pass has ended. An unknown listener is ignored.
    ScopedLock l(m_ListenerLock);
    auto found = std::find(m_Listeners.begin(), m_Listeners.end(), listener);
    if (found != m_Listeners.end())
        m_Listeners.erase(found);
}

uint64_t RemoteApp::GetVersionInfo() const
{
    ScopedLock l(m_Lock);
    return m_VersionInfo;
}

template <class Fn>
void RemoteApp::_ForEachListener(Fn fn)
{
    // Held for the whole pass, so no other thread can change the list under the loop. A slow
    // callback therefore holds up registration and other notifications for this application.
    ScopedLock l(m_ListenerLock);
    m_Notifying = true;
    // The count is read again after every call: a listener may add listeners meanwhile.
    for (size_t i = 0; i < m_Listeners.size(); ++i)
        fn(m_Listeners[i]);
    m_Notifying = false;
}

void RemoteApp::Notify_OnParameterUpdate(ReferenceCountedObjectPointer<ParameterValue> value)
{
    _ForEachListener([&](RemoteAppListener* l) { l->RemoteApp_OnParameterUpdate(this, value); });
}

void RemoteApp::Notify_OnResourceUpdate(int resourceID)
{
    _ForEachListener([&](RemoteAppListener* l) { l->RemoteApp_OnResourceUpdate(this, resourceID); });
}

// Returns true when the type was handled, which the collection needs before it takes an answered
// request off its queue. The casts rely on GetType() matching the message's real class.
bool RemoteApp::OnIncomingMessage(BaseMsg* msg)
{
    switch (msg->GetType())
    {
        case MsgType::DescriptionReply:
            _ForEachListener([&](RemoteAppListener* l) {
                l->RemoteApp_OnDescriptionReply(this, static_cast<MsgDescriptionReply*>(msg));
            });
            return true;
        case MsgType::DescriptionChanged:
            _ForEachListener([&](RemoteAppListener* l) {
                l->RemoteApp_OnDescriptionChanged(this, static_cast<MsgDescriptionChanged*>(msg));
            });
            return true;
        case MsgType::ParamUpdate:
        {
            auto* update = static_cast<MsgParamUpdate*>(msg);
            for (int i = 0; i < update->m_Values.size(); ++i)
            {
                auto value = update->m_Values[i];
                if (value == nullptr)
                    continue;
                // Covers lookup, insertion and notification together, so two threads can't both
                // miss the same key and add it twice. Notify_ParameterUpdate takes the same lock
                // again, so it has to be re-entrant.
                ScopedLock l(m_ParamCache.m_ListenerLock);
                auto cached = m_ParamCache.Find(value->m_Key);
                if (cached == nullptr)
                {
                    // The first value for a key enters the cache as the message's own object;
                    // later messages only have their contents copied into it.
                    m_ParamCache.m_Values.add(value.get());
                    m_ParamCache.Notify_ParameterUpdate(value);
                }
                else
                {
                    // Listeners keep receiving the same object, with the new value and text.
                    cached->m_Value = value->m_Value;
                    cached->m_Text = value->m_Text;
                    cached->m_Valid = true;
                    m_ParamCache.Notify_ParameterUpdate(cached);
                }
            }
            return true;
        }
        case MsgType::ResourceReply:
        {
            auto* reply = static_cast<MsgResourceReply*>(msg);
            ScopedLock l(m_ResourceCache.m_ListenerLock);
            auto item = m_ResourceCache.Find((int) reply->m_ResourceID);
            if (item != nullptr)
            {
                item->m_Data = reply->m_Data;
            }
            else
            {
                auto* fresh = new ResourceItem();
                fresh->m_SecondWord = reply->m_SecondWord;
                fresh->m_ResourceID = (int) reply->m_ResourceID;
                fresh->m_Data = reply->m_Data;
                m_ResourceCache.m_Items.add(fresh);
            }
            m_ResourceCache.m_Notifying = true;
            // Listeners run after the data is stored, so one that looks the id up at once finds
            // the new bytes. This object is among them and passes the id on to its
            // RemoteAppListeners.
            for (size_t i = 0; i < m_ResourceCache.m_Listeners.size(); ++i)
                m_ResourceCache.m_Listeners[i]->OnResourceUpdate((int) reply->m_ResourceID);
            m_ResourceCache.m_Notifying = false;
            return true;
        }
        case MsgType::AuthIDReply:
            _ForEachListener(
                [&](RemoteAppListener* l) { l->RemoteApp_OnAuthIDReply(this, static_cast<MsgAuthIDReply*>(msg)); });
            return true;
        case MsgType::ControlAccessReply:
            _ForEachListener([&](RemoteAppListener* l) {
                l->RemoteApp_OnControlAccessReply(this, static_cast<MsgControlAccessReply*>(msg));
            });
            return true;
        case MsgType::VersionInfoReply:
        {
            auto* reply = static_cast<MsgVersionInfoReply*>(msg);
            {
                // The inner scope releases m_Lock before the listeners run, so they are not called
                // with it held and already see the new value through GetVersionInfo().
                ScopedLock l(m_Lock);
                m_VersionInfo = reply->m_VersionInfo;
            }
            _ForEachListener([&](RemoteAppListener* l) { l->RemoteApp_OnVersionInfoReply(this, reply); });
            return true;
        }
        case MsgType::GeneralPurposeStringReply:
            _ForEachListener([&](RemoteAppListener* l) {
                l->RemoteApp_OnGeneralPurposeStringReply(this, static_cast<MsgGeneralPurposeStringReply*>(msg));
            });
            return true;
        case MsgType::IndexedGeneralPurposeStringReply:
            _ForEachListener([&](RemoteAppListener* l) {
                l->RemoteApp_OnIndexedGeneralPurposeStringReply(this,
                                                                static_cast<MsgIndexedGeneralPurposeStringReply*>(msg));
            });
            return true;
        default:
            // Extension messages (MsgType::BaseApplicationExtension) would go to per-instance
            // handlers; this program attaches none.
            return false;
    }
}

uint32_t RemoteApp::QueryGeneralPurposeString_Async(uint32_t stringID)
{
    // The counter starts at 1 and is raised before use, so the first query gets 2. The number
    // links a reply to its request.
    const uint32_t request = NextRequestNumber();
    const bool reachable = m_pEngine != nullptr && m_pEngine->GetPorts().IsIPReachable(GetFirstAccessAddress());
    auto* query = new MsgQueryGeneralPurposeString();
    query->m_RequestNumber = request;
    query->m_StringID = stringID;
    // _QueueMessage takes ownership of the query, so this return has to come before the unique_ptr
    // below is made, or the message would have two owners. String id 0x8000002 goes directly
    // through the engine even when the address is reachable.
    if (reachable && stringID != 0x8000002)
        return _QueueMessage(query);

    std::unique_ptr<BaseMsg> owned(query);
    if (m_pEngine != nullptr)
        m_pEngine->SendToInstanceID(GetInstanceID(), *owned, true, false);
    return request;
}

uint32_t RemoteApp::QueryIndexGeneralPurposeString_Async(uint32_t stringID, uint32_t index)
{
    const uint32_t request = NextRequestNumber();
    const bool reachable = m_pEngine != nullptr && m_pEngine->GetPorts().IsIPReachable(GetFirstAccessAddress());
    auto* query = new MsgQueryIndexedGeneralPurposeString();
    query->m_RequestNumber = request;
    query->m_StringID = stringID;
    query->m_Index = index;
    // Same choice of path as for the plain string query, but without an exception for a particular
    // string id.
    if (reachable)
        return _QueueMessage(query);

    std::unique_ptr<BaseMsg> owned(query);
    if (m_pEngine != nullptr)
        m_pEngine->SendToInstanceID(GetInstanceID(), *owned, true, false);
    return request;
}

uint32_t RemoteApp::_QueueMessage(BaseMsg* msg)
{
    // Ownership starts here, so each early return below also deletes the message.
    std::unique_ptr<BaseMsg> owned(msg);
    // The comparison uses the order of the enum: PS_PresenceRestored (0) and PS_Present (1) pass,
    // while the values from PS_Lost1st (2) up are refused.
    if (msg == nullptr || m_pEngine == nullptr || GetPresenceStatus() > PS_Present)
        return 0;
    if (! m_pEngine->GetPorts().IsIPReachable(GetFirstAccessAddress()))
        return 0;
    // Framing before queueing lets a message that can't be coded fail here, where the caller gets
    // 0, so it never occupies the queue.
    if (! Framing::CodeFrame(*msg))
        return 0;
    // Read before the push, because afterwards the queue owns the message and its thread may
    // already have finished with it.
    const uint32_t request = msg->m_RequestNumber;
    m_pCollection->GetQueue().Push(owned.release(), this);
    return request;
}

void RemoteApp::CleanupPendingMessages()
{
    // Without a collection there is no queue to cancel in; m_AsyncSendOK is set again in both
    // cases.
    if (m_pCollection != nullptr)
        m_pCollection->GetQueue().Cancel(this);
    m_AsyncSendOK = true;
}

} // namespace CNM
