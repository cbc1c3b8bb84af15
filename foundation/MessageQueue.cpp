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
        const juce::ScopedLock sl(m_HandlerLock);
        m_HandlerLists.clear();
        m_TypeIndex.clear();
    }
    const juce::ScopedLock sl(m_QueueLock);
    for (auto* message : m_Pending)
        delete message;
    m_Pending.clear();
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
        const juce::ScopedLock sl(m_HandlerLock);
        auto* list = _FindList(message->m_TypeId);
        if (list == nullptr || list->handlers.isEmpty())
        {
            delete message;
            return;
        }
    }

    const juce::ScopedLock sl(m_QueueLock);
    for (auto* pending : m_Pending)
    {
        if (pending->m_TypeId == message->m_TypeId && pending->_ComparePayload(message))
        {
            delete message;
            return;
        }
    }

    message->m_SequenceNumber = m_NextSequenceNumber++;
    m_Pending.add(message);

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

    MessageBaseClass* message = nullptr;
    {
        const juce::ScopedLock sl(m_QueueLock);
        if (m_Pending.isEmpty())
            return;
        message = m_Pending.removeAndReturn(0); // the array shrinks its storage as it empties
    }
    message->m_DispatchTime = KTime::WallClockMs();

    // Walk a copy of the list: a handler may create or destroy handlers (itself included) while it runs, and a
    // destroyed one is cleared from the copy so it is never called afterwards.
    DispatchSnapshot snapshot;
    {
        const juce::ScopedLock sl(m_HandlerLock);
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
            const juce::ScopedLock sl(m_HandlerLock);
            handler = snapshot.handlers.getUnchecked(i);
        }
        if (handler != nullptr)
            handler->OnMessage(message);
    }
    {
        const juce::ScopedLock sl(m_HandlerLock);
        // A nested dispatch (a handler running a modal loop) has ended before this one.
        m_pDispatch = snapshot.outer;
    }

    {
        const juce::ScopedLock sl(m_QueueLock);
        if (m_pDebugListener != nullptr)
        {
            m_InDebugCallback = true;
            m_pDebugListener->MessageQueueDebugHandle(message, false, handlerCount);
            m_InDebugCallback = false;
        }
    }
    delete message;

    // One message per update, so the message loop runs between two messages.
    triggerAsyncUpdate();
}

void MessageQueue::Close()
{
    m_Closed.store(1);
    const juce::ScopedLock sl(m_QueueLock);
    for (int i = m_Pending.size(); --i >= 0;)
        delete m_Pending.getUnchecked(i);
    m_Pending.clear();
    m_Pending.minimiseStorageOverheads();
}

void MessageQueue::SetDebugListener(Dbg_Listener* listener)
{
    const juce::ScopedLock sl(m_QueueLock);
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

    const juce::ScopedLock sl(queue->m_HandlerLock);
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

    const juce::ScopedLock sl(queue->m_HandlerLock);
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
