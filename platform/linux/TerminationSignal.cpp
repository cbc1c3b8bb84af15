#include "platform/TerminationSignal.h"

#include <atomic>
#include <csignal>

namespace platform
{
namespace
{
std::atomic<bool> s_TerminationRequested { false };

extern "C" void OnTerminationSignal(int)
{
    s_TerminationRequested.store(true);
}
} // namespace

void InstallTerminationSignalFlag()
{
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
} // namespace platform
