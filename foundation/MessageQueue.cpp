#include "foundation/MessageQueue.h"

#include "foundation/KTime.h"

MessageQueue* MessageQueue::m_pInstance = nullptr;

MessageQueue::MessageQueue()
{
    m_pInstance = this;
}

MessageQueue::~MessageQueue()
{
    cancelPendingUpdate();
    if (m_pInstance == this)
        m_pInstance = nullptr;

    {
        const std::lock_guard<std::recursive_mutex> sl(m_HandlerLock);
        m_HandlerLists.clear();
        m_TypeIndex.clear();
    }
    // A pending message may hold the last reference to an object whose destructor takes locks of its own, which
    // other threads take before queueing: the messages are taken out under the lock and deleted after it.
    std::deque<MessageBaseClass*> pending;
    {
        const std::lock_guard<std::recursive_mutex> sl(m_QueueLock);
        pending.swap(m_Pending);
        m_PendingByType.clear();
    }
    for (auto* message : pending)
        delete message;
}

void MessageQueue::QueueMessage(MessageBaseClass* message)
{
    jassert(message != nullptr);
    if (message == nullptr)
        return;
    if (auto* queue = m_pInstance)
        queue->_QueueMessage(message);
    else
        delete message;
}

void MessageQueue::_QueueMessage(MessageBaseClass* message)
{
    if (m_Closed.load() != 0)
    {
        delete message;
        return;
    }

    {
        const std::lock_guard<std::recursive_mutex> sl(m_HandlerLock);
        auto* list = _FindList(message->m_TypeId);
        if (list == nullptr || list->handlers.isEmpty())
        {
            delete message;
            return;
        }
    }

    message->m_HasPayloadHash = message->_GetPayloadHash(message->m_PayloadHash);

    const std::lock_guard<std::recursive_mutex> sl(m_QueueLock);
    if (_IsEqualToPending(message))
    {
        delete message;
        return;
    }

    message->m_SequenceNumber = m_NextSequenceNumber++;
    m_Pending.push_back(message);
    auto& ofType = m_PendingByType[message->m_TypeId];
    if (message->m_HasPayloadHash)
        ofType.hashed.emplace(message->m_PayloadHash, message);
    else
        ofType.unhashed.push_back(message);

    if (m_pDebugListener != nullptr)
    {
        m_InDebugCallback = true;
        m_pDebugListener->MessageQueueDebugHandle(message, true, -1);
        m_InDebugCallback = false;
    }
    triggerAsyncUpdate();
}

void MessageQueue::handleAsyncUpdate()
{
    if (m_Closed.load() != 0)
        return;

    // Only the messages pending now: those posted meanwhile wait for the next update, which their post has
    // already triggered, so the loop runs between two passes.
    juce::int64 lastOfPass = 0;
    {
        const std::lock_guard<std::recursive_mutex> sl(m_QueueLock);
        if (m_Pending.empty())
            return;
        lastOfPass = m_Pending.back()->m_SequenceNumber;
    }
    const double deadline = juce::Time::getMillisecondCounterHiRes() + kPassBudgetMs;

    for (int dispatched = 0;; ++dispatched)
    {
        // The clock is read every kPassStride messages: a pass always delivers that many when they are there.
        const bool overBudget =
            dispatched > 0 && dispatched % kPassStride == 0 && juce::Time::getMillisecondCounterHiRes() >= deadline;
        MessageBaseClass* message = nullptr;
        {
            const std::lock_guard<std::recursive_mutex> sl(m_QueueLock);
            if (m_Closed.load() != 0 || m_Pending.empty())
                return;
            if (m_Pending.front()->m_SequenceNumber > lastOfPass || overBudget)
            {
                triggerAsyncUpdate();
                return;
            }
            // Taken off the queue only now: until its turn a message merges equal posts, as it always did.
            message = m_Pending.front();
            m_Pending.pop_front(); // the deque returns its blocks as it empties
            _RemoveFromIndex(message);
        }
        _Dispatch(message);
    }
}

