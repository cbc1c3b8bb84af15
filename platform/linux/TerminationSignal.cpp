#include "platform/TerminationSignal.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace platform
{
namespace
{
std::atomic<bool> s_TerminationRequested { false };
// A self-pipe: the handler may only make async-signal-safe calls, and write() is one.
int s_Pipe[2] = { -1, -1 };

extern "C" void OnTerminationSignal(int)
{
    const int savedErrno = errno;
    s_TerminationRequested.store(true);
    if (s_Pipe[1] >= 0)
    {
        const char byte = 1;
        // A full pipe is readable already.
        [[maybe_unused]] const auto written = write(s_Pipe[1], &byte, 1);
    }
    errno = savedErrno;
}
} // namespace

void InstallTerminationSignalFlag()
{
    if (s_Pipe[0] < 0 && pipe2(s_Pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        s_Pipe[0] = s_Pipe[1] = -1;

    struct sigaction action = {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

bool TerminationRequested()
{
    return s_TerminationRequested.load();
}

int TerminationSignalDescriptor()
{
    return s_Pipe[0];
}
} // namespace platform
