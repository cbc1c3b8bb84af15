#include "foundation/MessageQueue.h"

#include "foundation/KTime.h"

#include <algorithm>
#include <thread>

MessageQueue* MessageQueue::m_pInstance = nullptr;

namespace
{
// A message's m_BusState: a poster compares it only while it is pending, and the dispatcher starts it only when
// no poster is comparing it.
constexpr int kPending = 0;
constexpr int kComparing = 1;
constexpr int kStarted = 2;

constexpr size_t kMinIndexSize = 64;
constexpr size_t kMinRingSize = 64;
// Once a burst has drained, storage beyond this is given back, unless it grew lately: bursts in quick succession
// would otherwise allocate, zero and fault in the same tables over and over.
constexpr size_t kKeptStorage = 4096;
constexpr juce::int64 kKeepGrownStorageMs = 1000;

/** The index key of a message: its type id and payload hash, or its type id alone when it has no hash. */
juce::uint32 IndexKey(int typeId, bool hashed, juce::uint64 hash) noexcept
{
    auto key = (hashed ? hash : 0x6a09e667f3bcc908ull)
               ^ (static_cast<juce::uint64>(static_cast<juce::uint32>(typeId)) * 0x9e3779b97f4a7c15ull);
    key = (key ^ (key >> 29)) * 0xbf58476d1ce4e5b9ull;
    // The table takes the low bits; the top one marks a used slot.
    return static_cast<juce::uint32>(key ^ (key >> 32)) | 0x80000000u;
}

/** Tells the core that this is a spin loop (lets a hyperthread sibling, maybe the lock's holder, run). */
inline void CpuRelax() noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    __builtin_arm_yield();
#endif
}

juce::uint32 IndexKeyOf(const MessageBaseClass& message, bool hashed, juce::uint64 hash) noexcept
{
    return IndexKey(message.GetTypeId(), hashed, hash);
}

// A slot's number is compared with the first live one modulo 2^32: the index is swept clean of dead slots before
// the numbers could come round again.
constexpr juce::uint32 kSweepEvery = 1u << 30;
} // namespace

MessageQueue::MessageQueue()
{
    m_Delivered.reserve(4 * kPassStride);
    m_pInstance = this;
}

