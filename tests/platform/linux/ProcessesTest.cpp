#include "platform/Processes.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <sys/wait.h>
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

namespace
{
/** PATH set for the test's lifetime, restored afterwards. */
struct ScopedPath
{
    explicit ScopedPath(const std::string& value)
    {
        if (const char* old = std::getenv("PATH"))
            m_Old = old;
        setenv("PATH", value.c_str(), 1);
    }
    ~ScopedPath() { setenv("PATH", m_Old.c_str(), 1); }
    std::string m_Old;
};

/** The children of this process that have ended but were never reaped. */
int CountZombieChildren()
{
    int zombies = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc"))
    {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (! std::getline(stat, line))
            continue;
        // pid (comm) state ppid …: the name may hold blanks, so read after its closing parenthesis.
        const auto close = line.rfind(')');
        if (close == std::string::npos)
            continue;
        char state = 0;
        int parent = 0;
        if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parent) == 2 && state == 'Z' && parent == getpid())
            ++zombies;
    }
    return zombies;
}
} // namespace

TEST(ProcessesTest, TheDesktopOpenerGetsThePathAsOneArgumentAndLeavesNoZombie)
{
    testsupport::TempFolder folder("processes");
    const auto bin = folder / "bin";
    std::filesystem::create_directories(bin);
    const auto argsFile = folder / "args";
    // A stand-in for xdg-open that writes each argument on a line of its own.
    const auto opener = folder.WriteFile(
        "bin/xdg-open", "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > '" + argsFile.string() + ".tmp'\n/bin/mv '"
                            + argsFile.string() + ".tmp' '" + argsFile.string() + "'\n");
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);

    struct Case
    {
        const char* name;
        std::string path;
    };
    // Names that a shell would split, expand or run.
    const Case cases[] = {
        { "blanks", (folder / "My Library").string() },
        { "quotes and substitution", (folder / "a\"b$(touch pwned)`id`;c").string() },
    };
    {
        const ScopedPath path("relative:" + bin.string());
        EXPECT_EQ(platform::FindProgramInPath("xdg-open"), (bin / "xdg-open").string());
        EXPECT_EQ(platform::FindProgramInPath("../bin/xdg-open"), "");
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.name);
            std::filesystem::remove(argsFile);
            ASSERT_TRUE(platform::OpenWithDesktop(c.path));
            ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(argsFile); }));
            EXPECT_EQ(testsupport::TempFolder::ReadFile(argsFile), c.path + "\n");
        }
    }
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / "pwned"));
    EXPECT_EQ(CountZombieChildren(), 0);

    // Without an opener nothing starts, and the caller is told.
    const ScopedPath empty((folder / "nothing").string());
    EXPECT_EQ(platform::FindProgramInPath("xdg-open"), "");
    EXPECT_FALSE(platform::OpenWithDesktop(folder.Path().string()));
}

TEST(ProcessesTest, OnlyTheProgramOfThatFileIsFoundAndEnded)
{
    testsupport::TempFolder folder("processes");
    std::filesystem::create_directories(folder / "installed");
    std::filesystem::create_directories(folder / "elsewhere");
    // Two copies of one program under one name: only the one of the given file counts.
    const auto program = folder / "installed" / "Tarvik";
    const auto decoy = folder / "elsewhere" / "Tarvik";
    std::filesystem::copy_file("/bin/sleep", program);
    std::filesystem::copy_file("/bin/sleep", decoy);

    auto start = [](const std::filesystem::path& path) {
        const pid_t pid = fork();
        if (pid == 0)
        {
            execl(path.c_str(), path.c_str(), "30", static_cast<char*>(nullptr));
            _exit(127);
        }
        return pid;
    };
    const pid_t installed = start(program);
    const pid_t other = start(decoy);
    ASSERT_GT(installed, 0);
    ASSERT_GT(other, 0);

    ASSERT_TRUE(WaitFor([&] {
        return platform::FindProcessesOfProgramForCurrentUser(program.string()) == std::vector<int> { installed };
    }));
    EXPECT_TRUE(platform::FindProcessesOfProgramForCurrentUser((folder / "absent").string()).empty());
    EXPECT_TRUE(platform::FindProcessesOfProgramForCurrentUser("Tarvik").empty());

    EXPECT_TRUE(platform::EndProcessesOfProgramForCurrentUser(program.string(), 10000));
    int status = 0;
    ASSERT_EQ(waitpid(installed, &status, 0), installed);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    EXPECT_EQ(waitpid(other, &status, WNOHANG), 0);

    // A program whose file was replaced since it started is still its program.
    std::filesystem::remove(decoy);
    std::filesystem::copy_file("/bin/sleep", decoy);
    EXPECT_EQ(platform::FindProcessesOfProgramForCurrentUser(decoy.string()), std::vector<int> { other });
    EXPECT_TRUE(platform::EndProcessesOfProgramForCurrentUser(decoy.string(), 10000));
    ASSERT_EQ(waitpid(other, &status, 0), other);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_TRUE(platform::EndProcessesOfProgramForCurrentUser(decoy.string(), 0));
}
