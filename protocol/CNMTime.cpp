/*
 * Turns the platform's monotonic nanoseconds into a 32-bit millisecond count, using a scale fixed
 * during static initialisation.
 */
#include "protocol/CNMTime.h"

#include "platform/Clock.h"

namespace CNM
{

namespace
{
// The monotonic clock ticks in nanoseconds: 1 ns per tick.
struct ClockScale
{
    ClockScale()
    {
        const uint64_t numerator = 1, denominator = 1;
        if (numerator % 1000000 == 0)
        {
            hiResCounterNumerator = numerator / 1000000;
            hiResCounterDenominator = denominator;
        }
        else
        {
            hiResCounterNumerator = numerator;
            hiResCounterDenominator = denominator * 1000000;
        }
    }
};
} // namespace

// These start with the same 1 / 1000000 that ClockScale works out, so a static initialiser that
// reads the clock earlier gets the same scale.
uint64_t hiResCounterNumerator = 1;
uint64_t hiResCounterDenominator = 1000000;
static ClockScale s_ClockScale;

uint32_t GetMillisecondCounter() noexcept
{
    const uint64_t ticks = platform::MonotonicNanoseconds();
    // The division drops the remainder: 2999999 ns / 1000000 * 1 gives 2 ms. The cast keeps the
    // low 32 bits, hence the wrap.
    return (uint32_t) (ticks / hiResCounterDenominator * hiResCounterNumerator);
}

void SleepMs(uint32_t ms)
{
    platform::SleepMilliseconds(ms);
}

} // namespace CNM