MessageQueue::~MessageQueue()
{
    cancelPendingUpdate();
    if (m_pInstance == this)
        m_pInstance = nullptr;

    {
        const std::lock_guard<std::mutex> sl(m_HandlerLock);
        for (auto& bucket : m_ListBuckets)
            bucket.store(nullptr);
        m_HandlerLists.clear();
    }
    // A pending message may hold the last reference to an object whose destructor takes locks of its own, which
    // other threads take before queueing: the messages are taken out under the lock and deleted after it.
    std::vector<MessageBaseClass*> pending;
    {
        const std::lock_guard<SpinningMutex> sl(m_QueueLock);
        while (m_FirstPending < m_NextSequenceNumber)
            pending.push_back(_PopPending());
        m_Index.reset();
        _SetIndexMask(0);
        m_IndexUsed = m_UnhashedCount = 0;
    }
    pending.insert(pending.end(), m_Batch + m_BatchNext, m_Batch + m_BatchSize);
    pending.insert(pending.end(), m_Delivered.begin(), m_Delivered.end());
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

void MessageQueue::SpinningMutex::lock()
{
    const auto self = std::this_thread::get_id();
    if (m_Owner.load(std::memory_order_relaxed) == self)
    {
        ++m_Depth;
        return;
    }
    constexpr int kSpins = 50;
    constexpr int kYields = 32;
    for (int attempt = 0;; ++attempt)
    {
        if (! m_Locked.load(std::memory_order_relaxed) && ! m_Locked.exchange(true, std::memory_order_acquire))
            break;
        if (attempt < kSpins)
            CpuRelax();
        else if (attempt < kSpins + kYields)
            std::this_thread::yield();
        else
        {
            // Counted before the last look, which unlock() orders against: no wake-up is lost.
            std::unique_lock<std::mutex> sl(m_SleepLock);
            m_Sleepers.fetch_add(1);
            m_Wake.wait(sl, [this] { return ! m_Locked.load(); });
            m_Sleepers.fetch_sub(1);
        }
    }
    m_Owner.store(self, std::memory_order_relaxed);
    m_Depth = 1;
}

bool MessageQueue::SpinningMutex::IsHeldByCurrentThread() const
{
    return m_Owner.load(std::memory_order_relaxed) == std::this_thread::get_id();
}

void MessageQueue::SpinningMutex::unlock()
{
    if (--m_Depth > 0)
        return;
    m_Owner.store(std::thread::id(), std::memory_order_relaxed);
    m_Locked.store(false);
    if (m_Sleepers.load() > 0)
    {
        const std::lock_guard<std::mutex> sl(m_SleepLock);
        m_Wake.notify_one();
    }
}

void MessageQueue::_QueueMessage(MessageBaseClass* message)
{
    if (m_Closed.load() != 0)
    {
        delete message;
        return;
    }

    auto* list = _FindList(message->m_TypeId);
    if (list == nullptr || list->listening.load(std::memory_order_acquire) == 0)
    {
        delete message;
        return;
    }

    message->m_HasPayloadHash = message->_GetPayloadHash(message->m_PayloadHash);
    // The slot is most likely out of the cache: fetched before the lock, not while four posters wait for it.
    _PrefetchSlot(message);

    // Growing storage is allocated (and its pages touched) before the lock is taken, then the post starts over.
    // One post at a time allocates: the others that need room wait for it rather than each allocating (and
    // zeroing) the same table only to throw it away. A post from the debug listener, which holds the queue lock,
    // must not wait for a poster that waits for that lock: it allocates on its own.
    Storage spare;
    std::unique_lock<std::mutex> growing(m_GrowLock, std::defer_lock);
    const bool mayWaitToGrow = ! m_QueueLock.IsHeldByCurrentThread();
    for (bool needGrowLock = false;;)
    {
        if (needGrowLock && ! growing.owns_lock())
            growing.lock();
        if (spare.stale)
            spare.Allocate();
        const std::lock_guard<SpinningMutex> sl(m_QueueLock);
        if (m_Closed.load() != 0 || _IsEqualToPending(message))
            break;

        const size_t ringSize = m_Ring == nullptr ? kMinRingSize : m_RingMask + 1;
        const size_t indexSize = m_Index == nullptr ? kMinIndexSize : m_IndexMask + 1;
        const auto live = static_cast<size_t>(m_NextSequenceNumber - m_LiveFrom);
        const size_t wantRing = m_Ring == nullptr ? ringSize : live == ringSize ? 2 * ringSize : 0;
        // An index whose used slots (live or dead) reach half of it is swept of the dead ones, or doubles when the
        // live ones alone fill more than three eighths.
        const bool crowded = 2 * (m_IndexUsed + 1) > indexSize
                             || static_cast<juce::uint32>(m_NextSequenceNumber) - m_SweptAt >= kSweepEvery;
        const size_t wantIndex = m_Index == nullptr                          ? indexSize
                                 : crowded && 8 * (live + 1) > 3 * indexSize ? 2 * indexSize
                                                                             : 0;
        if (crowded && wantIndex == 0)
            _SweepIndex();
        if ((wantRing != 0 && spare.ringSize != wantRing) || (wantIndex != 0 && spare.indexSize != wantIndex))
        {
            // Looked at again once the grow lock is held: another post may have made room meanwhile.
            if (growing.owns_lock() || ! mayWaitToGrow)
            {
                // What was allocated already for the other one is kept: ring and index often grow on the same post.
                if (wantRing != 0)
                    spare.ringSize = wantRing;
                if (wantIndex != 0)
                    spare.indexSize = wantIndex;
                spare.stale = true;
            }
            needGrowLock = mayWaitToGrow;
            continue; // allocated at the top, without the queue lock
        }
        if (wantRing != 0)
            _GrowRing(spare);
        if (wantIndex != 0)
            _GrowIndex(spare);
        if (wantRing != 0 || wantIndex != 0)
            m_GrewAtMs = KTime::MonotonicMs();

        message->m_SequenceNumber = m_NextSequenceNumber++;
        m_Ring[static_cast<size_t>(message->m_SequenceNumber) & m_RingMask] = message;
        _AddToIndex(message);

        if (growing.owns_lock())
            growing.unlock();
        if (auto* listener = m_pDebugListener.load())
            listener->MessageQueueDebugHandle(message, true, -1);
        if (! m_PassRequested)
            _RequestPass();
        return; // the old storage, now in spare, is freed outside the lock
    }
    // Merged, or the bus closed meanwhile: deleted outside the locks, as a destructor may take locks of its own.
    if (growing.owns_lock())
        growing.unlock();
    delete message;
}

void MessageQueue::_RequestPass()
{
    m_PassRequested = true;
    triggerAsyncUpdate();
}

void MessageQueue::handleAsyncUpdate()
{
    if (m_Closed.load() != 0)
    {
        _DropBatch();
        return;
    }

    // Only the messages pending now: those posted meanwhile wait for the next update, which their post requests,
    // so the loop runs between two passes.
    juce::int64 lastOfPass = 0;
    {
        const std::lock_guard<SpinningMutex> sl(m_QueueLock);
        m_PassRequested = false;
        lastOfPass = m_NextSequenceNumber - 1;
    }
    const double deadline = juce::Time::getMillisecondCounterHiRes() + kPassBudgetMs;

    // A handler's modal loop may run a nested pass: it finishes the batch the outer one claimed, in order.
    for (int sinceClockCheck = 0;;)
    {
        if (m_Closed.load() != 0)
        {
            _DropBatch();
            return;
        }
        if (m_BatchNext == m_BatchSize)
        {
            // The clock is read every kPassStride messages: a pass always delivers that many when they are there.
            bool overBudget = false;
            if (sinceClockCheck >= kPassStride)
            {
                overBudget = juce::Time::getMillisecondCounterHiRes() >= deadline;
                sinceClockCheck = 0;
            }
            if (! _NextBatch(lastOfPass, overBudget))
                return;
        }
        auto* message = m_Batch[m_BatchNext++];
        _Dispatch(message);
        m_Delivered.push_back(message);
        ++sinceClockCheck;
    }
}

bool MessageQueue::_NextBatch(juce::int64 lastOfPass, bool overBudget)
{
    jassert(m_BatchNext == m_BatchSize);
    bool more = false;
    Storage released; // freed after the lock
    {
        const std::lock_guard<SpinningMutex> sl(m_QueueLock);
        // The started messages leave the index all at once: their slots are dead from now on, so the delivered
        // ones may go.
        m_LiveFrom = std::max(m_LiveFrom, m_LastStarted + 1);
        m_UnhashedCount -= std::min(m_UnhashedCount, m_UnhashedStarted);
        m_UnhashedStarted = 0;
        _ReleaseIdleStorage(released);
        m_BatchNext = m_BatchSize = 0;
        if (m_Closed.load() == 0 && m_FirstPending < m_NextSequenceNumber)
        {
            // The pending messages hold consecutive numbers: the pass's share is counted without touching them.
            const auto ofPass = std::min<juce::int64>(lastOfPass - m_FirstPending + 1, kPassStride);
            if (overBudget || ofPass <= 0)
            {
                if (! m_PassRequested)
                    _RequestPass();
            }
            else
            {
                // Claimed messages stay in the index: until the dispatcher starts one, it merges equal posts.
                while (m_BatchSize < ofPass && m_FirstPending < m_NextSequenceNumber)
                    m_Batch[m_BatchSize++] = _PopPending();
                more = true;
            }
        }
    }
    for (int i = 0; i < m_BatchSize; ++i)
        __builtin_prefetch(m_Batch[i]);
    for (auto* message : m_Delivered)
        delete message;
    m_Delivered.clear();
    return more;
}

void MessageQueue::_DropBatch()
{
    std::vector<MessageBaseClass*> dropped(m_Batch + m_BatchNext, m_Batch + m_BatchSize);
    dropped.insert(dropped.end(), m_Delivered.begin(), m_Delivered.end());
    m_BatchNext = m_BatchSize = 0;
    m_Delivered.clear();
    if (dropped.empty())
        return;
    {
        const std::lock_guard<SpinningMutex> sl(m_QueueLock);
        _ForgetIndexed();
    }
    for (auto* message : dropped)
        delete message;
}

void MessageQueue::_Dispatch(MessageBaseClass* message)
{
    // From here on equal posts queue behind: a poster comparing this very message finishes first.
    for (int expected = kPending; ! message->m_BusState.compare_exchange_weak(expected, kStarted); expected = kPending)
        std::this_thread::yield();
    // Messages start in the order of their numbers, nested passes included.
    m_LastStarted = message->m_SequenceNumber;
    if (! message->m_HasPayloadHash)
        ++m_UnhashedStarted;

    message->m_DispatchTime = KTime::WallClockMs();

    // Walk a copy of the list: a handler may create or destroy handlers (itself included) while it runs, and a
    // destroyed one is cleared from the copy so it is never called afterwards. The depth is raised before the
    // generation is read, and an unregistration counts the generation before it reads the depth: either this
    // dispatch copies the list again, or the unregistration clears the copy it walks.
    const int depth = m_DispatchDepth.load(std::memory_order_relaxed);
    m_DispatchDepth.store(depth + 1);
    const auto generation = m_HandlersGeneration.load();
    DispatchSnapshot* snapshot =
        depth < static_cast<int>(m_Snapshots.size()) ? m_Snapshots[static_cast<size_t>(depth)].get() : nullptr;
    if (snapshot == nullptr || snapshot->generation != generation || snapshot->typeId != message->m_TypeId)
    {
        const std::lock_guard<std::mutex> sl(m_HandlerLock);
        if (depth == static_cast<int>(m_Snapshots.size()))
            m_Snapshots.push_back(std::make_unique<DispatchSnapshot>());
        snapshot = m_Snapshots[static_cast<size_t>(depth)].get();
        snapshot->size = 0;
        snapshot->typeId = message->m_TypeId;
        snapshot->generation = m_HandlersGeneration.load(std::memory_order_relaxed);
        if (auto* list = _FindList(message->m_TypeId))
        {
            const int count = list->handlers.size();
            if (count > snapshot->capacity)
            {
                snapshot->handlers = std::make_unique<std::atomic<MessageHandler*>[]>(static_cast<size_t>(count));
                snapshot->capacity = count;
            }
            for (int i = 0; i < count; ++i)
                snapshot->handlers[static_cast<size_t>(i)].store(list->handlers.getUnchecked(i),
                                                                 std::memory_order_relaxed);
            snapshot->size = count;
        }
    }
    const int handlerCount = snapshot->size;
    for (int i = 0; i < handlerCount; ++i)
        if (auto* handler = snapshot->handlers[static_cast<size_t>(i)].load(std::memory_order_acquire))
            handler->OnMessage(message);
    // A nested dispatch (a handler running a modal loop) has ended before this one.
    m_DispatchDepth.store(depth, std::memory_order_release);

    if (m_pDebugListener.load() != nullptr)
    {
        const std::lock_guard<SpinningMutex> sl(m_QueueLock);
        if (auto* listener = m_pDebugListener.load())
            listener->MessageQueueDebugHandle(message, false, handlerCount);
    }
}

void MessageQueue::Close()
{
    m_Closed.store(1);
    std::vector<MessageBaseClass*> pending;
    {
        const std::lock_guard<SpinningMutex> sl(m_QueueLock);
        _ForgetIndexed();
        while (m_FirstPending < m_NextSequenceNumber)
            pending.push_back(_PopPending());
    }
    for (auto* message : pending)
        delete message;
    // Those a pass has claimed belong to the message thread: gone now if this is it, else when its pass sees the
    // bus closed.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        // Forgotten by the index above.
        std::vector<MessageBaseClass*> claimed(m_Batch + m_BatchNext, m_Batch + m_BatchSize);
        m_BatchSize = m_BatchNext;
        for (auto* message : claimed)
            delete message;
    }
}

