#pragma once

#include <cstdint>

namespace platform
{

/** A monotonic clock in nanoseconds, from an arbitrary start; it never jumps with the wall clock. */
uint64_t MonotonicNanoseconds() noexcept;

/** Sleeps the calling thread for ms milliseconds, resuming after signals until the time is over. */
void SleepMilliseconds(uint32_t ms);

} // namespace platform