void MessageQueue::_Dispatch(MessageBaseClass* message)
{
    message->m_DispatchTime = KTime::WallClockMs();

    // Walk a copy of the list: a handler may create or destroy handlers (itself included) while it runs, and a
    // destroyed one is cleared from the copy so it is never called afterwards.
    DispatchSnapshot snapshot;
    {
        const std::lock_guard<std::recursive_mutex> sl(m_HandlerLock);
        if (auto* list = _FindList(message->m_TypeId))
            snapshot.handlers = list->handlers;
        snapshot.outer = m_pDispatch;
        m_pDispatch = &snapshot;
    }
    const int handlerCount = snapshot.handlers.size();
    for (int i = 0; i < handlerCount; ++i)
    {
        MessageHandler* handler = nullptr;
        {
            const std::lock_guard<std::recursive_mutex> sl(m_HandlerLock);
            handler = snapshot.handlers.getUnchecked(i);
        }
        if (handler != nullptr)
            handler->OnMessage(message);
    }
    {
        const std::lock_guard<std::recursive_mutex> sl(m_HandlerLock);
        // A nested dispatch (a handler running a modal loop) has ended before this one.
        m_pDispatch = snapshot.outer;
    }

    {
        const std::lock_guard<std::recursive_mutex> sl(m_QueueLock);
        if (m_pDebugListener != nullptr)
        {
            m_InDebugCallback = true;
            m_pDebugListener->MessageQueueDebugHandle(message, false, handlerCount);
            m_InDebugCallback = false;
        }
    }
    delete message;
}

void MessageQueue::Close()
{
    m_Closed.store(1);
    const std::lock_guard<std::recursive_mutex> sl(m_QueueLock);
    _DeletePending();
}

bool MessageQueue::_IsEqualToPending(MessageBaseClass* message)
{
    const auto found = m_PendingByType.find(message->m_TypeId);
    if (found == m_PendingByType.end())
        return false;
    auto& ofType = found->second;

    // Oldest first, as the whole backlog was once walked: the first equal pending message wins.
    for (auto* pending : ofType.unhashed)
        if (pending->_ComparePayload(message))
            return true;
    if (message->m_HasPayloadHash)
    {
        const auto range = ofType.hashed.equal_range(message->m_PayloadHash);
        for (auto it = range.first; it != range.second; ++it)
            if (it->second->_ComparePayload(message))
                return true;
        return false;
    }
    for (auto& entry : ofType.hashed)
        if (entry.second->_ComparePayload(message))
            return true;
    return false;
}

void MessageQueue::_RemoveFromIndex(MessageBaseClass* message)
{
    const auto found = m_PendingByType.find(message->m_TypeId);
    if (found == m_PendingByType.end())
        return;
    auto& ofType = found->second;
    if (message->m_HasPayloadHash)
    {
        const auto range = ofType.hashed.equal_range(message->m_PayloadHash);
        for (auto it = range.first; it != range.second; ++it)
            if (it->second == message)
            {
                ofType.hashed.erase(it);
                break;
            }
    }
    else if (! ofType.unhashed.empty())
    {
        // Dispatch takes the oldest message, so it is the oldest of its type too.
        jassert(ofType.unhashed.front() == message);
        ofType.unhashed.pop_front();
    }
    if (ofType.unhashed.empty() && ofType.hashed.empty())
        m_PendingByType.erase(found);
}

void MessageQueue::_DeletePending()
{
    for (auto* message : m_Pending)
        delete message;
    std::deque<MessageBaseClass*>().swap(m_Pending);
    m_PendingByType.clear();
}

void MessageQueue::SetDebugListener(Dbg_Listener* listener)
{
    const std::lock_guard<std::recursive_mutex> sl(m_QueueLock);
    m_pDebugListener = listener;
}

MessageQueue::HandlerList* MessageQueue::_FindList(int typeId) const
{
    return m_TypeIndex.contains(typeId) ? m_HandlerLists[m_TypeIndex[typeId]] : nullptr;
}

void MessageQueue::_RegisterHandler(MessageHandler* handler, std::initializer_list<int> typeIds)
{
    auto* queue = m_pInstance;
    jassert(queue != nullptr); // handlers need the common services
    if (queue == nullptr)
        return;

    const std::lock_guard<std::recursive_mutex> sl(queue->m_HandlerLock);
    for (const int typeId : typeIds)
    {
        auto* list = queue->_FindList(typeId);
        if (list == nullptr)
        {
            queue->m_TypeIndex.set(typeId, queue->m_HandlerLists.size());
            list = queue->m_HandlerLists.add(new HandlerList { typeId, {} });
        }
        list->handlers.addIfNotAlreadyThere(handler);
    }
}

void MessageQueue::_UnregisterHandler(MessageHandler* handler)
{
    auto* queue = m_pInstance;
    if (queue == nullptr)
        return;

    const std::lock_guard<std::recursive_mutex> sl(queue->m_HandlerLock);
    for (auto* list : queue->m_HandlerLists)
    {
        const int before = list->handlers.size();
        list->handlers.removeFirstMatchingValue(handler);
        if (list->handlers.size() != before)
            list->handlers.minimiseStorageOverheads();
    }
    for (auto* dispatch = queue->m_pDispatch; dispatch != nullptr; dispatch = dispatch->outer)
        for (auto& entry : dispatch->handlers)
            if (entry == handler)
                entry = nullptr;
}
