// The device simulator's own cost: 500 simulated devices idle in five test hosts (devsim --count 100 each, as
// one address serves at most 100), nothing else on the network. Counters:
//   "cores"    the simulators' CPU time (user + system, from /proc) over a 10 s window, as a share of one core;
//   "threads"  the simulators' threads together;
//   "stop_s"   the longest time from SIGTERM to a simulator's exit.
// Each is printed against its goal: 500 devices at most 0.5 core, every simulator gone within 1 s of SIGTERM.

#include "bench/support/ProcessCpu.h"
#include "protocol/CNMTime.h"
#include "tests/protocol/DevSimProcess.h"
#include "tests/support/NetNamespace.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <csignal>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
using testsupport::TestNetwork;

constexpr int DevicesPerHost = 100;
constexpr int Hosts = 5;
constexpr int WindowMs = 10000;
constexpr double GoalCores = 0.5;
constexpr double GoalStopS = 1.0;

int ThreadCount(pid_t pid)
{
    int count = 0;
    if (DIR* tasks = opendir(("/proc/" + std::to_string(pid) + "/task").c_str()))
    {
        while (dirent* entry = readdir(tasks))
            count += entry->d_name[0] != '.' ? 1 : 0;
        closedir(tasks);
    }
    return count;
}

void BM_DevSimIdle(benchmark::State& state)
{
    std::string reason;
    if (! TestNetwork::CanCreate(reason))
    {
        state.SkipWithError(reason.c_str());
        return;
    }
    for (auto _ : state)
    {
        TestNetwork net(Hosts);
        if (! net.IsReady())
        {
            state.SkipWithError(net.GetError().c_str());
            return;
        }
        std::vector<std::unique_ptr<nettest::DevSimProcess>> simulators;
        for (int host = 0; host < Hosts; ++host)
            simulators.push_back(std::make_unique<nettest::DevSimProcess>(
                net, host,
                std::vector<std::string> { "--name", "Idle" + std::to_string(host), "--model", "78", "--system", "Show",
                                           "--count", std::to_string(DevicesPerHost) }));
        for (auto& s : simulators)
            if (! s->WaitForLine("READY", 300000))
            {
                state.SkipWithError("devsim did not start");
                return;
            }
        // Past the start: every device announced itself a few times.
        CNM::SleepMs(3000);

        auto cpuMs = [&simulators] {
            double sum = 0;
            for (auto& s : simulators)
                sum += benchsupport::OtherProcessCpuMs(s->Pid());
            return sum;
        };
        const auto wall0 = std::chrono::steady_clock::now();
        const double cpu0 = cpuMs();
        CNM::SleepMs(WindowMs);
        const double cpu1 = cpuMs();
        const double wallMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall0).count();
        const double cores = (cpu1 - cpu0) / wallMs;
        int threads = 0;
        for (auto& s : simulators)
            threads += ThreadCount(s->Pid());

        // All at once, as a test run's end stops them; each is timed from its own signal.
        double longestStopS = 0;
        bool allExited = true;
        std::vector<std::chrono::steady_clock::time_point> signalled;
        for (auto& s : simulators)
        {
            signalled.push_back(std::chrono::steady_clock::now());
            kill(s->Pid(), SIGTERM);
        }
        for (size_t i = 0; i < simulators.size(); ++i)
        {
            allExited = simulators[i]->Stop(SIGTERM, 60000) == 0 && allExited;
            const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - signalled[i]).count();
            longestStopS = std::max(longestStopS, s);
        }

        state.counters["cores"] = cores;
        state.counters["threads"] = threads;
        state.counters["stop_s"] = longestStopS;
        std::printf("devsim, %d devices in %d processes: %.3f core (goal <= %.1f), %d threads, SIGTERM to exit "
                    "%.2f s (goal <= %.1f)%s\n",
                    DevicesPerHost * Hosts, Hosts, cores, GoalCores, threads, longestStopS, GoalStopS,
                    allExited ? "" : ", a simulator did not exit with 0");
    }
}
BENCHMARK(BM_DevSimIdle)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
} // namespace
