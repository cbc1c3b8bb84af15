// The network model under a flood: a sender in one test host announces 5,000 instances of its own making,
// each with its own id and configuration, once a second, spread over the second; a simulated real device in
// another host appears a few seconds into the flood. Counters: "cpu" (share of one core used by the model's
// process during the flood), "peak_mb" and "start_mb"/"after_mb" (resident memory at its peak, before the flood
// and once the flood and the real device have left and the engine has forgotten their senders), "after_pct"
// (after over start, in %), "after_real_mb" (once the flood has left, the real device still there),
// "start_anon_mb"/"after_anon_mb" (the anonymous part of start and after: without the program's mapped code and
// libraries), "start_heap_kb"/"after_heap_kb" (heap blocks in use, in every arena, at the same two moments),
// "stall_ms" (the longest gap between two 10 ms timer callbacks of the message thread), "real_cached_s" (from the
// real device's start until its configuration is in the remote cache), "held" (most devices the model held),
// "hosts_apart" (1 when the sender and the real device ran on a CPU of their own, as other hosts do: run the
// bench on three CPUs or more for that), "after_back" (1 when "after" is within 5 % of "start": the model has
// handed the flood's memory back by itself, the bench trims only before "start"), "after_trim_mb" (resident once
// the bench trims after all: what the allocator still kept), "releases" (how often the model handed memory back).
// Goals: stall below 100 ms, the real device within 5 s, memory back within 5 % of its start.

#include "bench/network/ModelBenchSupport.h"
#include "foundation/MessageQueue.h"
#include "foundation/NSLogger.h"
#include "foundation/SharedTimerManager.h"
#include "foundation/TarvikSettings.h"
#include "foundation/ThrottledNotificationManager.h"
#include "network/NetworkModel.h"
#include "protocol/CNMFraming.h"
#include "protocol/CNMMsgDiscovery.h"
#include "tests/protocol/DevSimProcess.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/NetNamespace.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WorkingModeMarker.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <csignal>
#include <filesystem>
#include <ctime>
#include <optional>
#include <fstream>
#include <malloc.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
using testsupport::TestNetwork;

constexpr int FloodCount = 5000;
constexpr int FloodSeconds = 20;
constexpr size_t PacingStep = 50; // records sent back to back: 10 ms apart at 5,000 a second
constexpr int RealDeviceAfterMs = 5000;
constexpr juce::uint32 RealHash = 0x5EED0001;
constexpr double kSenderMemoryMs = 70000; // the engine's minute, and its cleanup pass
// The model hands freed memory back now and again after a flood: once more after the engine's memory lapsed.
constexpr double kModelReleaseMs = 2.0 * NetworkModelFloodWatch::ReleaseIntervalMs;
constexpr double kAfterGoalPct = 105.0;

/** The longest gap between two callbacks of a 10 ms timer on the message thread. */
class StallMeter : public juce::Timer
{
public:
    StallMeter() { startTimer(10); }
    ~StallMeter() override { stopTimer(); }
    void timerCallback() override
    {
        const auto now = juce::Time::getMillisecondCounterHiRes();
        if (m_Last > 0)
            longestMs = juce::jmax(longestMs, now - m_Last - 10.0);
        m_Last = now;
    }
    double longestMs = 0;

private:
    double m_Last = 0;
};

/** The heap blocks the program holds, in every arena, as malloc counts them: what resident memory holds besides
    the allocator's own free pages and caches. */
double HeapInUseKB()
{
    const auto info = mallinfo2();
    return (double) (info.uordblks + info.hblkhd) / 1024.0;
}

/** The discovery records of the flood, coded once; the sender only stamps their sequence numbers. */
std::vector<std::vector<uint8_t>> CodeFlood(const std::string& address)
{
    std::vector<std::vector<uint8_t>> records;
    for (int i = 0; i < FloodCount; ++i)
    {
        CNM::MsgDiscovery record;
        record.m_Identity.InstanceID = CNM::InstanceID::CreateRandom();
        record.m_Identity.InstanceName = ("Flood-" + std::to_string(i)).c_str();
        record.m_Identity.ManufacturerCode = 2;
        record.m_Identity.ModelCode = 77;
        record.m_Identity.ManufacturerName = "Korvane";
        record.m_Identity.ModelName = "Flood";
        record.m_Identity.SystemName = "Flood";
        record.m_Identity.SystemSubID = 0x100000u + (uint32_t) i;
        record.m_Address = CNM::IPAddress(address.c_str());
        record.m_TcpPort = 10210;
        CNM::Framing::CodeRecord(record, 1, record.m_Identity.InstanceID);
        const auto* data = record.GetCodedBlock().getData();
        records.emplace_back(data, data + record.GetCodedSize());
    }
    return records;
}

/** The sender, in a child process of its own so that its work is not counted as the model's: only system
    calls after the fork. Ends when its parent kills it. */
