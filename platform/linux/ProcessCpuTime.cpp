/*
 * Adds up the user and kernel CPU time that all threads of the process have used, in microseconds.
 */
#include "platform/ProcessCpuTime.h"

#include <sys/resource.h>

namespace platform
{
std::int64_t ProcessCpuMicroseconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const auto micros = [](const timeval& t) { return std::int64_t(t.tv_sec) * 1000000 + t.tv_usec; };
    return micros(usage.ru_utime) + micros(usage.ru_stime);
}
} // namespace platform
