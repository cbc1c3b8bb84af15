// Pushing a 4 MB configuration from the network model to 1 and to 10 simulated devices at once, each in its
// own test host behind a veth pair, beside the anchor measured in the same run over the same network: the
// protocol engine's own 4 MB pull between two hosts. The counter "x_pull" is the push's wall time (from the
// offer until every device holds the file) over the pull's. Needs root; skipped otherwise.

#include "foundation/MessageQueue.h"
#include "foundation/SharedTimerManager.h"
#include "network/NetworkModel.h"
#include "protocol/CNMFileDownload.h"
#include "protocol/CNMTime.h"
#include "tests/protocol/DevSimProcess.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/NetNamespace.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

using testsupport::TestNetwork;

namespace
{
// This count is repeated in the text each simulator must print, where it reads 4194304.
constexpr uint32_t kSize = 4u * 1024u * 1024u;
// Written in decimal into the file (305441741) but spelled as 0x1234ABCD in the line awaited from
// the simulators, so a new value must be changed in both places.
constexpr uint32_t kHash = 0x1234ABCD;

/** A configuration of exactly kSize bytes that names its conformance hash. */
juce::File WriteConfiguration(const juce::File& folder)
{
    // The head is 25 bytes here, and the quote and brace take the last two, so 4194277 bytes of x
    // remain between them and the file is valid JSON of exactly kSize bytes.
    juce::String head = "{\"cnfH\":" + juce::String(kHash) + ",\"pad\":\"";
    juce::MemoryBlock bytes(kSize, false);
    bytes.fillWith('x');
    bytes.copyFrom(head.toRawUTF8(), 0, (size_t) head.getNumBytesAsUTF8());
    static_cast<char*>(bytes.getData())[kSize - 2] = '"';
    static_cast<char*>(bytes.getData())[kSize - 1] = '}';
    const auto file = folder.getChildFile("Big.rlns");
    file.replaceWithData(bytes.getData(), bytes.getSize());
    return file;
}

class BenchEngine : public CNM::Engine
{
public:
    explicit BenchEngine(const char* name)
    {
        CNM::Identity id;
        id.InstanceName = name;
        // A fresh random ID for each engine lets the server and the puller look each other up as
        // different devices.
        id.InstanceID = CNM::InstanceID::CreateRandom();
        id.ManufacturerCode = 2;
        SetIdentity(id);
        GetRemoteApps().m_FullObjects = true;
    }
    // Shutdown runs here, while the overrides of this class still exist, rather than in the base
    // destructor.
    ~BenchEngine() override { Shutdown(); }
    void OnConnect() override {}
    void OnDisconnect() override {}
};

class Done : public CNM::FileDownload::Listener
{
public:
    void OnFileDownloadDone(CNM::FileDownload::Task*, bool success) override
    {
        // The result is stored before the flag, so a thread that sees finished as true also reads
        // the final ok.
        ok = success;
        finished = true;
    }
    std::atomic<bool> finished { false }, ok { false };
};

// Tests the condition before the clock, so even a timeout of 0 tests it once. It only sleeps
// between tests and runs no message loop, which is enough for the bare engines but not for the
// model, whose waits go through loop.RunUntil.
template <class P>
bool WaitFor(P p, uint32_t timeoutMs)
{
    const uint32_t start = CNM::GetMillisecondCounter();
    while (! p())
    {
        if (CNM::GetMillisecondCounter() - start > timeoutMs)
            return false;
        CNM::SleepMs(1);
    }
    return true;
}

/** The anchor: one engine in host 0 serves the file, one in host 1 pulls it; seconds, or 0 on failure. */
double EnginePullSeconds(TestNetwork& net, const std::vector<uint8_t>& file)
{
    // Declared before the engines, which are handed pointers to them, so that the lists are
    // destroyed after the engines.
    CNM::NetworkInterfaceList listA, listB;
    std::unique_ptr<BenchEngine> server, puller;
    {
        // The list is filled and the engine connected inside the scope, so both belong to host 0.
        // A socket stays in the network namespace it was created in, so the transfer needs no
        // scope later.
        TestNetwork::ScopedEnter enter(net, 0);
        listA.Reset();
        server = std::make_unique<BenchEngine>("Server");
        server->SetDiscoveryAddress(&listA, CNM::IPAddress("239.255.255.250"), 10201);
        server->SetFileInfo(0x101, 0x55, (uint32_t) file.size(), file.data());
        server->Connect();
    }
    {
        TestNetwork::ScopedEnter enter(net, 1);
        listB.Reset();
        puller = std::make_unique<BenchEngine>("Puller");
        puller->SetDiscoveryAddress(&listB, CNM::IPAddress("239.255.255.250"), 10201);
        puller->Connect();
    }
    const auto serverID = server->GetIdentity().InstanceID, pullerID = puller->GetIdentity().InstanceID;
    // Both sides must know each other before the clock starts, which keeps discovery time out of
    // the measured pull.
    if (! WaitFor(
            [&] {
                return puller->GetRemoteApps().FindDevice(serverID) != nullptr
                       && server->GetRemoteApps().FindDevice(pullerID) != nullptr;
            },
            10000))
        return 0;
    Done done;
    double seconds = 0;
    {
        CNM::FileDownload download(puller.get(), &done);
        puller->SetFileTransferListener(&download);
        const auto start = std::chrono::steady_clock::now();
        download.QueueTask(serverID, 0x101, 0);
        // A timeout or a failed download leaves seconds at 0, which the caller takes as failure.
        // The wait looks once a millisecond, so the time can be about that much too long.
        if (WaitFor([&] { return done.finished.load(); }, 600000) && done.ok)
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Detached on success and failure alike, before download goes out of scope, so the engine
        // keeps no pointer to a dead object.
        puller->SetFileTransferListener(nullptr);
    }
    return seconds;
}

CNM::InstanceID IdOf(int host)
{
    CNM::InstanceID id;
    // Host 1 gets bytes 0x11 to 0x20, host 10 gets 0xA1 to 0xB0. The cast drops the higher bits,
    // so IDs repeat after 16 hosts: 17 would equal 1.
    for (int i = 0; i < 16; ++i)
        id.m_Bytes[i] = static_cast<uint8_t>(0x10 * host + i + 1);
    return id;
}
} // namespace

