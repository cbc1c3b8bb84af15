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

/** Whether more than spanMs passed from sinceMs to nowMs. A nowMs from before sinceMs (a timer that read the
    clock, then waited on a lock while another thread stored sinceMs) counts as no time, not as a wrap. */
inline bool ElapsedMoreThan(uint32_t nowMs, uint32_t sinceMs, uint32_t spanMs) noexcept
{
    return (int32_t) (nowMs - sinceMs) > (int32_t) spanMs;
}

/** Sleeps the calling thread; a cancellation point. */
void SleepMs(uint32_t ms);

} // namespace CNM