[[noreturn]] void RunFlood(std::vector<std::vector<uint8_t>>& records, const std::string& address)
{
    const int handle = socket(AF_INET, SOCK_DGRAM, 0);
    in_addr local {};
    inet_pton(AF_INET, address.c_str(), &local);
    setsockopt(handle, IPPROTO_IP, IP_MULTICAST_IF, &local, sizeof(local));
    sockaddr_in from {};
    from.sin_family = AF_INET;
    from.sin_addr = local;
    bind(handle, reinterpret_cast<sockaddr*>(&from), sizeof(from));
    sockaddr_in group {};
    group.sin_family = AF_INET;
    group.sin_port = htons(10201);
    inet_pton(AF_INET, "239.255.255.250", &group.sin_addr);
    for (uint32_t sequence = 2;; ++sequence)
    {
        timespec start {};
        clock_gettime(CLOCK_MONOTONIC, &start);
        for (size_t i = 0; i < records.size(); ++i)
        {
            auto& record = records[i];
            for (int b = 0; b < 4; ++b) // as the framing codes it: least significant byte first
                record[size_t(8 + b)] = uint8_t(sequence >> (8 * b));
            sendto(handle, record.data(), record.size(), 0, reinterpret_cast<sockaddr*>(&group), sizeof(group));
            // Spread over the second as instances of their own would be: all at once, the burst overflows
            // every receiver's socket each second, the real device's included, which then cannot hear the
            // tool's queries.
            if (i % PacingStep == PacingStep - 1)
            {
                timespec at = start;
                at.tv_nsec += (long) ((i + 1) * 1000000000ull / records.size());
                at.tv_sec += at.tv_nsec / 1000000000;
                at.tv_nsec %= 1000000000;
                clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr);
            }
        }
        timespec next = start;
        next.tv_sec += 1;
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
    }
}

/** The flood's sender and the real device stand for other hosts: given three CPUs or more, they get the last
    of them and the model the others, so that a burst of theirs is not counted as a stall of the model's.
    Children take the mask of the thread that forks them. */
class HostsApart
{
public:
    HostsApart()
    {
        CPU_ZERO(&m_All);
        sched_getaffinity(0, sizeof(m_All), &m_All);
        const int count = CPU_COUNT(&m_All);
        if (count < 3)
            return;
        m_Model = m_All;
        CPU_ZERO(&m_Hosts);
        for (int cpu = CPU_SETSIZE - 1; cpu >= 0; --cpu)
            if (CPU_ISSET(cpu, &m_All))
            {
                CPU_SET(cpu, &m_Hosts);
                CPU_CLR(cpu, &m_Model);
                break;
            }
        m_Apart = true;
    }

    bool IsApart() const noexcept { return m_Apart; }

    /** Every thread of this process on the model's CPUs. */
    void PinModel() const
    {
        if (! m_Apart)
            return;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
            sched_setaffinity(std::atoi(entry.path().filename().c_str()), sizeof(m_Model), &m_Model);
    }

    /** Runs `start` (which forks) with the calling thread on the hosts' CPU. */
    template <typename Start>
    void StartHost(Start&& start) const
    {
        if (m_Apart)
            sched_setaffinity(0, sizeof(m_Hosts), &m_Hosts);
        start();
        if (m_Apart)
            sched_setaffinity(0, sizeof(m_Model), &m_Model);
    }

private:
    cpu_set_t m_All {}, m_Model {}, m_Hosts {};
    bool m_Apart = false;
};

bool realDeviceCached(NetworkModel& model)
{
    for (auto* item : model.GetRemoteSystemFileCache().GetItems())
        if (item->m_ConfigId == RealHash)
            return ! item->m_Downloading && item->m_File.existsAsFile();
    return false;
}

