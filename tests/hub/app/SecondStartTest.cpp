// Two starts of the hub on one display and user: the second ends at once and the first runs on.
#include "tests/support/TempFolder.h"
#include "tests/support/XvfbSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace
{
namespace fs = std::filesystem;

/** Runs the program with the environment to its end; its exit status, or -1 when it ran past the time-out. */
int RunToEnd(const std::string& display, const std::vector<std::string>& environment, std::chrono::seconds timeout)
{
    // Everything the child needs is made before the fork: it only calls exec.
    std::vector<std::string> entries = environment;
    entries.push_back("DISPLAY=" + display);
    for (char** e = environ; *e != nullptr; ++e)
    {
        const std::string entry(*e);
        const auto name = entry.substr(0, entry.find('=') + 1);
        bool replaced = false;
        for (const auto& own : entries)
            replaced = replaced || own.compare(0, name.size(), name) == 0;
        if (! replaced)
            entries.push_back(entry);
    }
    std::vector<char*> envp;
    for (auto& entry : entries)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    char* const argv[] = { const_cast<char*>(DOVREL_PROGRAM), nullptr };

    const pid_t pid = fork();
    if (pid == 0)
    {
        execve(DOVREL_PROGRAM, argv, envp.data());
        _exit(127);
    }
    if (pid < 0)
        return -1;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline)
    {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}
} // namespace

TEST(HubSecondStart, TwoStartsLeaveOneHub)
{
    testsupport::TempFolder temp { "hub-second-start" };
    const auto home = temp.Path() / "home";
    const auto runtime = temp.Path() / "run";
    fs::create_directories(home / ".config/Korvane/Dovrel");
    fs::create_directories(runtime);
    chmod(runtime.c_str(), 0700);
    std::ofstream(home / ".config/Korvane/Dovrel/_m_.m") << "070";
    const std::vector<std::string> environment = { "HOME=" + home.string(), "XDG_RUNTIME_DIR=" + runtime.string() };

    testsupport::XvfbSession display;
    ASSERT_TRUE(display.IsRunning());
    ASSERT_TRUE(display.Launch(DOVREL_PROGRAM, {}, environment));

    // The first hub holds its lock once it runs; its log says it has started.
    const auto lock = runtime / "dovrel-instance.lock";
    const auto logFolder = home / ".config/Korvane/Dovrel/Log";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((! fs::exists(lock) || ! fs::exists(logFolder)) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(fs::exists(lock));
    ASSERT_TRUE(display.ProgramIsRunning());

    // The second start ends by itself, successfully; the first runs on.
    EXPECT_EQ(RunToEnd(display.Display(), environment, std::chrono::seconds(60)), 0);
    EXPECT_TRUE(display.ProgramIsRunning());

    // The first ends in order when asked.
    EXPECT_EQ(display.StopProgram(std::chrono::seconds(30)), 0);
}