void MessageQueue::Storage::Allocate()
{
    // The index must start empty; the ring is written before it is read.
    if (ringSize != ringAllocated)
    {
        ring.reset(ringSize == 0 ? nullptr : new MessageBaseClass*[ringSize]);
        ringAllocated = ringSize;
    }
    if (indexSize != indexAllocated)
    {
        index = indexSize == 0 ? nullptr : std::make_unique<IndexSlot[]>(indexSize);
        indexAllocated = indexSize;
    }
    stale = false;
}

void MessageQueue::_GrowRing(Storage& spare)
{
    // Each message keeps its number's place, the claimed ones that may still merge included.
    const size_t newMask = spare.ringSize - 1;
    for (auto number = m_LiveFrom; number < m_NextSequenceNumber; ++number)
        spare.ring[static_cast<size_t>(number) & newMask] = m_Ring[static_cast<size_t>(number) & m_RingMask];
    std::swap(m_Ring, spare.ring);
    m_RingMask = newMask;
}

void MessageQueue::_GrowIndex(Storage& spare)
{
    const size_t oldSize = m_Index == nullptr ? 0 : m_IndexMask + 1;
    std::swap(m_Index, spare.index);
    _SetIndexMask(spare.indexSize - 1);
    // Only the live slots move; doubling sends each run to the same place or one old size further, both written in
    // order.
    m_IndexUsed = 0;
    for (size_t i = 0; i < oldSize; ++i)
        if (spare.index[i].key != 0 && _IsLive(spare.index[i]))
        {
            size_t j = spare.index[i].key & m_IndexMask;
            while (m_Index[j].key != 0)
                j = (j + 1) & m_IndexMask;
            m_Index[j] = spare.index[i];
            ++m_IndexUsed;
        }
    m_SweptAt = static_cast<juce::uint32>(m_NextSequenceNumber);
}

