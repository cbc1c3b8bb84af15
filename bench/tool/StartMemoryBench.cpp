// Resident memory of Tarvik once its window shows, against a bare JUCE window program started the same way,
// each on an X server of its own (Xvfb). The counter "x_bare_window" is Tarvik's resident set over the bare
// program's; "tarvik_mb" and "bare_mb" are the two sizes.
#include "tests/support/XvfbSession.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace
{
/** The resident set in kB of the running process started from the program file, or 0. */
long ResidentKB(const std::string& program)
{
    const auto target = std::filesystem::canonical(program);
    for (const auto& entry : std::filesystem::directory_iterator("/proc"))
    {
        std::error_code error;
        if (std::filesystem::read_symlink(entry.path() / "exe", error) != target || error)
            continue;
        std::ifstream status(entry.path() / "status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmRSS:", 0) == 0)
                return std::stol(line.substr(6));
    }
    return 0;
}

/** The program's resident set once its window shows and it has settled, or 0. */
long StartedResidentKB(const std::string& program, const std::string& title)
{
    testsupport::XvfbSession display;
    const auto home = std::filesystem::temp_directory_path() / ("start-memory-" + title);
    std::filesystem::create_directories(home);
    long kb = 0;
    if (display.IsRunning() && display.Launch(program, {}, { "HOME=" + home.string() })
        && ! display.WaitForWindow(title, std::chrono::seconds(60)).empty())
    {
        std::this_thread::sleep_for(std::chrono::seconds(3));
        kb = ResidentKB(program);
    }
    display.StopProgram(std::chrono::seconds(20));
    std::filesystem::remove_all(home);
    return kb;
}
} // namespace

static void BM_StartMemory(benchmark::State& state)
{
    long tarvik = 0, bare = 0;
    for (auto _ : state)
    {
        // The tool's title names its document first; a first start opens a new one.
        tarvik = StartedResidentKB(TARVIK_PROGRAM, "New System");
        bare = StartedResidentKB(BARE_WINDOW_PROGRAM, "BareWindow");
    }
    if (tarvik == 0 || bare == 0)
    {
        state.SkipWithError("a program did not start (is Xvfb installed?)");
        return;
    }
    state.counters["tarvik_mb"] = tarvik / 1024.0;
    state.counters["bare_mb"] = bare / 1024.0;
    state.counters["x_bare_window"] = (double) tarvik / (double) bare;
}
BENCHMARK(BM_StartMemory)->Unit(benchmark::kSecond)->Iterations(1);
