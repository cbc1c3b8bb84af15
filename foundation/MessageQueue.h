#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <deque>
#include <initializer_list>
#include <mutex>
#include <unordered_map>

#include "foundation/MessageBaseClass.h"
#include "foundation/MessageHandler.h"

/** The application's message bus: carries messages from any thread to the handlers of their type id on the
    message thread, oldest first. One asynchronous update stands for all pending messages: it delivers those
    pending when it starts, one by one (each stays pending, and so merges equal posts, until its turn), and
    hands the loop back after kPassBudgetMs so a backlog never holds the message loop long.
    There is one bus per process (m_pInstance), owned by the common services. QueueMessage may be called from
    any thread; handlers register and unregister on the message thread. */
class MessageQueue : private juce::AsyncUpdater
{
public:
    /** Watcher of the bus for the diagnostics window. It is called with the queue lock held, on the posting
        thread (queued = true) or on the message thread after dispatch (queued = false); copy what you need. */
    class Dbg_Listener
    {
    public:
        virtual ~Dbg_Listener() = default;
        virtual void MessageQueueDebugHandle(MessageBaseClass* message, bool queued, int handlerCount) = 0;
    };

    MessageQueue();
    ~MessageQueue() override;

    /** Posts a message from any thread; the bus takes ownership in every case. The message is deleted at once
        when the bus is closed, when no handler listens to its type id, or when an equal message is pending. */
    static void QueueMessage(MessageBaseClass* message);

    /** Shuts the bus: pending messages are deleted and from now on every posted message too. */
    void Close();

    /** Sets or clears (nullptr) the debug listener. */
    void SetDebugListener(Dbg_Listener* listener);

    static MessageQueue* m_pInstance;

    /** How long one dispatch pass may run before the message loop gets its turn, checked every kPassStride
        messages. */
    static constexpr double kPassBudgetMs = 5.0;
    static constexpr int kPassStride = 16;

private:
    friend class MessageHandler;

    struct HandlerList
    {
        int typeId;
        juce::Array<MessageHandler*> handlers;
    };

    /** The handlers a running dispatch walks; entries of handlers destroyed meanwhile are cleared. */
    struct DispatchSnapshot
    {
        juce::Array<MessageHandler*> handlers;
        DispatchSnapshot* outer = nullptr;
    };

    static void _RegisterHandler(MessageHandler* handler, std::initializer_list<int> typeIds);
    static void _UnregisterHandler(MessageHandler* handler);

    /** The pending messages of one type id, found without walking the whole backlog. */
    struct PendingOfType
    {
        std::deque<MessageBaseClass*> unhashed; // oldest first
        std::unordered_multimap<juce::uint64, MessageBaseClass*> hashed;
    };

    void _QueueMessage(MessageBaseClass* message);
    bool _IsEqualToPending(MessageBaseClass* message); // caller holds m_QueueLock
    void _RemoveFromIndex(MessageBaseClass* message);  // caller holds m_QueueLock
    void _DeletePending();                             // caller holds m_QueueLock
    HandlerList* _FindList(int typeId) const;          // caller holds m_HandlerLock
    void handleAsyncUpdate() override;
    void _Dispatch(MessageBaseClass* message);

    // Plain (not priority-inheriting) locks: four threads posting at once would otherwise meet in the kernel on
    // every post. Recursive, as a debug listener or a handler may post or register while one is held.
    std::recursive_mutex m_HandlerLock; // guards m_HandlerLists, m_TypeIndex, m_pDispatch
    juce::OwnedArray<HandlerList> m_HandlerLists;
    juce::HashMap<int, int> m_TypeIndex { 101 };
    DispatchSnapshot* m_pDispatch = nullptr; // innermost running dispatch (modal loops nest)

    Dbg_Listener* m_pDebugListener = nullptr; // guarded by m_QueueLock
    bool m_InDebugCallback = false;

    std::recursive_mutex m_QueueLock; // guards m_Pending, m_PendingByType, m_NextSequenceNumber, m_pDebugListener
    std::deque<MessageBaseClass*> m_Pending; // oldest first
    std::unordered_map<int, PendingOfType> m_PendingByType;
    juce::int64 m_NextSequenceNumber = 1;
    std::atomic<juce::int64> m_Closed { 0 };

    JUCE_DECLARE_NON_COPYABLE(MessageQueue)
};
