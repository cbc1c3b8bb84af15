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
