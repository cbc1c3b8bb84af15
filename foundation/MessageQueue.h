#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <initializer_list>
#include <mutex>
#include <thread>
#include <vector>

#include "foundation/MessageBaseClass.h"
#include "foundation/MessageHandler.h"

/** The application's message bus: carries messages from any thread to the handlers of their type id on the
    message thread, oldest first. One asynchronous update stands for all pending messages: it delivers those
    pending when it starts, one by one (each stays pending, and so merges equal posts, until its turn), and
    hands the loop back after kPassBudgetMs so a backlog never holds the message loop long. It takes them from
    the queue kPassStride at a time, under one lock, and a post takes the lock once, allocating nothing under it.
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
        message starts (its number falls below m_LiveFrom) and is reused or swept later, so a delivery costs the
        index nothing. */
    struct IndexSlot
    {
        juce::uint32 key = 0;      // 0: free
        juce::uint32 sequence = 0; // the message's number modulo 2^32, which is its place in the ring
    };

    /** Storage for the ring and the index to grow into, or that they gave back: allocated and freed outside the
        lock. */
    struct Storage
    {
        void Allocate();
        std::unique_ptr<MessageBaseClass*[]> ring;
        size_t ringSize = 0, ringAllocated = 0; // wanted, and held in ring
        std::unique_ptr<IndexSlot[]> index;
        size_t indexSize = 0, indexAllocated = 0;
        bool stale = false;
    };

    static void _RegisterHandler(MessageHandler* handler, std::initializer_list<int> typeIds);
    static void _UnregisterHandler(MessageHandler* handler);

    void _QueueMessage(MessageBaseClass* message);
    bool _IsEqualToPending(MessageBaseClass* message); // caller holds m_QueueLock
    void _AddToIndex(MessageBaseClass* message);       // caller holds m_QueueLock
    void _GrowRing(Storage& spare);                    // caller holds m_QueueLock
    void _GrowIndex(Storage& spare);                   // caller holds m_QueueLock
    void _ReleaseIdleStorage(Storage& released);       // caller holds m_QueueLock
    void _SetIndexMask(size_t mask);                   // caller holds m_QueueLock
    void _PrefetchSlot(const MessageBaseClass* message) const;
    void _SweepIndex();                        // caller holds m_QueueLock
    void _FreeSlot(size_t hole);               // caller holds m_QueueLock
    bool _IsLive(const IndexSlot& slot) const; // caller holds m_QueueLock
    void _ForgetIndexed();                     // caller holds m_QueueLock
    MessageBaseClass* _PopPending();           // caller holds m_QueueLock
    void _RequestPass();                       // caller holds m_QueueLock
    HandlerList* _FindList(int typeId) const;  // any thread
    void handleAsyncUpdate() override;
    bool _NextBatch(juce::int64 lastOfPass, bool overBudget);
    void _DropBatch();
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

    /** The queue lock: recursive (a debug listener may post), and held for some tens of nanoseconds, far less
        than the kernel takes to put a waiter to sleep and wake it, so a waiter spins, then yields, and only then
        sleeps. Waiters spin on a load, leaving the holder's cache line alone. */
    class SpinningMutex
    {
    public:
        void lock();
        void unlock();
        bool IsHeldByCurrentThread() const;

    private:
        std::atomic<bool> m_Locked { false };
        std::atomic<std::thread::id> m_Owner {};
        int m_Depth = 0; // owner only
        std::atomic<int> m_Sleepers { 0 };
        std::mutex m_SleepLock; // with m_Wake, where a waiter sleeps until an unlock
        std::condition_variable m_Wake;
    };

    // Read by every poster and rarely written: kept off the lines that the dispatcher and the queue lock's holder
    // write.
    alignas(64) std::atomic<juce::int64> m_Closed { 0 };
    std::atomic<Dbg_Listener*> m_pDebugListener { nullptr }; // set under m_QueueLock, called with it held
    // The index as last laid out, for a poster to prefetch its slot before taking the lock; only a hint.
    std::atomic<IndexSlot*> m_IndexHint { nullptr };
    std::atomic<size_t> m_IndexMaskHint { 0 };

    std::mutex m_GrowLock; // held by the one post that allocates room for the ring or the index

    alignas(64) SpinningMutex m_QueueLock; // guards the ring, the index, m_NextSequenceNumber, m_PassRequested
    // What every post reads or writes, on one cache line.
    alignas(64) juce::int64 m_NextSequenceNumber = 1;
    juce::int64 m_LiveFrom = 1; // the first number not started, as far as the index knows
    // The messages from m_LiveFrom on, each at its number's place, in a ring that grows by doubling: claimed ones,
    // which may still merge, then the pending ones from m_FirstPending, oldest first.
    std::unique_ptr<MessageBaseClass*[]> m_Ring;
    size_t m_RingMask = 0;
    // Every message a post may still merge into, and dead slots of those started since. Linear probing, at most half
    // of it used.
    std::unique_ptr<IndexSlot[]> m_Index;
    size_t m_IndexMask = 0;
    juce::uint32 m_IndexUsed = 0;
    juce::uint32 m_UnhashedCount = 0; // live slots without a payload hash, or more
    juce::uint32 m_SweptAt = 1;       // m_NextSequenceNumber modulo 2^32 when the index last had no dead slots
    bool m_PassRequested = false;

    juce::int64 m_FirstPending = 1;
    juce::int64 m_GrewAtMs = 0; // when the ring or the index last grew (monotonic)

    // Message thread only. A pass claims up to kPassStride pending messages under one lock; each stays in the
    // index, merging equal posts, until the dispatcher marks it as started. The next claim tells the index how far
    // messages have started, which kills their slots, and the delivered ones are deleted after it.
    alignas(64) MessageBaseClass* m_Batch[kPassStride] {};
    int m_BatchNext = 0, m_BatchSize = 0;
    std::vector<MessageBaseClass*> m_Delivered;
    juce::int64 m_LastStarted = 0; // told to the index at the next claim, with the unhashed ones among them
    juce::uint32 m_UnhashedStarted = 0;

    JUCE_DECLARE_NON_COPYABLE(MessageQueue)
};
