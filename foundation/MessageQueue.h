#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/MessageBaseClass.h"
#include "foundation/MessageHandler.h"

/** The application's message bus: carries messages from any thread to the handlers of their type id on the
    message thread, oldest first. A post takes no lock: it pushes the message onto an intake with one
    compare-and-swap. The message thread alone owns the pending messages: before it starts each one it takes the
    whole intake, in posting order, and merges each message into an equal pending one or appends it, so a post
    that returned before a message started merges into it. One asynchronous update stands for all pending
    messages: it delivers those pending when it starts and hands the loop back after kPassBudgetMs so a backlog
    never holds the message loop long. There is one bus per process (m_pInstance), owned by the common services.
    QueueMessage may be called from any thread; handlers register and unregister on the message thread. */
class MessageQueue : private juce::AsyncUpdater
{
public:
    /** Watcher of the bus for the diagnostics window. It is called on the message thread when a message joins
        the pending ones (queued = true; it has its sequence number then) and after its dispatch
        (queued = false), with the listener lock held; copy what you need. */
    class Dbg_Listener
    {
    public:
        virtual ~Dbg_Listener() = default;
        virtual void MessageQueueDebugHandle(MessageBaseClass* message, bool queued, int handlerCount) = 0;
    };

    MessageQueue();
    ~MessageQueue() override;

    /** Posts a message from any thread; the bus takes ownership in every case. The message is deleted at once
        when the bus is closed or when no handler listens to its type id, and on the message thread, before the
        next message starts, when an equal message is pending. */
    static void QueueMessage(MessageBaseClass* message);

    /** Shuts the bus: pending messages are deleted and from now on every posted message too. Called off the
        message thread, it leaves those the message thread holds to its next pass, which delivers none of them. */
    void Close();

    /** Sets or clears (nullptr) the debug listener; waits for a call to the old one that is running. */
    void SetDebugListener(Dbg_Listener* listener);

    static MessageQueue* m_pInstance;

    /** How long one dispatch pass may run before the message loop gets its turn, checked every kPassStride
        messages. */
    static constexpr double kPassBudgetMs = 5.0;
    static constexpr int kPassStride = 16;
    /** The clock is read every kAcceptStride posts that the message thread takes in, far cheaper than a delivery. */
    static constexpr int kAcceptStride = 256;

private:
    friend class MessageHandler;

    /** The handlers of one type id. Lists are only ever added (until the bus goes), so a poster may find one
        and read its count without a lock. */
    struct HandlerList
    {
        explicit HandlerList(int id) : typeId(id) {}
        const int typeId;
        juce::Array<MessageHandler*> handlers; // guarded by m_HandlerLock
        std::atomic<int> listening { 0 };      // handlers.size(), for posters
        HandlerList* nextInBucket = nullptr;   // set before the list is published
    };

    /** The handlers a running dispatch walks; entries of handlers destroyed meanwhile are cleared. One per
        nesting depth, kept for reuse, and walked again as it is while no handler has come or gone. */
    struct DispatchSnapshot
    {
        std::unique_ptr<std::atomic<MessageHandler*>[]> handlers;
        int capacity = 0;
        int size = 0;
        int typeId = 0;
        juce::uint64 generation = 0; // m_HandlersGeneration when copied; 0: never
    };

    /** One slot of the pending index: an open-addressing table over (type id, payload hash). A slot dies when its
        message starts (its number falls below m_FirstPending) and is reused or swept later, so a delivery costs
        the index nothing. */
    struct IndexSlot
    {
        juce::uint32 key = 0;      // 0: free
        juce::uint32 sequence = 0; // the message's number modulo 2^32, which is its place in the ring
    };

    /** Frees a table that _MakeTable made: the ring and the index can grow to megabytes in a burst, and are made
        where the system backs such tables with large pages. */
    struct TableFree
    {
        TableFree() noexcept : bytes(0) {}
        explicit TableFree(size_t size) noexcept : bytes(size) {}
        void operator()(void* table) const noexcept;
        size_t bytes;
    };
    template <class T>
    using Table = std::unique_ptr<T[], TableFree>;
    template <class T>
    static Table<T> _MakeTable(size_t count); // zeroed, which is empty for both tables

