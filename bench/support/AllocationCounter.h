#pragma once

// Counts the heap allocations of the whole program (every operator new), so a benchmark can report what an
// operation allocates beside what it costs. Link AllocationCounter.cpp into the benchmark to switch it on.

#include <cstddef>
#include <cstdint>

namespace benchsupport
{
struct AllocationCount
{
    uint64_t calls = 0;
    uint64_t bytes = 0;
};

/** Counting is off unless switched on (AllocationsPerCall does so while it runs). */
void SetCounting(bool on) noexcept;

/** The allocations counted so far, of every thread. */
AllocationCount AllocationsSoFar() noexcept;

/** The heap in use: switched on by TrackHeap, for a process of its own that does nothing else (a block freed that
    was allocated before counts as freed all the same). In bytes, as the allocator rounds blocks up. */
void TrackHeap() noexcept;
/** The heap's high-water mark starts again from what is in use now. */
void ResetHeapPeak() noexcept;
/** How far the heap in use rose above what was in use at the last reset, in bytes. */
int64_t HeapPeakGrowth() noexcept;

/** Allocations per call of the function, over calls calls (run once before, so caches are warm). */
template <class Function>
AllocationCount AllocationsPerCall(Function&& function, int calls = 20)
{
    function();
    SetCounting(true);
    const auto before = AllocationsSoFar();
    for (int i = 0; i < calls; ++i)
        function();
    const auto after = AllocationsSoFar();
    SetCounting(false);
    return { (after.calls - before.calls) / (uint64_t) calls, (after.bytes - before.bytes) / (uint64_t) calls };
}
} // namespace benchsupport
