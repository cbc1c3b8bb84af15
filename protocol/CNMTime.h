#pragma once

#include <cstdint>

namespace CNM
{

/** The scale from the host's high-resolution ticks to milliseconds, set once at start-up. */
extern uint64_t hiResCounterNumerator;
extern uint64_t hiResCounterDenominator;

/** The engine millisecond clock: monotonic, 32 bits, wraps after about 49.7 days.
    Compare two of its values only through their unsigned difference. */
uint32_t GetMillisecondCounter() noexcept;

/** Sleeps the calling thread; a cancellation point. */
void SleepMs(uint32_t ms);

} // namespace CNM
