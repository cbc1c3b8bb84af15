// The network model with many online devices: test hosts of up to 100 simulated devices each (one devsim
// --count process per host, as one address serves at most 100), the measuring host runs the network model,
// which lists each device, fetches its values and polls it. Counters, for N = 100 and 500:
//   "listed_s"     from the model's start until every device is in its list;
//   "fetched_s"    from the model's start until every device's values are fetched;
//   "model_cpu"    the model's process while idle once everything is fetched, as a share of one core;
//   "devsim_cpu"   the simulators' processes together over the same window;
//   "heap_mb", "rss_mb"     heap in use and resident memory once everything is fetched;
//   "growth_kBps"  how fast the heap in use grows after a warm-up (a least-squares slope over the samples).
// By default memory is followed for 2 minutes (1 of warm-up). TARVIK_BENCH_MEMORY_MINUTES=30 follows it for
// that long instead, with 5 minutes of warm-up, and prints a sample a minute on standard error: memory must be
// flat after the first 5 minutes.

#include "bench/support/ProcessCpu.h"
#include "bench/network/ModelBenchSupport.h"
#include "foundation/MessageQueue.h"
#include "foundation/NSLogger.h"
#include "foundation/SharedTimerManager.h"
#include "foundation/TarvikSettings.h"
#include "network/CNMWrapperMessages.h"
#include "network/NetworkModel.h"
#include "tests/protocol/DevSimProcess.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/NetNamespace.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WorkingModeMarker.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fstream>
#include <malloc.h>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
using testsupport::TestNetwork;

constexpr int DevicesPerHost = 100;
constexpr int IdleWindowMs = 10000;
constexpr int SampleEveryMs = 10000;