static void BM_PushConfiguration4MB(benchmark::State& state)
{
    const int devices = (int) state.range(0);
    std::string reason;
    if (! TestNetwork::CanCreate(reason))
    {
        state.SkipWithError(reason.c_str());
        return;
    }
    // Host 0 measures and hosts 1 to devices run one simulator each. Even with one device this
    // gives the two hosts the pull needs.
    TestNetwork net(devices + 1);
    if (! net.IsReady())
    {
        state.SkipWithError(net.GetError().c_str());
        return;
    }
    juce::TemporaryFile folderName;
    const auto folder = folderName.getFile();
    folder.createDirectory();
    const auto configuration = WriteConfiguration(folder);
    std::vector<uint8_t> bytes(kSize);
    configuration.createInputStream()->read(bytes.data(), (int) kSize);

    // Measured before any simulator or the model starts, so nothing of theirs competes with it.
    // Both engines are gone when the call returns.
    const double pullSeconds = EnginePullSeconds(net, bytes);
    if (pullSeconds <= 0)
    {
        state.SkipWithError("the engine's own pull failed");
        return;
    }

    std::vector<std::unique_ptr<nettest::DevSimProcess>> sims;
    for (int host = 1; host <= devices; ++host)
    {
        // The ID is set from outside, so the model's devices can be looked up by host number
        // alone.
        sims.push_back(std::make_unique<nettest::DevSimProcess>(
            net, host,
            std::vector<std::string> { "--name", "Station " + std::to_string(host), "--model", "77", "--system", "Show",
                                       "--instance-id", IdOf(host).ToString().std() }));
        if (! sims.back()->WaitForLine("READY"))
        {
            state.SkipWithError("a simulated device did not start");
            return;
        }
    }

    testsupport::MessageLoop loop;
    SharedTimerManager timers;
    MessageQueue bus;
    std::unique_ptr<TestNetwork::ScopedEnter> enter = std::make_unique<TestNetwork::ScopedEnter>(net, 0);
    auto model = std::make_unique<NetworkModel>(nullptr);
    model->GetEngine().GetRemoteApps().m_FullObjects = true;
    model->_Connect(false);
    for (int host = 1; host <= devices; ++host)
    {
        CNM::ReferenceCountedObjectPointer<CNM::RemoteApp> app;
        loop.RunUntil(
            [&] {
                auto found = model->GetEngine().GetRemoteApps().FindDevice(IdOf(host));
                // The cast gives null for a missing record or one that is not a RemoteApp, and the
                // wait then goes on.
                app = CNM::ReferenceCountedObjectPointer<CNM::RemoteApp>(dynamic_cast<CNM::RemoteApp*>(found.get()));
                return app != nullptr && ! app->GetFirstAccessAddress().isNull();
            },
            15000);
        if (app == nullptr)
        {
            state.SkipWithError("the model did not find a simulated device");
            return;
        }
        // Nothing in this benchmark listens for newly found devices, so each is added by hand.
        model->GetDevices().AddDevice(new NetworkModelDevice(app));
    }
    // Offers go only to devices in the subnet of an adapter that heard them; that record follows the device.
    const bool reachable = loop.RunUntil(
        [&] {
            for (int host = 1; host <= devices; ++host)
            {
                auto device = NetworkModel::FindDevice(IdOf(host));
                if (device == nullptr || ! model->GetPhysicalNetworks().IsDeviceAccessible(*device))
                    return false;
            }
            return true;
        },
        15000);
    if (! reachable)
    {
        state.SkipWithError("a simulated device was not heard through an adapter");
        return;
    }

    const std::string done = "UPLOAD DONE 1 " + std::to_string(kSize) + " 0x1234ABCD";
    double pushSeconds = 0;
    // The simulators live through all rounds and their output adds up, so in round 2 each must
    // have printed the line twice.
    int round = 0;
    for (auto _ : state)
    {
        ++round;
        const auto start = std::chrono::steady_clock::now();
        // All requests are made before the wait, so the pushes overlap and the slowest device sets
        // the time. 257 is the 0x101 of the pull.
        for (int host = 1; host <= devices; ++host)
            NetworkModel::FileUploadRequest(configuration, 257, IdOf(host));
        const bool all = loop.RunUntil(
            [&] {
                for (auto& sim : sims)
                    if (sim->CountLine(done) < round)
                        return false;
                return true;
            },
            600000);
        if (! all)
        {
            state.SkipWithError("a device did not receive the configuration");
            // Leaves only the loop, so the ordered teardown below still runs.
            break;
        }
        pushSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    sims.clear();
    // The model goes while the thread is still in host 0 and while the queue, timers and message
    // loop still exist.
    model.reset();
    enter.reset();

    const double perPush = state.iterations() > 0 ? pushSeconds / (double) state.iterations() : 0;
    state.counters["devices"] = devices;
    state.counters["pull_ms"] = pullSeconds * 1000;
    state.counters["push_ms"] = perPush * 1000;
    // Both are in seconds and a pull of 0 has already ended the run. A 0.12 s push beside a 0.05 s
    // pull gives 2.4.
    state.counters["x_pull"] = perPush / pullSeconds;
}
// Real time is reported because much of the work is done in the simulators' processes, which this
// process's CPU time does not show.
BENCHMARK(BM_PushConfiguration4MB)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
