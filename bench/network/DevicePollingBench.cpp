// The network model's cost of keeping 200 online devices: two test hosts run 100 simulated devices each
// (devsim --count), the measuring host hears them first with the bare engine, then with the network model,
// which makes a device object for each, fetches its values and polls it every 100 ms. Counters, each as a
// share of one core over the same wall time: "engine" (the bare engine hearing the devices), "model" (model
// and engine), "polling" (model minus engine), and "x_engine", the model over the engine alone.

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

#include <ctime>

namespace
{
using testsupport::TestNetwork;

constexpr int DevicesPerHost = 100;
constexpr int SimulatorHosts = 2;
constexpr int DeviceCount = DevicesPerHost * SimulatorHosts;
constexpr int WindowMs = 5000;

/** The share of one core this process used while the message loop ran for WindowMs. */
double measureCpuShare(testsupport::MessageLoop& loop)
{
    const double cpu = benchsupport::ProcessCpuMs();
    const auto wall = juce::Time::getMillisecondCounterHiRes();
    loop.RunFor(WindowMs);
    return (benchsupport::ProcessCpuMs() - cpu) / (juce::Time::getMillisecondCounterHiRes() - wall);
}

class ListeningEngine : public CNM::Engine
{
public:
    ListeningEngine()
    {
        CNM::Identity id;
        id.ApplicationKind = 3;
        id.InstanceName = "Bench";
        id.InstanceID = CNM::InstanceID::CreateRandom();
        id.ManufacturerCode = 2;
        id.ModelCode = 8;
        SetIdentity(id);
        GetRemoteApps().m_FullObjects = true;
    }
    ~ListeningEngine() override { Shutdown(); }
    void OnConnect() override {}
    void OnDisconnect() override {}
};

void BM_DevicePolling(benchmark::State& state)
{
    std::string reason;
    if (! TestNetwork::CanCreate(reason))
    {
        state.SkipWithError(reason.c_str());
        return;
    }
    TestNetwork net(1 + SimulatorHosts);
    if (! net.IsReady())
    {
        state.SkipWithError(net.GetError().c_str());
        return;
    }
    TestNetwork::ScopedEnter enter(net, 0);
    std::vector<std::unique_ptr<nettest::DevSimProcess>> simulators;
    const char* models[] = { "78", "79" };
    for (int host = 1; host <= SimulatorHosts; ++host)
        simulators.push_back(std::make_unique<nettest::DevSimProcess>(
            net, host,
            std::vector<std::string> { "--name", "Dev" + std::to_string(host), "--model", models[host % 2], "--system",
                                       "Show", "--count", std::to_string(DevicesPerHost) }));
    for (auto& s : simulators)
        if (! s->WaitForLine("READY", 120000))
        {
            state.SkipWithError("devsim did not start");
            return;
        }

    testsupport::TempFolder folder("device-polling-bench");
    const juce::File root(folder.Path().string());
    testsupport::MessageLoop loop;
    SharedTimerManager timers;
    MessageQueue bus;
    NSLogger logger(root, "DevicePollingBench", "2.05.0030");
    TarvikSettings settings;
    auto options = TarvikSettings::GetDefaultOptions();
    options.folderName = root.getChildFile("settings").getFullPathName();
    settings.setStorageParameters(options);
    TarvikSettings::SetLibraryDirectory(root.getChildFile("library").getFullPathName());
    auto monitor = MakeWorkingModeMonitor(root.getChildFile("marker"), WM_Production);

    for (auto _ : state)
    {
        double engineShare = 0, modelShare = 0;
        {
            ListeningEngine engine;
            CNM::NetworkInterfaceList interfaces;
            interfaces.Reset();
            engine.SetDiscoveryAddress(&interfaces, CNM::IPAddress(NetworkModel::DiscoveryGroup),
                                       NetworkModel::DiscoveryPort);
            engine.Connect();
            if (! loop.RunUntil([&] { return engine.GetRemoteApps().GetCount() >= DeviceCount; }, 60000))
            {
                state.SkipWithError("the engine did not hear every device");
                return;
            }
            loop.RunFor(2000);
            engineShare = measureCpuShare(loop);
        }
        {
            benchsupport::NoShell shell;
            NetworkModel model(&shell);
            benchsupport::DeviceTracker tracker(model);
            model._Connect(false);
            if (! loop.RunUntil([&] { return benchsupport::AllValuesFetched(model, DeviceCount); }, 120000))
            {
                state.SkipWithError("the model did not fetch every device's values");
                return;
            }
            loop.RunFor(2000);
            modelShare = measureCpuShare(loop);
        }
        state.counters["engine"] = engineShare;
        state.counters["model"] = modelShare;
        state.counters["polling"] = modelShare - engineShare;
        state.counters["x_engine"] = engineShare > 0 ? modelShare / engineShare : 0;
    }
}
BENCHMARK(BM_DevicePolling)->Iterations(1)->Unit(benchmark::kSecond);
} // namespace
