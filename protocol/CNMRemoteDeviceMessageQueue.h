#pragma once

#include "protocol/CNMCriticalSection.h"
#include "protocol/CNMReferenceCountedObject.h"
#include "protocol/CNMWorkingThread.h"

#include <memory>

namespace CNM
{

class BaseMsg;
class Engine;
class RemoteApp;

/** One queued request: a message already coded as a TCP frame, for one application. */
class RemoteDeviceMessageQueueItem : public ReferenceCountedObject
{
public:
    RemoteDeviceMessageQueueItem(BaseMsg* msg, RemoteApp* app);
    ~RemoteDeviceMessageQueueItem() override;

    std::unique_ptr<BaseMsg> m_pMessage;
    ReferenceCountedObjectPointer<RemoteApp> m_pApp;
    bool m_Sent = false;
    bool m_Cancelled = false; // guarded by the queue's list lock
    ReferenceCountedObjectPointer<RemoteDeviceMessageQueueItem> m_pNext;
};

using QueueItemPtr = ReferenceCountedObjectPointer<RemoteDeviceMessageQueueItem>;

/** An optional watcher of the queue (the diagnostics view). */
class RemoteDeviceMessageQueueDebugListener
{
public:
    virtual ~RemoteDeviceMessageQueueDebugListener() = default;
    virtual void OnRemoteDeviceMessageQueue_Clear() = 0;
    virtual void OnRemoteDeviceMessageQueue_Cleanup(ReferenceCountedObjectPointer<RemoteApp> app) = 0;
    virtual void OnRemoteDeviceMessageQueue_Push(QueueItemPtr item, int count) = 0;
    virtual void OnRemoteDeviceMessageQueue_Pop(QueueItemPtr item, int count, bool failed) = 0;
    virtual void OnRemoteDeviceMessageQueue_Retry(QueueItemPtr item, int retriesLeft) = 0;
    virtual void OnRemoteDeviceMessageQueue_UDPSent(QueueItemPtr item, bool ok) = 0;
    virtual void OnRemoteDeviceMessageQueue_TCPSent(QueueItemPtr item, bool ok) = 0;
    virtual void OnRemoteDeviceMessageQueue_Change(QueueItemPtr head) = 0;
};

/** The engine's background requests to devices, sent one at a time by the thread
    "RemoteDeviceMessageQueue": a query stays at the head until answered, given up after its
    second time-out, or cancelled. */
class RemoteDeviceMessageQueue : public WorkingThread
{
public:
    explicit RemoteDeviceMessageQueue(Engine* engine);
    ~RemoteDeviceMessageQueue() override;

    void Push(BaseMsg* msg, RemoteApp* app);
    void Pop(bool failed);
    /** Removes the head only when it is this item (no effect otherwise). */
    bool PopIfHead(const RemoteDeviceMessageQueueItem* item, bool failed);
    void Cancel(RemoteApp* app);
    void Clear();

    QueueItemPtr GetHead() const;
    int GetCount() const;
    void SetDebugListener(RemoteDeviceMessageQueueDebugListener* listener);

    static constexpr uint32_t kReplyTimeoutMs = 500;
    /** The longest wait of an empty queue's thread. */
    static constexpr uint32_t kIdleWaitMs = 60000;
    static constexpr uint32_t kTCPStringID = 0x8000104;

protected:
    void run() override;

private:
    bool _SendUDP(RemoteDeviceMessageQueueItem& item);
    bool _SendTCP(RemoteDeviceMessageQueueItem& item);
    void _PopLocked(bool failed);

    Engine* m_pEngine;
    mutable CriticalSection m_ListLock;
    QueueItemPtr m_pHead, m_pTail; // guarded by m_ListLock
    RemoteDeviceMessageQueueDebugListener* m_pDebugListener = nullptr;
    int m_Count = 0;
};

} // namespace CNM
