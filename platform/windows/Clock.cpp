#include "platform/Clock.h"

#include "platform/windows/Cancellation.h"

#include <windows.h>

namespace platform
{

uint64_t MonotonicNanoseconds() noexcept
{
    static const uint64_t frequency = [] {
        LARGE_INTEGER f {};
        QueryPerformanceFrequency(&f);
        return (uint64_t) f.QuadPart;
    }();
    LARGE_INTEGER now {};
    QueryPerformanceCounter(&now);
    const uint64_t counter = (uint64_t) now.QuadPart;
    // Split so that the product cannot overflow for any uptime.
    return counter / frequency * 1000000000ull + counter % frequency * 1000000000ull / frequency;
}

void SleepMilliseconds(uint32_t ms)
{
    // Alertable, so that a cancelled thread ends here; any other queued call just resumes the sleep.
    const ULONGLONG deadline = GetTickCount64() + ms;
    for (;;)
    {
        const ULONGLONG now = GetTickCount64();
        const DWORD left = now >= deadline ? 0 : (DWORD) (deadline - now);
        if (SleepEx(left, TRUE) != WAIT_IO_COMPLETION)
            return;
        ThrowIfThreadCancelled();
    }
}

} // namespace platform
