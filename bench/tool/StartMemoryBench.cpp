// Cold start and memory of Tarvik against a bare JUCE window program started the same way, each on an X server
// of its own (Xvfb). "x_start" is Tarvik's time from launch to its first window over the bare program's;
// "x_bare_window" is Tarvik's resident set over the bare program's once the window shows and the program has
// settled; "*_mb" are the resident sets and "*_peak_mb" the peaks.
#include "tests/support/XvfbSession.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace
{
struct Start
{
    double seconds = 0;
    long kb = 0, peakKb = 0;
};

/** The resident set and its peak in kB of the running process started from the program file, or 0. */
void ResidentKB(const std::string& program, long& kb, long& peakKb)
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
                kb = std::stol(line.substr(6));
            else if (line.rfind("VmHWM:", 0) == 0)
                peakKb = std::stol(line.substr(6));
        return;
    }
}

/** The program's time to its first window, and its resident set once it has settled; zeros when it did not
    start. */
Start Started(const std::string& program, const std::string& title)
{
    testsupport::XvfbSession display;
    const auto home = std::filesystem::temp_directory_path() / ("start-memory-" + title);
    std::filesystem::create_directories(home);
    Start start;
    const auto launched = std::chrono::steady_clock::now();
    if (display.IsRunning() && display.Launch(program, {}, { "HOME=" + home.string() })
        && ! display.WaitForWindow(title, std::chrono::seconds(60)).empty())
    {
        start.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - launched).count();
        std::this_thread::sleep_for(std::chrono::seconds(3));
        ResidentKB(program, start.kb, start.peakKb);
    }
    display.StopProgram(std::chrono::seconds(20));
    std::filesystem::remove_all(home);
    return start;
}
} // namespace

static void BM_StartMemory(benchmark::State& state)
{
    Start tarvik, bare;
    for (auto _ : state)
    {
        // The tool's title names its document first; a first start opens a new one.
        tarvik = Started(TARVIK_PROGRAM, "New System");
        bare = Started(BARE_WINDOW_PROGRAM, "BareWindow");
    }
    if (tarvik.kb == 0 || bare.kb == 0)
    {
        state.SkipWithError("a program did not start (is Xvfb installed?)");
        return;
    }
    state.counters["tarvik_start_s"] = tarvik.seconds;
    state.counters["bare_start_s"] = bare.seconds;
    state.counters["x_start"] = tarvik.seconds / bare.seconds;
    state.counters["tarvik_mb"] = tarvik.kb / 1024.0;
    state.counters["bare_mb"] = bare.kb / 1024.0;
    state.counters["tarvik_peak_mb"] = tarvik.peakKb / 1024.0;
    state.counters["bare_peak_mb"] = bare.peakKb / 1024.0;
    state.counters["x_bare_window"] = (double) tarvik.kb / (double) bare.kb;
}
BENCHMARK(BM_StartMemory)->Unit(benchmark::kSecond)->Iterations(1);
