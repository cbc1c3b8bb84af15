// Scenario 0 (the synchronisation) from the network model to 1, 10 and 50 simulated devices of one test host,
// each device holding another configuration at the start: the wall time from the start until the scenario
// ends, per device. The anchor, measured in the same run over the same network, is the protocol engine's own
// pull of the same document between two hosts; "x_pull" is the time per device over the pull's. The time per
// device should stay flat or fall as the count grows (the sends overlap). Needs root; skipped otherwise.

#include "bench/support/EnginePair.h"
#include "foundation/MessageQueue.h"
#include "foundation/NSLogger.h"
#include "foundation/SharedTimerManager.h"
#include "foundation/TarvikSettings.h"
#include "foundation/ThrottledNotificationManager.h"
#include "network/NetworkModel.h"
#include "protocol/CNMFileDownload.h"
#include "protocol/CNMTime.h"
#include "scenarios/NMDST_NetworkModelAccess.h"
#include "scenarios/NetworkModelDeviceScenarios.h"
#include "tests/protocol/DevSimProcess.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/NetNamespace.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WorkingModeMarker.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

using testsupport::TestNetwork;

namespace
{
/** The user always overwrites the devices' configuration. */
class OverwritingUser : public NMDST_NetworkModelAccess
{
public:
    // Returns 0 at once whatever the question or the buttons, so a run never stalls waiting for a
    // person and no thinking time enters the measurement.
    int ShowOkCancelBox(int, const juce::String&, const juce::String&, const juce::StringArray&, int) override
    {
        return 0;
    }
    void ShowMessageBox(int, const juce::String&, const juce::String& markup, const juce::String&, bool) override
    {
        errors.add(markup);
    }
    juce::StringArray errors;
};

class BenchRunner : public NetworkModelDeviceScenarios
{
public:
    // The runner takes ownership of its user, so the answers above last as long as the runner
    // does.
    BenchRunner() : NetworkModelDeviceScenarios(std::make_unique<OverwritingUser>()) {}
    // Static, so that its address can be handed to SetFactory as a plain function.
    static std::unique_ptr<NetworkModelScenarioRunner> Make() { return std::make_unique<BenchRunner>(); }
};

} // namespace

