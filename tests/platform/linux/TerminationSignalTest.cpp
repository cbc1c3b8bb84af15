// A termination signal raises the flag and wakes a loop asleep in poll() on the descriptor, from whichever thread
// the system delivers it to; the descriptor does not leak into programs the process starts.
#include "platform/TerminationSignal.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace
{
bool Readable(int descriptor, int timeoutMs)
{
    pollfd entry { descriptor, POLLIN, 0 };
    int ready = 0;
    // A signal handled on this thread interrupts the wait, as it does a loop's: the loop looks again.
    while ((ready = poll(&entry, 1, timeoutMs)) < 0 && errno == EINTR)
        ;
    return ready == 1 && (entry.revents & POLLIN) != 0;
}
} // namespace

TEST(TerminationSignal, ASignalRaisesTheFlagAndWakesAPollOnTheDescriptor)
{
    EXPECT_EQ(platform::TerminationSignalDescriptor(), -1) << "a descriptor before the flag is installed";
    platform::InstallTerminationSignalFlag();
    const int descriptor = platform::TerminationSignalDescriptor();
    ASSERT_GE(descriptor, 0);
    EXPECT_NE(fcntl(descriptor, F_GETFD) & FD_CLOEXEC, 0) << "started programs would inherit it";
    EXPECT_FALSE(platform::TerminationRequested());
    EXPECT_FALSE(Readable(descriptor, 0)) << "readable with no signal";

    // Sent to the process while this thread sleeps in poll(), as a service manager's SIGTERM comes.
    std::thread sender([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        kill(getpid(), SIGTERM);
    });
    // Generous: only tells "never" from a slow machine.
    const bool woke = Readable(descriptor, 60000);
    sender.join();
    EXPECT_TRUE(woke);
    EXPECT_TRUE(platform::TerminationRequested());
    // It stays readable: a loop that looks again later still hears it.
    EXPECT_TRUE(Readable(descriptor, 0));
}
