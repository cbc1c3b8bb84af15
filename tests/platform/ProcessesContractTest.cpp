// The processes contract, the same cases against each system's half: a program started detached with its
// arguments as given, found by its name or by its file among this user's processes, and ended.
#include "platform/Processes.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace
{
namespace fs = std::filesystem;

template <typename Predicate>
bool WaitFor(Predicate predicate)
{
    // Only a bound that catches a hang.
    for (int i = 0; i < 1000; ++i)
    {
        if (predicate())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

/** The probe program beside the test (CTest starts the test in its build folder). */
fs::path Probe()
{
    return fs::current_path() / PROCESS_PROBE_FILE;
}

/** A copy of the probe under a name of this run's own (short: some systems keep 15 characters of it). */
fs::path CopyProbe(const fs::path& folder, const std::string& stem)
{
    fs::create_directories(folder);
    const auto copy = folder / (stem + Probe().extension().string());
    fs::copy_file(Probe(), copy, fs::copy_options::overwrite_existing);
    fs::permissions(copy, fs::perms::owner_all);
    return copy;
}

std::string UniqueStem(const char* prefix)
{
    const auto tick = std::chrono::steady_clock::now().time_since_epoch().count();
    return prefix + std::to_string((unsigned long long) tick % 100000000ull);
}
} // namespace

TEST(ProcessesContract, ADetachedProgramGetsItsArgumentsAsGivenAndIsFoundAndEnded)
{
    testsupport::TempFolder folder("processes");
    const auto program = CopyProbe(folder / "installed", UniqueStem("pp"));
    const auto decoy = CopyProbe(folder / "elsewhere", program.stem().string());
    const std::string name = program.filename().string();
    EXPECT_FALSE(platform::IsProgramRunningForCurrentUser(name));

    // Arguments that a shell or a careless command line would split, expand, run or unquote.
    const std::vector<std::string> arguments = {
        "plain",  "two words", "", "a\"b", "ends with a backslash\\", "back\\\\\"slashes", "$(touch pwned);`id`|&",
        "%PATH%", "tab\there",
    };
    const auto argsFile = folder / "args";
    std::vector<std::string> all { argsFile.string() };
    all.insert(all.end(), arguments.begin(), arguments.end());
    ASSERT_TRUE(platform::StartDetachedProgram(program.string(), all));
    ASSERT_TRUE(WaitFor([&] { return fs::exists(argsFile); }));
    std::string expected;
    for (const auto& argument : arguments)
        expected += argument + "\n";
    EXPECT_EQ(testsupport::TempFolder::ReadFile(argsFile), expected);
    EXPECT_FALSE(fs::exists(fs::current_path() / "pwned"));

    ASSERT_TRUE(WaitFor([&] { return platform::IsProgramRunningForCurrentUser(name); }));
    const auto ids = platform::FindProcessesOfProgramForCurrentUser(program.string());
    ASSERT_EQ(ids.size(), 1u);
    // Only the program of that file: a copy of the same name elsewhere, or the bare name, is not it.
    EXPECT_TRUE(platform::FindProcessesOfProgramForCurrentUser(decoy.string()).empty());
    EXPECT_TRUE(platform::FindProcessesOfProgramForCurrentUser(name).empty());
    EXPECT_TRUE(platform::FindProcessesOfProgramForCurrentUser((folder / "absent").string()).empty());

    EXPECT_TRUE(platform::EndProcessesOfProgramForCurrentUser(program.string(), 500));
    EXPECT_TRUE(platform::FindProcessesOfProgramForCurrentUser(program.string()).empty());
    EXPECT_TRUE(WaitFor([&] { return ! platform::IsProgramRunningForCurrentUser(name); }));
    // Nothing left is no failure.
    EXPECT_TRUE(platform::EndProcessesOfProgramForCurrentUser(program.string(), 0));
}

TEST(ProcessesContract, WhatCannotRunIsNotStartedAndNotFound)
{
    testsupport::TempFolder folder("processes");
    const auto text = folder.WriteFile("notes.txt", "not a program\n");
    fs::permissions(text, fs::perms::owner_read | fs::perms::owner_write);

    for (const auto& path : { (folder / "absent").string(), text.string(), folder.Path().string(), std::string() })
    {
        SCOPED_TRACE(path);
        EXPECT_FALSE(platform::StartDetachedProgram(path));
        EXPECT_FALSE(platform::StartDetachedProgram(path, { "argument" }));
    }
    EXPECT_FALSE(platform::IsProgramRunningForCurrentUser("no-such-program"));
    EXPECT_FALSE(platform::IsProgramRunningForCurrentUser(""));
}