void MessageQueue::_SweepIndex()
{
    // Started from a free slot, no run is entered in its middle; a slot is looked at again after a later one of its
    // run has moved into it.
    size_t start = 0;
    while (m_Index[start].key != 0)
        ++start;
    for (size_t n = 1; n <= m_IndexMask + 1; ++n)
    {
        const size_t i = (start + n) & m_IndexMask;
        while (m_Index[i].key != 0 && ! _IsLive(m_Index[i]))
        {
            _FreeSlot(i);
            --m_IndexUsed;
        }
    }
    m_SweptAt = static_cast<juce::uint32>(m_NextSequenceNumber);
}

bool MessageQueue::_IsLive(const IndexSlot& slot) const
{
    return static_cast<juce::int32>(slot.sequence - static_cast<juce::uint32>(m_LiveFrom)) >= 0;
}

void MessageQueue::_ForgetIndexed()
{
    m_LiveFrom = m_NextSequenceNumber;
    m_UnhashedCount = 0;
}

MessageBaseClass* MessageQueue::_PopPending()
{
    jassert(m_FirstPending < m_NextSequenceNumber);
    return m_Ring[static_cast<size_t>(m_FirstPending++) & m_RingMask];
}

void MessageQueue::_ReleaseIdleStorage(Storage& released)
{
    // Once a burst has drained, a small index is kept in the cache rather than a big one spread over memory.
    const bool ringIdle = m_LiveFrom == m_NextSequenceNumber && m_Ring != nullptr && m_RingMask + 1 > kKeptStorage;
    const bool indexIdle = m_LiveFrom == m_NextSequenceNumber && m_Index != nullptr && m_IndexMask + 1 > kKeptStorage;
    if ((! ringIdle && ! indexIdle) || KTime::MonotonicMs() - m_GrewAtMs < kKeepGrownStorageMs)
        return;
    if (ringIdle)
    {
        released.ring = std::move(m_Ring);
        m_RingMask = 0;
    }
    if (indexIdle)
    {
        released.index = std::move(m_Index);
        _SetIndexMask(0);
        m_IndexUsed = 0;
    }
}

