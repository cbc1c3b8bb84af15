#include "protocol/CNMTime.h"

#include <ctime>
#include <cerrno>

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
}

uint64_t hiResCounterNumerator = 1;
uint64_t hiResCounterDenominator = 1000000;
static ClockScale s_ClockScale;

uint32_t GetMillisecondCounter() noexcept
{
    timespec ts {};
    clock_gettime (CLOCK_MONOTONIC, &ts);
    const uint64_t ticks = (uint64_t) ts.tv_sec * 1000000000ull + (uint64_t) ts.tv_nsec;
    return (uint32_t) (ticks / hiResCounterDenominator * hiResCounterNumerator);
}

void SleepMs (uint32_t ms)
{
    timespec request { (time_t) (ms / 1000), (long) (ms % 1000) * 1000000L };
    timespec remaining {};
    while (nanosleep (&request, &remaining) != 0 && errno == EINTR)
        request = remaining;
}

} // namespace CNM
