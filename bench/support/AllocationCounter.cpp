// The counting behind AllocationCounter.h. The benchmark links with --wrap for malloc, calloc and realloc,
// so every allocation of code linked into it (ours, JUCE's static library, RapidJSON's allocators) passes
// here; operator new is routed through malloc so that allocations made with new count as well. A sanitizer build
// (TARVIK_BENCH_COUNTS_NOTHING) leaves malloc and new to the sanitizer and counts nothing.
#include "bench/support/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
std::atomic<uint64_t> s_Calls { 0 }, s_Bytes { 0 };
std::atomic<bool> s_Counting { false };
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

    void* __wrap_malloc(std::size_t size)
    {
        Count(size);
        return __real_malloc(size);
    }
    void* __wrap_calloc(std::size_t count, std::size_t size)
    {
        Count(count * size);
        return __real_calloc(count, size);
    }
    void* __wrap_realloc(void* p, std::size_t size)
    {
        Count(size);
        return __real_realloc(p, size);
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