    static void _RegisterHandler(MessageHandler* handler, std::initializer_list<int> typeIds);
    static void _UnregisterHandler(MessageHandler* handler);

    void _QueueMessage(MessageBaseClass* message);
    void _DeleteIntake(); // any thread, once the bus is closed
    // The rest of the pending side runs on the message thread alone.
    void _TakeIntake();
    bool _AcceptPosted(double deadline); // false: out of time, some are left taken
    void _Accept(MessageBaseClass* message);
    bool _IsEqualToPending(MessageBaseClass* message) const;
    void _MakeRoom();
    void _AddToIndex(MessageBaseClass* message);
    void _GrowRing(size_t size);
    void _GrowIndex(size_t size);
    void _ReleaseIdleStorage();
    void _PrefetchSlot(const MessageBaseClass* message) const;
    void _SweepIndex();
    void _FreeSlot(size_t hole);
    bool _IsLive(const IndexSlot& slot) const;
    MessageBaseClass* _PopPending();
    void _DropPending();
    HandlerList* _FindList(int typeId) const; // any thread
    void handleAsyncUpdate() override;
    void _Dispatch(MessageBaseClass* message);

    // Taken by registration and by a dispatch that copies a changed list, never by a poster, which finds the lists
    // without it.
    std::mutex m_HandlerLock; // guards m_HandlerLists, the lists' handlers, the snapshots' contents
    juce::OwnedArray<HandlerList> m_HandlerLists;
    static constexpr int kListBuckets = 64;
    std::atomic<HandlerList*> m_ListBuckets[kListBuckets] {};
    std::vector<std::unique_ptr<DispatchSnapshot>> m_Snapshots; // grown by the message thread under m_HandlerLock
    std::atomic<int> m_DispatchDepth { 0 };                     // running dispatches (modal loops nest)
    std::atomic<juce::uint64> m_HandlersGeneration { 1 };       // counts registrations and unregistrations

    // Read by every poster and rarely written: kept off the intake's line, which every post writes.
    alignas(64) std::atomic<bool> m_Closed { false };
    std::atomic<Dbg_Listener*> m_pDebugListener { nullptr }; // set and called under m_ListenerLock
    // Recursive: a listener may post, or leave the diagnostics window, while it is called.
    std::recursive_mutex m_ListenerLock;

    // The posted messages not yet taken by the message thread, newest first, linked through m_NextPosted.
    alignas(64) std::atomic<MessageBaseClass*> m_Intake { nullptr };

    // Message thread only, from here on.
    alignas(64) juce::int64 m_NextSequenceNumber = 1;
    // Taken from the intake, in posting order, and not yet merged or pending: none starts before they are.
    MessageBaseClass* m_Taken = nullptr;
    MessageBaseClass* m_TakenLast = nullptr;
    size_t m_TakenCount = 0;
    juce::int64 m_FirstPending = 1; // the first number not started
    // The messages from m_FirstPending on, each at its number's place, in a ring that grows by doubling.
    Table<MessageBaseClass*> m_Ring;
    size_t m_RingMask = 0;
    // Every pending message, and dead slots of those started since. Linear probing, at most half of it used.
    Table<IndexSlot> m_Index;
    size_t m_IndexMask = 0;
    juce::uint32 m_IndexUsed = 0;
    juce::uint32 m_UnhashedCount = 0; // pending messages without a payload hash
    juce::uint32 m_SweptAt = 1;       // m_NextSequenceNumber modulo 2^32 when the index last had no dead slots
    juce::int64 m_GrewAtMs = 0;       // when the ring or the index last grew (monotonic)

    JUCE_DECLARE_NON_COPYABLE(MessageQueue)
};
