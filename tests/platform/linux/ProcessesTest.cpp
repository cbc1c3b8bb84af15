#include "platform/Processes.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace
{
template <typename Predicate>
bool WaitFor(Predicate predicate)
{
    // Only a bound that catches a hang.
    for (int i = 0; i < 500; ++i)
    {
        if (predicate())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}
} // namespace

TEST(ProcessesTest, ADetachedProgramRunsOnceAndIsSeenByItsName)
{
    testsupport::TempFolder folder("processes");
    // A name of our own, so that no other test's program is taken for it.
    const std::string name = "hub" + std::to_string(getpid());
    const auto pidFile = folder / "pid";
    const auto program = folder.WriteFile(name, "#!/bin/sh\necho $$ > '" + pidFile.string() + "'\nsleep 30\n");
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);

    EXPECT_FALSE(platform::IsProgramRunningForCurrentUser(name));
    ASSERT_TRUE(platform::StartDetachedProgram(program.string()));
    ASSERT_TRUE(WaitFor([&] { return platform::IsProgramRunningForCurrentUser(name); }));
    ASSERT_TRUE(WaitFor([&] { return ! testsupport::TempFolder::ReadFile(pidFile).empty(); }));

    // The program runs in a session of its own, not as our child: it outlives nothing of ours and needs no reaping.
    const pid_t pid = std::stoi(testsupport::TempFolder::ReadFile(pidFile));
    EXPECT_NE(getsid(pid), getsid(0));
    EXPECT_NE(getppid(), pid);

    kill(pid, SIGTERM);
    EXPECT_TRUE(WaitFor([&] { return ! platform::IsProgramRunningForCurrentUser(name); }));
}

TEST(ProcessesTest, WhatCannotRunIsNotStarted)
{
    testsupport::TempFolder folder("processes");
    const auto text = folder.WriteFile("notes.txt", "not a program\n");
    std::filesystem::permissions(text, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    EXPECT_FALSE(platform::StartDetachedProgram((folder / "absent").string()));
    EXPECT_FALSE(platform::StartDetachedProgram(text.string()));
    EXPECT_FALSE(platform::StartDetachedProgram(folder.Path().string()));
    EXPECT_FALSE(platform::IsProgramRunningForCurrentUser("no-such-program"));
}

TEST(ProcessesTest, AProgramWhoseInterpreterIsMissingReportsFailure)
{
    testsupport::TempFolder folder("processes");
    const auto program = folder.WriteFile("broken", "#!/no/such/interpreter\n");
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    EXPECT_FALSE(platform::StartDetachedProgram(program.string()));
}
