/*
 * Holds the discovered applications in an array sorted by m_Key, which both the lookup and the
 * insertion search by halving. An incoming message is matched to its sender's application, checked
 * against the request at the head of the queue, handed on, and, if it answers that request, takes
 * it off the queue. Insertion and removal also keep a count of applications per source address,
 * from which PickFairShareVictim chooses an entry of the most crowded source.
 */
#include "protocol/CNMRemoteAppCollection.h"

#include "protocol/CNMBaseMsg.h"
#include "protocol/CNMEngine.h"
#include "protocol/CNMTime.h"
#include "protocol/CNMUDPSession.h"

namespace CNM
{

RemoteAppCollection::RemoteAppCollection(Engine* engine)
    : m_pEngine(engine), m_pQueue(std::make_unique<RemoteDeviceMessageQueue>(engine))
{
    m_pQueue->startThread();
}

RemoteAppCollection::~RemoteAppCollection()
{
    // The queue goes before the applications, because its entries refer to them and its thread may
    // still be using one.
    m_pQueue->Clear();
    m_pQueue.reset();
    m_Apps.clear();
    m_LostApps.clear();
}

RemoteAppCollection::AppPtr RemoteAppCollection::FindDevice(const InstanceID& id) const
{
    // One lock for the whole search (every datagram sent or answered asks this), comparing the fixed keys.
    ScopedLock l(m_Apps.getLock());
    const auto& items = m_Apps.getStorageLocked();
    int lo = 0, hi = (int) items.size();
    for (;;)
    {
        if (lo >= hi)
            return nullptr;
        const auto& atLo = items[(size_t) lo];
        if (atLo == nullptr)
            return nullptr;
        if (atLo->m_Key == id)
            return atLo;
        // The entry at lo has already been compared, so mid == lo means nothing is left to check.
        // With keys 10, 20, 30 and id 30, lo moves 0, 1, 2 and matches there.
        const int mid = (lo + hi) / 2;
        if (mid == lo)
            return nullptr;
        const auto& atMid = items[(size_t) mid];
        if (atMid == nullptr)
            return nullptr;
        if (id < atMid->m_Key)
            hi = mid;
        else
            lo = mid;
    }
}

RemoteAppCollection::AppPtr RemoteAppCollection::FindDeviceFromHostName(const String& hostName) const
{
    const IPAddress address(hostName);
    // The array is sorted by id, not by address, so this walks it from the start until an index
    // yields null, and the first match wins.
    for (int i = 0;; ++i)
    {
        auto app = m_Apps[i];
        if (app == nullptr)
            return nullptr;
        if (app->GetFirstAccessAddress() == address)
            return app;
    }
}

RemoteAppCollection::AppPtr RemoteAppCollection::InsertSorted(BaseRemoteApp* app, bool& inserted)
{
    // Holds a reference during the call. If the id is already present, an application nobody else
    // refers to is deleted on return, so callers must go on with the returned pointer and not with
    // app.
    AppPtr keep(app);
    const InstanceID id = app->m_Key;
    ScopedLock l(m_Apps.getLock());
    auto& items = m_Apps.getStorageLocked();
    size_t lo = 0, hi = items.size();
    while (lo < hi)
    {
        // Finds the first key not below id: for 25 among 10, 20, 30, lo goes to 2 and the entry
        // lands before 30.
        const size_t mid = (lo + hi) / 2;
        if (items[mid]->m_Key < id)
            lo = mid + 1;
        else
            hi = mid;
    }
    // Found on two interfaces at once: the second receive thread finds the first one's entry.
    if (lo < items.size() && items[lo]->m_Key == id)
    {
        inserted = false;
        return items[lo];
    }
    items.insert(items.begin() + (long) lo, keep);
    inserted = true;
    _CountSource(app->m_SourceAddress, 1);
    return keep;
}

bool RemoteAppCollection::Remove(BaseRemoteApp* app)
{
    // Only the call that really removes the entry lowers the count, so removing twice doesn't
    // count twice. The caller must hold a reference, as app is still read afterwards.
    if (app == nullptr || ! m_Apps.removeObject(app))
        return false;
    _CountSource(app->m_SourceAddress, -1);
    return true;
}

void RemoteAppCollection::_CountSource(const IPAddress& source, int delta)
{
    ScopedLock l(m_SourceLock);
    auto& count = m_AppsPerSource[source.toNetworkOrder()];
    count += delta;
    // Dropping empty entries keeps the map limited to sources that have applications.
    if (count <= 0)
        m_AppsPerSource.erase(source.toNetworkOrder());
}

RemoteAppCollection::AppPtr RemoteAppCollection::PickFairShareVictim(const IPAddress& source) const
{
    uint32_t largest = 0;
    {
        ScopedLock l(m_SourceLock);
        const auto own = m_AppsPerSource.find(source.toNetworkOrder());
        // The 1 stands for the application about to be added. If the source has 2, another must
        // have at least 4 to lose one, which leaves both at 3.
        int most = (own != m_AppsPerSource.end() ? own->second : 0) + 1;
        bool found = false;
        for (const auto& [address, count] : m_AppsPerSource)
            if (count > most)
            {
                most = count;
                largest = address;
                found = true;
            }
        if (! found)
            return nullptr;
    }
    // The source lock is released by now. InsertSorted takes it while holding the array lock, so
    // nesting them the other way round here could deadlock.
    ScopedLock l(m_Apps.getLock());
    for (const auto& app : m_Apps.getStorageLocked())
        if (app != nullptr && app->m_SourceAddress.toNetworkOrder() == largest)
            return app;
    return nullptr;
}

void RemoteAppCollection::Engine_OnIncomingMessage(NetworkInterface*, UDPSession* session, BaseMsg* msg, uint32_t nowMs)
{
    if (session == nullptr || msg == nullptr)
        return;
    auto found = FindDevice(session->m_Sender);
    auto* app = dynamic_cast<RemoteApp*>(found.get());
    if (app == nullptr)
        return;
    // Comes before the reply filter, so even a dropped reply counts as a sign of life.
    app->MarkHeard(nowMs);

    auto head = m_pQueue->GetHead();
    const bool headIsOwnQuery = head != nullptr && head->m_pApp.get() == app && head->m_pMessage->IsQuery();
    // While this application's own query is at the head, replies to other requests are dropped:
    // with 7 waiting, reply 6 stops here, while 7 and messages that aren't replies go on.
    if (headIsOwnQuery && msg->IsReply() && msg->m_RequestNumber != head->m_pMessage->m_RequestNumber)
        return;

    const bool handled = app->OnIncomingMessage(msg);
    // Only the answer to the head request removes it: same application, same request number.
    if (handled && msg->IsReply() && headIsOwnQuery && msg->m_RequestNumber == head->m_pMessage->m_RequestNumber)
        m_pQueue->PopIfHead(head.get(), false);
}

void RemoteAppCollection::_UpdateStats()
{
    const Identity own = m_pEngine != nullptr ? m_pEngine->GetIdentity() : Identity();
    int count = 0, sameSystem = 0;
    for (int i = 0;; ++i)
    {
        auto app = m_Apps[i];
        if (app == nullptr)
            break;
        ++count;
        const Identity id = app->GetIdentity();
        if (id.SystemID == own.SystemID && id.SystemSubID == own.SystemSubID)
            ++sameSystem;
    }
    {
        // The lock covers only the comparison and update, so the engine is called without it, and
        // only when one of the counts changed.
        ScopedLock l(m_StatsLock);
        if (count == m_LastCount && sameSystem == m_LastSameSystemCount)
            return;
        m_LastCount = count;
        m_LastSameSystemCount = sameSystem;
    }
    if (m_pEngine != nullptr)
        m_pEngine->OnRemoteAppCountChange(count, sameSystem);
}

} // namespace CNM
