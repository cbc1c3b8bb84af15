/*
 * Sends queued requests to remote applications one at a time from a background thread. Push
 * appends to a linked list and wakes the thread, which works on the head: a message that is no
 * query is removed before it goes out, while a query stays until a reply, a failed send, a cancel
 * or its second time-out removes it. The list, its count and the listener are shared under
 * m_ListLock. Sends run outside that lock, so callers can push or cancel while the network is
 * slow.
 */
#include "protocol/CNMRemoteDeviceMessageQueue.h"

#include "protocol/CNMBaseMsg.h"
#include "protocol/CNMEngine.h"
#include "protocol/CNMFraming.h"
#include "protocol/CNMMessages.h"
#include "protocol/CNMNetworkInterface.h"
#include "protocol/CNMRemoteApp.h"
#include "protocol/CNMTime.h"

namespace CNM
{

RemoteDeviceMessageQueueItem::RemoteDeviceMessageQueueItem(BaseMsg* msg, RemoteApp* app) : m_pMessage(msg), m_pApp(app)
{
}

RemoteDeviceMessageQueueItem::~RemoteDeviceMessageQueueItem()
{
    // Unlink iteratively so a long chain cannot exhaust the stack.
    auto next = std::move(m_pNext);
    // The loop goes on only while this chain holds the sole reference. A popped item still links
    // to its successor; when that one is the current head, the queue's own reference stops the
    // loop at once and the live list stays whole.
    while (next != nullptr && next->getReferenceCount() == 1)
        next = std::move(next->m_pNext);
}

RemoteDeviceMessageQueue::RemoteDeviceMessageQueue(Engine* engine)
    : WorkingThread("RemoteDeviceMessageQueue"), m_pEngine(engine)
{
}

RemoteDeviceMessageQueue::~RemoteDeviceMessageQueue()
{
    // The thread has to end while the list and its lock still exist, since run() uses both.
    Clear();
}

void RemoteDeviceMessageQueue::SetDebugListener(RemoteDeviceMessageQueueDebugListener* listener)
{
    // Listener calls are made under this same lock, so once a change from another thread returns,
    // no call to the former listener is running or can follow.
    ScopedLock l(m_ListLock);
    m_pDebugListener = listener;
}

QueueItemPtr RemoteDeviceMessageQueue::GetHead() const
{
    ScopedLock l(m_ListLock);
    return m_pHead;
}

int RemoteDeviceMessageQueue::GetCount() const
{
    ScopedLock l(m_ListLock);
    return m_Count;
}

void RemoteDeviceMessageQueue::Push(BaseMsg* msg, RemoteApp* app)
{
    // The item owns msg from here on and holds a reference to app, so the caller must not delete
    // the message.
    QueueItemPtr item(new RemoteDeviceMessageQueueItem(msg, app));
    {
        ScopedLock l(m_ListLock);
        if (m_pTail != nullptr)
            m_pTail->m_pNext = item;
        else
            m_pHead = item;
        m_pTail = item;
        ++m_Count;
        if (m_pDebugListener != nullptr)
        {
            m_pDebugListener->OnRemoteDeviceMessageQueue_Push(item, m_Count);
            m_pDebugListener->OnRemoteDeviceMessageQueue_Change(m_pHead);
        }
    }
    notify();
}

void RemoteDeviceMessageQueue::_PopLocked(bool failed)
{
    // The local reference keeps the item alive for the listener. With A and B queued, one pop
    // leaves B as head and tail with a count of 1; the next clears both ends, as Push would
    // otherwise link to a removed item. On an empty list the count stays and the listener hears
    // only of a change.
    QueueItemPtr removed = m_pHead;
    if (removed != nullptr)
    {
        m_pHead = removed->m_pNext;
        --m_Count;
    }
    if (m_pHead == nullptr)
        m_pTail = nullptr;
    if (m_pDebugListener != nullptr)
    {
        if (removed != nullptr)
            m_pDebugListener->OnRemoteDeviceMessageQueue_Pop(removed, m_Count, failed);
        m_pDebugListener->OnRemoteDeviceMessageQueue_Change(m_pHead);
    }
}

void RemoteDeviceMessageQueue::Pop(bool failed)
{
    {
        ScopedLock l(m_ListLock);
        _PopLocked(failed);
    }
    notify();
}

// Compares and pops under one lock, so a head that changed since the caller looked is left alone.
// The caller needs a reference to the item, or a new item could reuse its address and match.
bool RemoteDeviceMessageQueue::PopIfHead(const RemoteDeviceMessageQueueItem* item, bool failed)
{
    {
        ScopedLock l(m_ListLock);
        if (item == nullptr || m_pHead.get() != item)
            return false;
        _PopLocked(failed);
    }
    notify();
    return true;
}

void RemoteDeviceMessageQueue::Cancel(RemoteApp* app)
{
    {
        // Items are only marked, because the thread may be sending one of them. It drops each as
        // failed once it is the head; until then they still count in m_Count.
        ScopedLock l(m_ListLock);
        for (auto* item = m_pHead.get(); item != nullptr; item = item->m_pNext.get())
            if (item->m_pApp.get() == app)
                item->m_Cancelled = true;
        if (m_pDebugListener != nullptr)
        {
            m_pDebugListener->OnRemoteDeviceMessageQueue_Cleanup(app);
            m_pDebugListener->OnRemoteDeviceMessageQueue_Change(m_pHead);
        }
    }
    notify();
}

void RemoteDeviceMessageQueue::Clear()
{
    stopThread(4000);
    QueueItemPtr head;
    {
        ScopedLock l(m_ListLock);
        // Moved out so that the chain, with its messages and application references, is released
        // after the lock.
        head = std::move(m_pHead);
        m_pTail = nullptr;
        m_Count = 0;
        if (m_pDebugListener != nullptr)
        {
            m_pDebugListener->OnRemoteDeviceMessageQueue_Clear();
            m_pDebugListener->OnRemoteDeviceMessageQueue_Change(nullptr);
        }
    }
}

void RemoteDeviceMessageQueue::run()
{
    bool wait = true, empty = false;
    uint32_t deadline = 0;
    int retriesLeft = 0;

    while (! threadShouldExit())
    {
        // An empty queue has nothing to time: Push wakes the thread (a program that asks no device, as a
        // simulated one, then costs no wake-ups).
        if (wait)
            getWakeEvent().wait(empty ? kIdleWaitMs : 100);
        empty = false;
        if (threadShouldExit())
            break;
        setHeartbeatNow();
        setStateCode(1);

        QueueItemPtr head = GetHead();
        if (head == nullptr)
        {
            wait = true;
            empty = true;
            continue;
        }

        bool cancelled;
        {
            ScopedLock l(m_ListLock);
            cancelled = head->m_Cancelled;
        }
        if (cancelled)
        {
            PopIfHead(head.get(), true);
            wait = false;
            continue;
        }

        if (head->m_Sent)
        {
            // The signed difference stays right when the counter wraps: with a deadline of 100 and
            // a clock of 0xFFFFFFF0 it is -116, so the wait goes on.
            if ((int32_t) (GetMillisecondCounter() - deadline) <= 0)
            {
                wait = true;
                continue;
            }
            {
                ScopedLock l(m_ListLock);
                if (m_pDebugListener != nullptr)
                    m_pDebugListener->OnRemoteDeviceMessageQueue_Retry(head, retriesLeft);
            }
            if (retriesLeft == 0)
            {
                // Only the request that timed out goes, never one a reply already replaced.
                PopIfHead(head.get(), true);
                wait = false;
                continue;
            }
            // The last retry is used up. A query sent at 1000 is due at 1500, goes out again on a
            // pass after that, and is given up after its second deadline. m_Sent stays true, so
            // the send below grants no new retry.
            retriesLeft = 0;
        }

        // Send the head.
        RemoteApp* app = head->m_pApp.get();
        // The local head reference keeps app and msg valid through the send, even once the item is
        // popped.
        BaseMsg* msg = head->m_pMessage.get();
        app->m_AsyncSendOK = true;
        const bool isQuery = msg->IsQuery();
        if (isQuery)
        {
            if (! head->m_Sent)
                retriesLeft = 1;
            head->m_Sent = true;
            // Counted from before the send, so the time a slow TCP exchange takes is part of the
            // limit.
            deadline = GetMillisecondCounter() + kReplyTimeoutMs;
        }
        else
        {
            PopIfHead(head.get(), false);
        }

        const auto* stringQuery = dynamic_cast<const MsgQueryGeneralPurposeString*>(msg);
        bool ok;
        if (stringQuery != nullptr && stringQuery->m_StringID == kTCPStringID)
        {
            setStateCode(2);
            ok = _SendTCP(*head);
            ScopedLock l(m_ListLock);
            if (m_pDebugListener != nullptr)
                m_pDebugListener->OnRemoteDeviceMessageQueue_TCPSent(head, ok);
            wait = false;
        }
        else
        {
            setStateCode(3);
            ok = _SendUDP(*head);
            {
                ScopedLock l(m_ListLock);
                if (m_pDebugListener != nullptr)
                    m_pDebugListener->OnRemoteDeviceMessageQueue_UDPSent(head, ok);
            }
            // The reply to a UDP query is not read here, so the thread waits; a message that is no
            // query lets the next item go at once.
            if (ok)
                wait = isQuery;
        }

        if (! ok)
        {
            setStateCode(4);
            if (isQuery)
            {
                // A query that could not be sent is dropped without using its retry, so it does
                // not hold up the requests behind it.
                PopIfHead(head.get(), true);
                wait = false;
            }
            app->m_AsyncSendOK = false;
        }
        setStateCode(5);
    }
}

bool RemoteDeviceMessageQueue::_SendUDP(RemoteDeviceMessageQueueItem& item)
{
    RemoteApp* app = item.m_pApp.get();
    const IPAddress destination = app->GetFirstAccessAddress();
    // Versions below 3 are reached on the discovery port, later ones on the port after their
    // access port: 5000 gives 5001.
    const int port = app->GetVersion() < 3 ? m_pEngine->GetDiscoveryPort() : app->GetFirstAccessPort() + 1;
    NetworkInterface* direct = app->GetDirectInterface();
    const IPAddress local = direct != nullptr ? direct->m_Address : IPAddress();
    return m_pEngine->GetPorts().SendUDP(destination, port, local, *item.m_pMessage, false);
}

bool RemoteDeviceMessageQueue::_SendTCP(RemoteDeviceMessageQueueItem& item)
{
    RemoteApp* app = item.m_pApp.get();
    BaseMsg* msg = item.m_pMessage.get();
    NetworkInterface* direct = app->GetDirectInterface();

    // Dropping the connection on failure keeps a late reply from being read as the answer to the
    // next request.
    auto fail = [app] {
        app->m_pDeviceConnection.reset();
        return false;
    };

    // A kept connection that the device closed meanwhile (or that holds stray bytes) is
    // replaced before the request goes out, so the request is not lost on it.
    if (app->m_pDeviceConnection != nullptr && app->m_pDeviceConnection->waitUntilReady(true, 0) != 0)
        app->m_pDeviceConnection.reset();

    if (app->m_pDeviceConnection == nullptr)
    {
        auto connection = std::make_unique<StreamingSocket>();
        if (! connection->connect(app->GetFirstAccessAddress(), app->GetFirstAccessPort(), 2000))
            return fail();
        app->m_pDeviceConnection = std::move(connection);
    }

    // The queued message already holds its whole frame.
    if (! Framing::CodeFrame(*msg))
        return fail();
    const int size = msg->GetCodedSize();
    if (app->m_pDeviceConnection->write(msg->GetCodedBlock().getData(), size, (int) kReplyTimeoutMs) != size)
        return fail();
    if (direct != nullptr)
        direct->Monitor_TCPSend(app, msg);

    // The queue serves every device: a reply that stalls halfway is given up within the same
    // time-out as one that never comes, and the next request goes out.
    if (app->m_pDeviceConnection->waitUntilReady(true, 400) != 1)
        return fail();
    MemoryBlock buffer(64);
    std::unique_ptr<BaseMsg> reply;
    if (Framing::ReadFrame(
            *app->m_pDeviceConnection, buffer, [this] { return threadShouldExit(); }, reply, kReplyTimeoutMs)
        != Framing::kFrameOK)
        return fail();

    // A message that is no reply, or is not handled, leaves the query at the head until its
    // deadline. If handling it already popped the query, PopIfHead below does nothing.
    const bool handled = app->OnIncomingMessage(reply.get());
    if (direct != nullptr)
        direct->Monitor_TCPReceived(app, reply.get());
    if (reply->IsReply() && handled)
        PopIfHead(&item, false);
    return true;
}

} // namespace CNM