bool MessageQueue::_IsEqualToPending(MessageBaseClass* message)
{
    if (m_LiveFrom == m_NextSequenceNumber)
        return false;

    // A pending message is compared only while no dispatch has started it; merged or not, it is pending again.
    auto mergesInto = [message](MessageBaseClass* pending) {
        int expected = kPending;
        if (! pending->m_BusState.compare_exchange_strong(expected, kComparing))
            return false;
        const bool equal = pending->_ComparePayload(message);
        pending->m_BusState.store(kPending);
        return equal;
    };

    const int typeId = message->m_TypeId;
    if (! message->m_HasPayloadHash)
    {
        // Without a hash it may equal any pending message of its type.
        for (auto number = m_LiveFrom; number < m_NextSequenceNumber; ++number)
        {
            auto* pending = m_Ring[static_cast<size_t>(number) & m_RingMask];
            if (pending->m_TypeId == typeId && mergesInto(pending))
                return true;
        }
        return false;
    }

    // Those of its type without a hash, then those with its hash. Dead slots are passed over: a run goes on behind
    // them.
    for (const bool hashed : { false, true })
    {
        if (! hashed && m_UnhashedCount == 0)
            continue;
        const auto key = IndexKey(typeId, hashed, message->m_PayloadHash);
        for (size_t i = key & m_IndexMask; m_Index[i].key != 0; i = (i + 1) & m_IndexMask)
        {
            if (m_Index[i].key != key || ! _IsLive(m_Index[i]))
                continue;
            auto* pending = m_Ring[m_Index[i].sequence & m_RingMask];
            if (pending->m_TypeId == typeId && pending->m_HasPayloadHash == hashed
                && (! hashed || pending->m_PayloadHash == message->m_PayloadHash) && mergesInto(pending))
                return true;
        }
    }
    return false;
}