static void BM_SyncConfigFiles(benchmark::State& state)
{
    const int count = (int) state.range(0);
    std::string reason;
    if (! TestNetwork::CanCreate(reason))
    {
        state.SkipWithError(reason.c_str());
        return;
    }
    // Host 0 will run the network model and host 1 the simulated devices, so the traffic between
    // them crosses the test network.
    TestNetwork net(2);
    if (! net.IsReady())
    {
        state.SkipWithError(net.GetError().c_str());
        return;
    }

    // The log, settings, library, marker and document are all kept below this folder, apart from
    // the user's own.
    testsupport::TempFolder temp { "syncbench" };
    const juce::File folder(temp.Path().string());
    testsupport::MessageLoop loop;
    NSLogger logger(folder.getChildFile("log"), "SyncBench", "1.00.0001");
    TarvikSettings settings;
    auto options = TarvikSettings::GetDefaultOptions();
    options.folderName = folder.getChildFile("settings").getFullPathName();
    settings.setStorageParameters(options);
    TarvikSettings::SetLibraryDirectory(folder.getChildFile("library").getFullPathName());
    auto monitor = MakeWorkingModeMonitor(folder.getChildFile("marker"), WM_Production);
    SharedTimerManager timers;
    ThrottledNotificationManager throttles;
    MessageQueue bus;

    // The document, saved as the user's file and loaded from it.
    const auto file = folder.getChildFile("Show.rlns");
    {
        SystemFile::Ptr made = new SystemFile();
        made->m_SystemName = "Show";
        made->SaveToJSONFile(file, true);
    }
    // A second object, filled only from the saved file, so the scenario sends what the loader
    // produces rather than the object made in memory.
    SystemFile::Ptr document = new SystemFile();
    if (! document->LoadFromJSONFile(file, true))
    {
        state.SkipWithError("the document did not load");
        return;
    }
    juce::MemoryBlock bytes;
    file.loadFileAsData(bytes);
    // Measured before the devices and the model start, so neither competes with it; the two
    // engines are gone again when the call returns. A result of 0 means failure, and stopping on
    // it also keeps the division for "x_pull" valid.
    const double pullSeconds = benchsupport::EnginePullSeconds(net, bytes.getData(), (uint32_t) bytes.getSize(), 60000);
    if (pullSeconds <= 0)
    {
        state.SkipWithError("the engine's own pull failed");
        return;
    }

    nettest::DevSimProcess sims(net, 1,
                                { "--name", "Desk", "--model", "77", "--system", "Show", "--count",
                                  std::to_string(count), "--gps", "0x8000002=1,0.0.0.0,0.0.0.0,0.0.0.0" });
    if (! sims.WaitForLine("READY", 60000))
    {
        state.SkipWithError("the simulated devices did not start");
        return;
    }

    NetworkModelScenarioRunner::SetFactory(&BenchRunner::Make);
    // Held by pointer so that it can be ended by hand below, after the model: the model is built,
    // connected and destroyed while this thread is inside host 0.
    auto enter = std::make_unique<TestNetwork::ScopedEnter>(net, 0);
    auto model = std::make_unique<NetworkModel>(nullptr);
    model->GetEngine().GetRemoteApps().m_FullObjects = true;
    model->_Connect(false);
    auto* runner = NetworkModelDeviceScenarios::m_pInstance;

    juce::ReferenceCountedArray<NetworkModelDevice> devices;
    // The list is rebuilt on each check, so a device that stopped being ready drops out again.
    // When the wait succeeds it holds exactly the expected number, and its references keep those
    // device objects alive through the scenario and the hash check.
    const bool met = loop.RunUntil(
        [&] {
            devices.clear();
            for (auto* device : model->GetDevices().GetDevices())
                if (device->IsReadyToCommunicate())
                    devices.add(device);
            return devices.size() == count;
        },
        120000);
    if (! met || runner == nullptr)
    {
        state.SkipWithError("the model did not meet every simulated device");
        return;
    }

    double seconds = 0;
    for (auto _ : state)
    {
        // The clock starts before the precheck is prepared, so that step counts towards the
        // scenario, while discovery and the rest of the setup stay outside.
        const auto start = std::chrono::steady_clock::now();
        runner->m_Precheck._Prepare(document, devices);
        runner->StartScenario(NetworkModelDeviceScenarios::NMDSTSID_SyncConfigFiles);
        // The message loop has to keep running on this thread while waiting. After a timeout the
        // loop must be left explicitly, because SkipWithError does not end it, and the unfinished
        // run adds nothing to the sum.
        if (! loop.RunUntil([&] { return ! runner->IsScenarioRunning(); }, 600000))
        {
            state.SkipWithError("the scenario did not end");
            break;
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // A scenario that has ended has not necessarily succeeded, so each device's configuration hash
    // is compared with the document's. One mismatch marks the result as an error, so a quick but
    // incomplete run is not reported as a good time.
    const auto hash = document->GetNativeModel().conformanceHash;
    int holding = 0;
    for (auto* device : devices)
        holding += runner->GetAccess().GetConfigHash(*device) == hash ? 1 : 0;
    if (holding != count)
        state.SkipWithError("not every device holds the document");

    // The order matters: first the model, while the thread is still in host 0, then the namespace,
    // then the factory.
    model.reset();
    enter.reset();
    NetworkModelScenarioRunner::SetFactory(nullptr);

    const double perRun = state.iterations() > 0 ? seconds / (double) state.iterations() : 0;
    state.counters["devices"] = count;
    state.counters["pull_ms"] = pullSeconds * 1000;
    state.counters["scenario_ms"] = perRun * 1000;
    state.counters["per_device_ms"] = perRun * 1000 / count;
    // For example, 10 devices done in 2 s with a pull of 0.05 s give 2 / 10 / 0.05 = 4: each
    // device cost as much time as four bare pulls.
    state.counters["x_pull"] = perRun / count / pullSeconds;
}
// One iteration only, since after it the devices already hold the document and a second would not
// start from differing configurations. Real time is used because much of the work happens in other
// processes, which this thread's CPU time would miss.
BENCHMARK(BM_SyncConfigFiles)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