void BM_AnnouncementFlood(benchmark::State& state)
{
    std::string reason;
    if (! TestNetwork::CanCreate(reason))
    {
        state.SkipWithError(reason.c_str());
        return;
    }
    TestNetwork net(3);
    if (! net.IsReady())
    {
        state.SkipWithError(net.GetError().c_str());
        return;
    }
    TestNetwork::ScopedEnter enter(net, 0);

    testsupport::TempFolder folder("announcement-flood-bench");
    const juce::File root(folder.Path().string());
    const auto served = root.getChildFile("real.rlns");
    served.replaceWithText("{\"cfgName\":\"Real\"}");

    testsupport::MessageLoop loop;
    SharedTimerManager timers;
    MessageQueue bus;
    ThrottledNotificationManager throttles;
    NSLogger logger(root, "AnnouncementFloodBench", "2.05.0030");
    TarvikSettings settings;
    auto options = TarvikSettings::GetDefaultOptions();
    options.folderName = root.getChildFile("settings").getFullPathName();
    settings.setStorageParameters(options);
    TarvikSettings::SetLibraryDirectory(root.getChildFile("library").getFullPathName());
    auto monitor = MakeWorkingModeMonitor(root.getChildFile("marker"), WM_Production);
    auto records = CodeFlood(net.GetAddress(1));

    for (auto _ : state)
    {
        benchsupport::NoShell shell;
        NetworkModel model(&shell);
        model.GetEngine().GetRemoteApps().m_FullObjects = true;
        model._Connect(false);
        loop.RunFor(3000);
        malloc_trim(0);
        const double startHeapKB = HeapInUseKB();
        const double startMB = benchsupport::StatusMB("VmRSS");
        const double startAnonMB = benchsupport::StatusMB("RssAnon");

        const HostsApart hosts;
        hosts.PinModel();
        pid_t flood = -1;
        {
            TestNetwork::ScopedEnter sender(net, 1);
            hosts.StartHost([&] {
                flood = fork();
                if (flood == 0)
                    RunFlood(records, net.GetAddress(1));
            });
        }

        StallMeter stalls;
        int held = 0;
        const double cpu0 = benchsupport::ProcessCpuMs();
        const double wall0 = juce::Time::getMillisecondCounterHiRes();
        loop.RunUntil(
            [&] {
                held = juce::jmax(held, model.GetDevices().GetDeviceCount());
                return false;
            },
            RealDeviceAfterMs);

        // Held apart so that its output buffers are gone before "after" is read: they are the bench's, not the
        // model's.
        std::optional<nettest::DevSimProcess> real;
        hosts.StartHost([&] {
            real.emplace(net, 2,
                         std::vector<std::string> { "--name", "Real", "--model", "77", "--system", "Show",
                                                    "--config-hash", std::to_string(RealHash), "--serve",
                                                    "257:0:" + served.getFullPathName().toStdString() });
        });
        double cachedS = -1;
        // Waited for with the message loop running: blocking it here would count as a stall of the model's.
        if (loop.RunUntil([&] { return real->HasLine("READY"); }, 60000))
        {
            const double t0 = juce::Time::getMillisecondCounterHiRes();
            if (loop.RunUntil(
                    [&] {
                        held = juce::jmax(held, model.GetDevices().GetDeviceCount());
                        return realDeviceCached(model);
                    },
                    60000))
                cachedS = (juce::Time::getMillisecondCounterHiRes() - t0) / 1000.0;
        }
        const double left = FloodSeconds * 1000.0 - (juce::Time::getMillisecondCounterHiRes() - wall0);
        if (left > 0)
            loop.RunUntil(
                [&] {
                    held = juce::jmax(held, model.GetDevices().GetDeviceCount());
                    return false;
                },
                (int) left);
        const double cpuShare =
            (benchsupport::ProcessCpuMs() - cpu0) / (juce::Time::getMillisecondCounterHiRes() - wall0);
        const double stallMs = stalls.longestMs;

        kill(flood, SIGKILL);
        waitpid(flood, nullptr, 0);
        const double floodEnded = juce::Time::getMillisecondCounterHiRes();
        // The flood leaves: its devices are lost and released, its cache entries expire.
        loop.RunUntil([&] { return model.GetDevices().GetDeviceCount() <= 1; }, 120000);
        loop.RunFor(8000);
        const double afterWithRealMB = benchsupport::StatusMB("VmRSS");
        // Then the real device too, so that "after" is taken in the state "start" was: no device, no cache entry.
        real->Stop(SIGTERM);
        loop.RunUntil([&] { return model.GetDevices().GetDeviceCount() == 0; }, 60000);
        real.reset();
        // The engine remembers each sender's last message for a minute, to drop repeats: the flood has left once
        // that memory has lapsed too.
        const double sinceFlood = juce::Time::getMillisecondCounterHiRes() - floodEnded;
        loop.RunFor((int) juce::jmax(8000.0, kSenderMemoryMs + kModelReleaseMs - sinceFlood));
        const double afterHeapKB = HeapInUseKB();
        const double afterMB = benchsupport::StatusMB("VmRSS");
        const double afterAnonMB = benchsupport::StatusMB("RssAnon");
        // What a trim would still give back: the allocator's share of what stays.
        malloc_trim(0);
        const double afterTrimMB = benchsupport::StatusMB("VmRSS");

        state.counters["cpu"] = cpuShare;
        state.counters["peak_mb"] = benchsupport::StatusMB("VmHWM");
        state.counters["start_mb"] = startMB;
        state.counters["after_mb"] = afterMB;
        state.counters["after_pct"] = startMB > 0 ? 100.0 * afterMB / startMB : 0;
        state.counters["after_back"] = startMB > 0 && 100.0 * afterMB / startMB <= kAfterGoalPct ? 1 : 0;
        state.counters["after_trim_mb"] = afterTrimMB;
        state.counters["releases"] = model.GetFloodWatch().GetReleaseCount();
        state.counters["after_real_mb"] = afterWithRealMB;
        state.counters["start_anon_mb"] = startAnonMB;
        state.counters["start_heap_kb"] = startHeapKB;
        state.counters["after_heap_kb"] = afterHeapKB;
        state.counters["after_anon_mb"] = afterAnonMB;
        state.counters["stall_ms"] = stallMs;
        state.counters["real_cached_s"] = cachedS;
        state.counters["held"] = held;
        state.counters["hosts_apart"] = hosts.IsApart() ? 1 : 0;
    }
}
BENCHMARK(BM_AnnouncementFlood)->Iterations(1)->Unit(benchmark::kSecond);
} // namespace