void MessageQueue::_AddToIndex(MessageBaseClass* message)
{
    // Into the first free or dead slot of its run.
    const auto key = IndexKeyOf(*message, message->m_HasPayloadHash, message->m_PayloadHash);
    size_t i = key & m_IndexMask;
    while (m_Index[i].key != 0 && _IsLive(m_Index[i]))
        i = (i + 1) & m_IndexMask;
    if (m_Index[i].key == 0)
        ++m_IndexUsed;
    m_Index[i] = { key, static_cast<juce::uint32>(message->m_SequenceNumber) };
    if (! message->m_HasPayloadHash)
        ++m_UnhashedCount;
}

void MessageQueue::_SetIndexMask(size_t mask)
{
    m_IndexMask = mask;
    m_IndexHint.store(m_Index.get(), std::memory_order_relaxed);
    m_IndexMaskHint.store(m_IndexMask, std::memory_order_relaxed);
}

void MessageQueue::_PrefetchSlot(const MessageBaseClass* message) const
{
    // A stale table is harmless: a prefetch never faults.
    if (auto* index = m_IndexHint.load(std::memory_order_relaxed))
    {
        const auto key = IndexKeyOf(*message, message->m_HasPayloadHash, message->m_PayloadHash);
        __builtin_prefetch(index + (key & m_IndexMaskHint.load(std::memory_order_relaxed)));
    }
}

void MessageQueue::_FreeSlot(size_t hole)
{
    // Backward shift: a later slot of the run moves into the hole unless its home lies between the two.
    for (size_t next = (hole + 1) & m_IndexMask; m_Index[next].key != 0; next = (next + 1) & m_IndexMask)
    {
        const size_t home = m_Index[next].key & m_IndexMask;
        const bool stays = hole <= next ? (hole < home && home <= next) : (hole < home || home <= next);
        if (! stays)
        {
            m_Index[hole] = m_Index[next];
            hole = next;
        }
    }
    m_Index[hole] = {};
}

void MessageQueue::SetDebugListener(Dbg_Listener* listener)
{
    const std::lock_guard<SpinningMutex> sl(m_QueueLock);
    m_pDebugListener.store(listener);
}

MessageQueue::HandlerList* MessageQueue::_FindList(int typeId) const
{
    auto* list = m_ListBuckets[static_cast<juce::uint32>(typeId) % kListBuckets].load(std::memory_order_acquire);
    while (list != nullptr && list->typeId != typeId)
        list = list->nextInBucket;
    return list;
}

void MessageQueue::_RegisterHandler(MessageHandler* handler, std::initializer_list<int> typeIds)
{
    auto* queue = m_pInstance;
    jassert(queue != nullptr); // handlers need the common services
    if (queue == nullptr)
        return;

    const std::lock_guard<std::mutex> sl(queue->m_HandlerLock);
    for (const int typeId : typeIds)
    {
        auto* list = queue->_FindList(typeId);
        if (list == nullptr)
        {
            list = queue->m_HandlerLists.add(new HandlerList(typeId));
            auto& bucket = queue->m_ListBuckets[static_cast<juce::uint32>(typeId) % kListBuckets];
            list->nextInBucket = bucket.load(std::memory_order_relaxed);
            bucket.store(list, std::memory_order_release);
        }
        list->handlers.addIfNotAlreadyThere(handler);
        list->listening.store(list->handlers.size(), std::memory_order_release);
    }
    queue->m_HandlersGeneration.fetch_add(1);
}

void MessageQueue::_UnregisterHandler(MessageHandler* handler)
{
    auto* queue = m_pInstance;
    if (queue == nullptr)
        return;

    const std::lock_guard<std::mutex> sl(queue->m_HandlerLock);
    for (auto* list : queue->m_HandlerLists)
    {
        const int before = list->handlers.size();
        list->handlers.removeFirstMatchingValue(handler);
        if (list->handlers.size() != before)
        {
            list->handlers.minimiseStorageOverheads();
            list->listening.store(list->handlers.size(), std::memory_order_release);
        }
    }
    queue->m_HandlersGeneration.fetch_add(1);
    const int depth = std::min(queue->m_DispatchDepth.load(), static_cast<int>(queue->m_Snapshots.size()));
    for (int d = 0; d < depth; ++d)
    {
        auto& snapshot = *queue->m_Snapshots[static_cast<size_t>(d)];
        for (int i = 0; i < snapshot.size; ++i)
            if (snapshot.handlers[static_cast<size_t>(i)].load(std::memory_order_relaxed) == handler)
                snapshot.handlers[static_cast<size_t>(i)].store(nullptr, std::memory_order_relaxed);
    }
}
