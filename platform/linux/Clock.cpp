/*
 * Reads the monotonic clock as nanoseconds and sleeps in milliseconds.
 */
#include "platform/Clock.h"

#include <cerrno>
#include <ctime>

namespace platform
{

uint64_t MonotonicNanoseconds() noexcept
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (uint64_t) ts.tv_sec * 1000000000ull + (uint64_t) ts.tv_nsec;
}

void SleepMilliseconds(uint32_t ms)
{
    timespec request { (time_t) (ms / 1000), (long) (ms % 1000) * 1000000L };
    timespec remaining {};
    // A signal ends nanosleep early; going on with the remaining time keeps the full length.
    while (nanosleep(&request, &remaining) != 0 && errno == EINTR)
        request = remaining;
}

} // namespace platform
