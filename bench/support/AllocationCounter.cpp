// The counting behind AllocationCounter.h. The benchmark links with --wrap for malloc, calloc, realloc and free,
// so every allocation of code linked into it (ours, JUCE's static library, RapidJSON's allocators) passes
// here; operator new is routed through malloc so that allocations made with new count as well. A sanitizer build
// (TARVIK_BENCH_COUNTS_NOTHING) leaves malloc and new to the sanitizer and counts nothing.
#include "bench/support/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include <malloc.h>

namespace
{
std::atomic<uint64_t> s_Calls { 0 }, s_Bytes { 0 };
std::atomic<bool> s_Counting { false };
std::atomic<bool> s_Tracking { false };
std::atomic<int64_t> s_InUse { 0 }, s_Peak { 0 }, s_AtReset { 0 };
} // namespace

#ifndef TARVIK_BENCH_COUNTS_NOTHING
namespace
{
void Count(std::size_t size) noexcept
{
    // Off while timing, so that the anchors and our code pay the same for an allocation.
    if (! s_Counting.load(std::memory_order_relaxed))
        return;
    s_Calls.fetch_add(1, std::memory_order_relaxed);
    s_Bytes.fetch_add(size, std::memory_order_relaxed);
}

void Allocated(void* p) noexcept
{
    if (p == nullptr || ! s_Tracking.load(std::memory_order_relaxed))
        return;
    const auto inUse =
        s_InUse.fetch_add((int64_t) malloc_usable_size(p), std::memory_order_relaxed) + (int64_t) malloc_usable_size(p);
    auto peak = s_Peak.load(std::memory_order_relaxed);
    while (inUse > peak && ! s_Peak.compare_exchange_weak(peak, inUse, std::memory_order_relaxed))
    {
    }
}

void Freed(void* p) noexcept
{
    if (p != nullptr && s_Tracking.load(std::memory_order_relaxed))
        s_InUse.fetch_sub((int64_t) malloc_usable_size(p), std::memory_order_relaxed);
}

void* NewOrThrow(std::size_t size)
{
    if (void* p = std::malloc(size != 0 ? size : 1))
        return p;
    throw std::bad_alloc();
}
} // namespace

extern "C"
{
    void* __real_malloc(std::size_t size);
    void* __real_calloc(std::size_t count, std::size_t size);
    void* __real_realloc(void* p, std::size_t size);
    void __real_free(void* p);

    void* __wrap_malloc(std::size_t size)
    {
        Count(size);
        void* p = __real_malloc(size);
        Allocated(p);
        return p;
    }
    void* __wrap_calloc(std::size_t count, std::size_t size)
    {
        Count(count * size);
        void* p = __real_calloc(count, size);
        Allocated(p);
        return p;
    }
    void* __wrap_realloc(void* p, std::size_t size)
    {
        Count(size);
        // The old block counts as freed; a failed realloc keeps it, and it is counted back.
        Freed(p);
        void* moved = __real_realloc(p, size);
        Allocated(moved != nullptr || size == 0 ? moved : p);
        return moved;
    }
    void __wrap_free(void* p)
    {
        Freed(p);
        __real_free(p);
    }
}
#endif

namespace benchsupport
{
void SetCounting(bool on) noexcept
{
    s_Counting.store(on, std::memory_order_relaxed);
}

AllocationCount AllocationsSoFar() noexcept
{
    return { s_Calls.load(std::memory_order_relaxed), s_Bytes.load(std::memory_order_relaxed) };
}

void TrackHeap() noexcept
{
    s_Tracking.store(true, std::memory_order_relaxed);
}

void ResetHeapPeak() noexcept
{
    const auto inUse = s_InUse.load(std::memory_order_relaxed);
    s_AtReset.store(inUse, std::memory_order_relaxed);
    s_Peak.store(inUse, std::memory_order_relaxed);
}

int64_t HeapPeakGrowth() noexcept
{
    return s_Peak.load(std::memory_order_relaxed) - s_AtReset.load(std::memory_order_relaxed);
}
} // namespace benchsupport

#ifndef TARVIK_BENCH_COUNTS_NOTHING
void* operator new(std::size_t size)
{
    return NewOrThrow(size);
}
void* operator new[](std::size_t size)
{
    return NewOrThrow(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return std::malloc(size != 0 ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return std::malloc(size != 0 ? size : 1);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
#endif
