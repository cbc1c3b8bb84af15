/*
 * Holds a cancel mark for each thread, which the next check turns into ThreadCancelled.
 */
#include "platform/windows/Cancellation.h"

namespace platform
{
namespace
{
thread_local bool t_Cancelled = false;
}

void __stdcall MarkThreadCancelled(unsigned long long)
{
    t_Cancelled = true;
}

void ThrowIfThreadCancelled()
{
    if (t_Cancelled)
    {
        // Cleared first, so checks during unwinding do not throw again.
        t_Cancelled = false;
        throw ThreadCancelled {};
    }
}
} // namespace platform
