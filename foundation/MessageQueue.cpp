#include "foundation/MessageQueue.h"

#include "foundation/KTime.h"
#include "platform/LargeTable.h"

#include <algorithm>
#include <new>
#include <type_traits>
#include <utility>

MessageQueue* MessageQueue::m_pInstance = nullptr;

namespace
{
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
    m_Closed.store(true);
    _DeleteIntake();
    _DropPending();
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
    if (m_Closed.load())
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

    // Hashed here, off the message thread, which does the rest of the work of every post.
    message->m_HasPayloadHash = message->_GetPayloadHash(message->m_PayloadHash);

    auto* head = m_Intake.load(std::memory_order_relaxed);
    do
        message->m_NextPosted = head;
    while (! m_Intake.compare_exchange_weak(head, message));

    // Close stores the flag before it takes the intake: either it took this message, or this post sees the flag
    // and takes the intake itself.
    if (m_Closed.load())
    {
        _DeleteIntake();
        return;
    }
    // The one that found the intake empty asks for a pass, unless one is pending: that pass has yet to start, and
    // takes the intake when it does.
    if (head == nullptr && ! isUpdatePending())
        triggerAsyncUpdate();
}

void MessageQueue::_DeleteIntake()
{
    for (auto* message = m_Intake.exchange(nullptr); message != nullptr;)
        delete std::exchange(message, message->m_NextPosted);
}

void MessageQueue::_TakeIntake()
{
    // Sequentially consistent, as is the look before it: a poster that found this pass pending, and so asked for
    // none, pushed before the pass began, and its message is taken here.
    auto* posted = m_Intake.exchange(nullptr);
    if (m_Closed.load())
    {
        for (; posted != nullptr;)
            delete std::exchange(posted, posted->m_NextPosted);
        return;
    }
    // Newest first: turned round into posting order behind those taken before.
    MessageBaseClass* oldest = nullptr;
    auto* last = posted;
    size_t count = 0;
    for (; posted != nullptr; ++count)
    {
        auto* next = posted->m_NextPosted;
        posted->m_NextPosted = oldest;
        oldest = posted;
        posted = next;
    }
    if (oldest == nullptr)
        return;
    if (m_TakenLast != nullptr)
        m_TakenLast->m_NextPosted = oldest;
    else
        m_Taken = oldest;
    m_TakenLast = last;
    m_TakenCount += count;
}

bool MessageQueue::_AcceptPosted(double deadline)
{
    if (m_Intake.load() != nullptr)
        _TakeIntake();
    // The index slot of a message some places on is fetched while this one is taken in.
    constexpr int kAhead = 8;
    auto* ahead = m_Taken;
    for (int i = 0; i < kAhead && ahead != nullptr; ++i, ahead = ahead->m_NextPosted)
        _PrefetchSlot(ahead);
    // Posters may outrun the message thread for a while: the loop gets its turn in between all the same.
    for (int sinceClockCheck = 0; m_Taken != nullptr; ++sinceClockCheck)
    {
        if (sinceClockCheck == kAcceptStride)
        {
            if (juce::Time::getMillisecondCounterHiRes() >= deadline)
                return false;
            sinceClockCheck = 0;
        }
        auto* message = std::exchange(m_Taken, m_Taken->m_NextPosted);
        --m_TakenCount;
        if (m_Taken == nullptr)
            m_TakenLast = nullptr;
        if (ahead != nullptr)
        {
            _PrefetchSlot(ahead);
            ahead = ahead->m_NextPosted;
        }
        _Accept(message);
        // A listener or a destructor that closes the bus deletes the taken ones, the one ahead among them.
        if (m_Closed.load())
            break;
    }
    return true;
}

void MessageQueue::_Accept(MessageBaseClass* message)
{
    message->m_NextPosted = nullptr;
    if (_IsEqualToPending(message))
    {
        delete message;
        return;
    }
    _MakeRoom();
    message->m_SequenceNumber = m_NextSequenceNumber++;
    m_Ring[static_cast<size_t>(message->m_SequenceNumber) & m_RingMask] = message;
    _AddToIndex(message);

    if (m_pDebugListener.load(std::memory_order_relaxed) != nullptr)
    {
        const std::lock_guard<std::recursive_mutex> sl(m_ListenerLock);
        if (auto* listener = m_pDebugListener.load())
            listener->MessageQueueDebugHandle(message, true, -1);
    }
}

