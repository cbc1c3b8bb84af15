/*
 * Checks that a lock file admits one holder at a time, using forked children as the rival
 * processes. A child tries the lock and reports through its exit status, which the parent collects
 * before going on. Paths lie in a temporary folder of each test, so an installed program's lock is
 * not touched.
 */
#include "platform/InstanceLock.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
/** Whether another process could take the lock now (a lock is per open file, so a child tries it). */
bool AnotherProcessCanTake(const std::string& path)
{
    const pid_t child = fork();
    if (child == 0)
    {
        platform::InstanceLock lock;
        // _exit skips the destructors and exit handlers copied from the parent. The end of the
        // process also drops the lock, so a trial leaves the place free.
        _exit(lock.TryAcquire(path) ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
} // namespace

TEST(InstanceLockTest, OneHolderPerPlaceUntilReleasedOrGone)
{
    testsupport::TempFolder folder("instance-lock");
    const std::string first = (folder / "user-a.lock").string();
    const std::string second = (folder / "user-b.lock").string();

    platform::InstanceLock lock;
    ASSERT_TRUE(lock.TryAcquire(first));
    EXPECT_TRUE(lock.TryAcquire(first)) << "a held lock is kept";
    EXPECT_FALSE(AnotherProcessCanTake(first));
    EXPECT_TRUE(AnotherProcessCanTake(second)) << "another place (another user's folder) has its own instance";

    struct stat info
    {
    };
    ASSERT_EQ(stat(first.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 077, 0u) << "the lock file is the user's alone";

    lock.Release();
    EXPECT_TRUE(AnotherProcessCanTake(first));

    // A holder that ends without releasing (a crash) does not block the next start.
    const pid_t holder = fork();
    if (holder == 0)
    {
        platform::InstanceLock held;
        held.TryAcquire(first);
        _exit(0);
    }
    waitpid(holder, nullptr, 0);
    EXPECT_TRUE(lock.TryAcquire(first));
}

TEST(InstanceLockTest, ALinkOrAMissingFolderIsNoLock)
{
    testsupport::TempFolder folder("instance-lock");
    const auto target = folder / "elsewhere";
    // The link points at a file that does not exist. An open that followed it would create the
    // target, which the exists check below would notice.
    std::filesystem::create_symlink(target, folder / "link.lock");
    platform::InstanceLock lock;
    EXPECT_FALSE(lock.TryAcquire((folder / "link.lock").string()));
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_FALSE(lock.TryAcquire((folder / "missing" / "a.lock").string()));
    EXPECT_FALSE(lock.TryAcquire(""));
    EXPECT_FALSE(lock.IsHeld());
}
