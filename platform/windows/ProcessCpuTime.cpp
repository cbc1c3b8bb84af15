/*
 * Adds up the kernel and user time of this process, or gives 0 when the query fails.
 */
#include "platform/ProcessCpuTime.h"

#include <windows.h>

namespace platform
{
std::int64_t ProcessCpuMicroseconds()
{
    FILETIME created, ended, kernel, user;
    if (! GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user))
        return 0;
    // FILETIME counts 100-nanosecond units: 25 become 2 microseconds.
    const auto ticks = [](const FILETIME& t) { return (std::int64_t(t.dwHighDateTime) << 32 | t.dwLowDateTime) / 10; };
    return ticks(kernel) + ticks(user);
}
} // namespace platform