void MessageQueue::_MakeRoom()
{
    const size_t ringSize = m_Ring == nullptr ? kMinRingSize : m_RingMask + 1;
    const size_t indexSize = m_Index == nullptr ? kMinIndexSize : m_IndexMask + 1;
    const auto live = static_cast<size_t>(m_NextSequenceNumber - m_FirstPending);
    // A table that must grow grows at once for the posts taken in behind this one: a burst fills it in one step,
    // not through a doubling for every power of two. Those that merge make it too big, by less than their own size.
    const size_t wanted = live + 1 + m_TakenCount;
    auto grown = [](size_t size, size_t atLeast) {
        do
            size *= 2;
        while (size < atLeast);
        return size;
    };
    if (m_Ring == nullptr)
        _GrowRing(ringSize);
    else if (live == ringSize)
        _GrowRing(grown(ringSize, wanted));

    // An index whose used slots (live or dead) reach three quarters of it is swept of the dead ones, or grows when
    // the live ones alone fill half of it.
    const bool crowded = 4 * (m_IndexUsed + 1) > 3 * indexSize
                         || static_cast<juce::uint32>(m_NextSequenceNumber) - m_SweptAt >= kSweepEvery;
    if (m_Index == nullptr)
        _GrowIndex(indexSize);
    else if (crowded && 2 * (live + 1) > indexSize)
        _GrowIndex(grown(indexSize, 2 * (wanted + 1)));
    else if (crowded)
        _SweepIndex();
}

void MessageQueue::handleAsyncUpdate()
{
    // Only the messages pending now: those posted meanwhile wait for the next update, which this pass requests,
    // so the loop runs between two passes.
    const double deadline = juce::Time::getMillisecondCounterHiRes() + kPassBudgetMs;
    bool accepted = _AcceptPosted(deadline);
    const auto lastOfPass = m_NextSequenceNumber - 1;

    // A handler's modal loop may run a nested pass: it goes on from the next pending message, in order.
    for (int sinceClockCheck = 0; accepted;)
    {
        // What was posted before a message starts merges into it.
        accepted = _AcceptPosted(deadline);
        if (m_Closed.load())
        {
            _DropPending();
            return;
        }
        if (! accepted || m_FirstPending > lastOfPass || m_FirstPending == m_NextSequenceNumber)
            break;
        // The clock is read every kPassStride messages: a pass always delivers that many when they are there.
        if (sinceClockCheck == kPassStride)
        {
            if (juce::Time::getMillisecondCounterHiRes() >= deadline)
                break;
            sinceClockCheck = 0;
        }
        auto* message = _PopPending();
        _Dispatch(message);
        delete message;
        ++sinceClockCheck;
    }
    if (m_Closed.load())
        _DropPending();
    else if (m_FirstPending < m_NextSequenceNumber || m_Taken != nullptr)
        triggerAsyncUpdate();
    else
        _ReleaseIdleStorage();
}

void MessageQueue::_Dispatch(MessageBaseClass* message)
{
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

    if (m_pDebugListener.load(std::memory_order_relaxed) != nullptr)
    {
        const std::lock_guard<std::recursive_mutex> sl(m_ListenerLock);
        if (auto* listener = m_pDebugListener.load())
            listener->MessageQueueDebugHandle(message, false, handlerCount);
    }
}

void MessageQueue::Close()
{
    m_Closed.store(true);
    _DeleteIntake();
    // The pending messages belong to the message thread: gone now if this is it, else at its next pass.
    if (juce::MessageManager::existsAndIsCurrentThread())
        _DropPending();
    else
        triggerAsyncUpdate();
}

void MessageQueue::_DropPending()
{
    // Out of the ring and the taken list first: a destructor may post, or close the bus.
    std::vector<MessageBaseClass*> pending;
    pending.reserve(static_cast<size_t>(m_NextSequenceNumber - m_FirstPending));
    while (m_FirstPending < m_NextSequenceNumber)
        pending.push_back(_PopPending());
    for (auto* taken = std::exchange(m_Taken, nullptr); taken != nullptr; taken = taken->m_NextPosted)
        pending.push_back(taken);
    m_TakenLast = nullptr;
    m_TakenCount = 0;
    for (auto* message : pending)
        delete message;
}

void MessageQueue::TableFree::operator()(void* table) const noexcept
{
    platform::FreeTable(table, bytes);
}