/** The pid of the devsim process whose arguments hold the given device name; -1 when there is none. */
pid_t findDevSim(const std::string& name)
{
    pid_t found = -1;
    if (DIR* proc = opendir("/proc"))
    {
        while (dirent* entry = readdir(proc))
        {
            const pid_t pid = (pid_t) std::atoi(entry->d_name);
            if (pid <= 0)
                continue;
            std::ifstream in(std::string("/proc/") + entry->d_name + "/cmdline");
            std::string command((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            std::vector<std::string> words;
            for (size_t start = 0; start < command.size();)
            {
                const auto end = command.find('\0', start);
                words.push_back(command.substr(start, end - start));
                start = end == std::string::npos ? command.size() : end + 1;
            }
            // "ip netns exec" becomes devsim by exec, so the devsim's own command line is the one to find.
            if (! words.empty() && words[0].find("devsim") != std::string::npos)
                for (size_t i = 0; i + 1 < words.size(); ++i)
                    if (words[i] == "--name" && words[i + 1] == name)
                        found = pid;
        }
        closedir(proc);
    }
    return found;
}

double heapInUseMB()
{
    return (double) mallinfo2().uordblks / (1024.0 * 1024.0);
}

/** Least-squares slope of y over x. */
double slope(const std::vector<double>& x, const std::vector<double>& y)
{
    const double n = (double) x.size();
    if (n < 2)
        return 0;
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (size_t i = 0; i < x.size(); ++i)
    {
        sx += x[i];
        sy += y[i];
        sxx += x[i] * x[i];
        sxy += x[i] * y[i];
    }
    const double d = n * sxx - sx * sx;
    return d == 0 ? 0 : (n * sxy - sx * sy) / d;
}

void BM_ManyDevices(benchmark::State& state)
{
    const int count = (int) state.range(0);
    const char* minutesText = std::getenv("TARVIK_BENCH_MEMORY_MINUTES");
    const int memoryMinutes = minutesText != nullptr ? std::max(1, std::atoi(minutesText)) : 2;
    const int warmUpMinutes = minutesText != nullptr ? std::min(5, memoryMinutes / 2) : 1;

    std::string reason;
    if (! TestNetwork::CanCreate(reason))
    {
        state.SkipWithError(reason.c_str());
        return;
    }
    // One address serves at most 100 simulated devices (each takes a TCP port pair of its own).
    const int hosts = (count + DevicesPerHost - 1) / DevicesPerHost;
    TestNetwork net(1 + hosts);
    if (! net.IsReady())
    {
        state.SkipWithError(net.GetError().c_str());
        return;
    }
    TestNetwork::ScopedEnter enter(net, 0);
    std::vector<std::unique_ptr<nettest::DevSimProcess>> simulators;
    std::vector<std::string> names;
    for (int host = 1; host <= hosts; ++host)
    {
        names.push_back("Many" + std::to_string(getpid()) + "h" + std::to_string(host));
        const int here = std::min(DevicesPerHost, count - (host - 1) * DevicesPerHost);
        simulators.push_back(std::make_unique<nettest::DevSimProcess>(
            net, host,
            std::vector<std::string> { "--name", names.back(), "--model", "78", "--system", "Show", "--count",
                                       std::to_string(here) }));
    }
    for (auto& s : simulators)
        if (! s->WaitForLine("READY", 300000))
        {
            state.SkipWithError("devsim did not start");
            return;
        }
    std::vector<pid_t> devsimPids;
    for (auto& n : names)
        devsimPids.push_back(findDevSim(n));
    auto devsimCpuMs = [&devsimPids] {
        double sum = 0;
        for (auto pid : devsimPids)
        {
            const double ms = benchsupport::OtherProcessCpuMs(pid);
            if (ms < 0)
                return -1.0;
            sum += ms;
        }
        return sum;
    };

    testsupport::TempFolder folder("many-devices-bench");
    const juce::File root(folder.Path().string());
    testsupport::MessageLoop loop;
    SharedTimerManager timers;
    MessageQueue bus;
    NSLogger logger(root, "ManyDevicesBench", "2.05.0030");
    TarvikSettings settings;
    auto options = TarvikSettings::GetDefaultOptions();
    options.folderName = root.getChildFile("settings").getFullPathName();
    settings.setStorageParameters(options);
    TarvikSettings::SetLibraryDirectory(root.getChildFile("library").getFullPathName());
    auto monitor = MakeWorkingModeMonitor(root.getChildFile("marker"), WM_Production);

    for (auto _ : state)
    {
        benchsupport::NoShell shell;
        NetworkModel model(&shell);
        benchsupport::DeviceTracker tracker(model);
        const double start = juce::Time::getMillisecondCounterHiRes();
        model._Connect(false);
        if (! loop.RunUntil([&] { return model.GetDevices().GetDevices().size() >= count; }, 300000))
        {
            state.SkipWithError("the model did not list every device");
            return;
        }
        const double listed = juce::Time::getMillisecondCounterHiRes();
        if (! loop.RunUntil([&] { return benchsupport::AllValuesFetched(model, count); }, 600000))
        {
            state.SkipWithError("the model did not fetch every device's values");
            return;
        }
        const double fetched = juce::Time::getMillisecondCounterHiRes();

        loop.RunFor(2000);
        const double cpu = benchsupport::ProcessCpuMs(), devsimCpu = devsimCpuMs();
        const double wall = juce::Time::getMillisecondCounterHiRes();
        loop.RunFor(IdleWindowMs);
        const double window = juce::Time::getMillisecondCounterHiRes() - wall;
        const double modelShare = (benchsupport::ProcessCpuMs() - cpu) / window;
        const double devsimShare = devsimCpu >= 0 ? (devsimCpuMs() - devsimCpu) / window : -1;
        const double heapAtFetch = heapInUseMB(), rssAtFetch = benchsupport::StatusMB("VmRSS");

        // Memory from the model's start, sampled; the slope counts only the samples after the warm-up.
        std::vector<double> seconds, heap;
        const double endMs = start + memoryMinutes * 60000.0;
        int lastPrintedMinute = -1;
        for (double now = juce::Time::getMillisecondCounterHiRes(); now < endMs;
             now = juce::Time::getMillisecondCounterHiRes())
        {
            loop.RunFor((int) std::min<double>(SampleEveryMs, endMs - now));
            const double t = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
            const double h = heapInUseMB();
            if (t >= warmUpMinutes * 60.0)
            {
                seconds.push_back(t);
                heap.push_back(h);
            }
            if (minutesText != nullptr && (int) (t / 60) != lastPrintedMinute)
            {
                lastPrintedMinute = (int) (t / 60);
                std::fprintf(stderr, "%d devices, %6.0f s: heap %.2f MB, rss %.2f MB, devices %d\n", count, t, h,
                             benchsupport::StatusMB("VmRSS"), (int) model.GetDevices().GetDevices().size());
            }
        }

        state.counters["listed_s"] = (listed - start) / 1000.0;
        state.counters["fetched_s"] = (fetched - start) / 1000.0;
        state.counters["model_cpu"] = modelShare;
        state.counters["devsim_cpu"] = devsimShare;
        state.counters["heap_mb"] = heapAtFetch;
        state.counters["rss_mb"] = rssAtFetch;
        state.counters["growth_kBps"] = slope(seconds, heap) * 1024.0;
        state.counters["end_heap_mb"] = heap.empty() ? 0 : heap.back();
    }
}
BENCHMARK(BM_ManyDevices)->Arg(100)->Arg(500)->Iterations(1)->Unit(benchmark::kSecond);
} // namespace
