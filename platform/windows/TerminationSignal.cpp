#include "platform/TerminationSignal.h"

#include <atomic>
#include <windows.h>

namespace platform
{
namespace
{
std::atomic<bool> s_TerminationRequested { false };

// Called on a thread of the system's own: Ctrl+C, Ctrl+Break, the console closing, the session ending.
BOOL WINAPI OnConsoleControl(DWORD)
{
    s_TerminationRequested.store(true);
    return TRUE;
}
} // namespace

void InstallTerminationSignalFlag()
{
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

bool TerminationRequested()
{
    return s_TerminationRequested.load();
}

int TerminationSignalDescriptor()
{
    // The console's handler runs on a thread of its own; the flag is polled.
    return -1;
}
} // namespace platform