template <class T>
MessageQueue::Table<T> MessageQueue::_MakeTable(size_t count)
{
    static_assert(std::is_trivially_copyable<T>::value && std::is_trivially_destructible<T>::value,
                  "a table is zeroed storage, never constructed or destroyed");
    const size_t bytes = count * sizeof(T);
    auto* storage = static_cast<T*>(platform::AllocateTable(bytes));
    if (storage == nullptr)
        throw std::bad_alloc();
    return Table<T>(storage, TableFree(bytes));
}

void MessageQueue::_GrowRing(size_t size)
{
    // Each message keeps its number's place.
    auto ring = _MakeTable<MessageBaseClass*>(size);
    const size_t newMask = size - 1;
    for (auto number = m_FirstPending; number < m_NextSequenceNumber; ++number)
        ring[static_cast<size_t>(number) & newMask] = m_Ring[static_cast<size_t>(number) & m_RingMask];
    m_Ring = std::move(ring);
    m_RingMask = newMask;
    m_GrewAtMs = KTime::MonotonicMs();
}

void MessageQueue::_GrowIndex(size_t size)
{
    const size_t oldSize = m_Index == nullptr ? 0 : m_IndexMask + 1;
    auto old = std::exchange(m_Index, _MakeTable<IndexSlot>(size));
    m_IndexMask = size - 1;
    // Only the live slots move; doubling sends each run to the same place or one old size further, both written in
    // order.
    m_IndexUsed = 0;
    for (size_t i = 0; i < oldSize; ++i)
        if (old[i].key != 0 && _IsLive(old[i]))
        {
            size_t j = old[i].key & m_IndexMask;
            while (m_Index[j].key != 0)
                j = (j + 1) & m_IndexMask;
            m_Index[j] = old[i];
            ++m_IndexUsed;
        }
    m_SweptAt = static_cast<juce::uint32>(m_NextSequenceNumber);
    m_GrewAtMs = KTime::MonotonicMs();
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
    return static_cast<juce::int32>(slot.sequence - static_cast<juce::uint32>(m_FirstPending)) >= 0;
}

MessageBaseClass* MessageQueue::_PopPending()
{
    jassert(m_FirstPending < m_NextSequenceNumber);
    // From here on the message is started: its index slot is dead, and equal posts queue behind it.
    auto* message = m_Ring[static_cast<size_t>(m_FirstPending++) & m_RingMask];
    if (! message->m_HasPayloadHash)
        --m_UnhashedCount;
    return message;
}

void MessageQueue::_ReleaseIdleStorage()
{
    // Once a burst has drained, a small index is kept in the cache rather than a big one spread over memory.
    const bool ringIdle = m_Ring != nullptr && m_RingMask + 1 > kKeptStorage;
    const bool indexIdle = m_Index != nullptr && m_IndexMask + 1 > kKeptStorage;
    if ((! ringIdle && ! indexIdle) || KTime::MonotonicMs() - m_GrewAtMs < kKeepGrownStorageMs)
        return;
    if (ringIdle)
    {
        m_Ring.reset();
        m_RingMask = 0;
    }
    if (indexIdle)
    {
        m_Index.reset();
        m_IndexMask = 0;
        m_IndexUsed = 0;
    }
}

bool MessageQueue::_IsEqualToPending(MessageBaseClass* message) const
{
    if (m_FirstPending == m_NextSequenceNumber)
        return false;

    const int typeId = message->m_TypeId;
    if (! message->m_HasPayloadHash)
    {
        // Without a hash it may equal any pending message of its type.
        for (auto number = m_FirstPending; number < m_NextSequenceNumber; ++number)
        {
            auto* pending = m_Ring[static_cast<size_t>(number) & m_RingMask];
            if (pending->m_TypeId == typeId && pending->_ComparePayload(message))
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
                && (! hashed || pending->m_PayloadHash == message->m_PayloadHash) && pending->_ComparePayload(message))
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

void MessageQueue::_PrefetchSlot(const MessageBaseClass* message) const
{
    if (m_Index != nullptr)
        __builtin_prefetch(m_Index.get()
                           + (IndexKeyOf(*message, message->m_HasPayloadHash, message->m_PayloadHash) & m_IndexMask));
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
    const std::lock_guard<std::recursive_mutex> sl(m_ListenerLock);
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
