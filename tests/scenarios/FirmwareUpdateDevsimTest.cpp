// Firmware updates from the network model in one test host to simulated devices in others (root only, skipped
// otherwise): the scenario runner's firmware tasks send the image, follow the upload and the flashing, and the
// reset wait restarts the devices, which come back announcing the image's version.

#include "foundation/MessageHandler.h"
#include "network/NetworkModelDeviceStateMachine.h"
#include "scenarios/FirmwareUpdater.h"
#include "scenarios/NMDST_NetworkModelAccess.h"
#include "scenarios/NetworkModelDeviceScenarios.h"
#include "scenarios/NetworkModelScenarioMessages.h"
#include "tests/network/NetworkModelFixture.h"
#include "tests/protocol/DevSimProcess.h"
#include "tests/support/NetNamespace.h"

#include <set>

namespace
{
using testsupport::TestNetwork;

/** The tool's answers, with the user and the progress overlay played by the test: questions get `answer`. */
class RecordingAccess : public NMDST_NetworkModelAccess
{
public:
    void ShowMessageBox(int, const juce::String& title, const juce::String& html, const juce::String&, bool) override
    {
        // Title and text are joined into one string, so a test can compare a whole box, and
        // through the list the number of boxes, in one EXPECT_EQ.
        boxes.add(title + ": " + html);
    }
    // Returns at once instead of waiting for a user, so `answer` has to be set before the question
    // comes up. Only the title is kept.
    int ShowOkCancelBox(int, const juce::String& title, const juce::String&, const juce::StringArray&, int) override
    {
        questions.add(title);
        return answer;
    }
    void ShowSelectDevicesPage() override { boxes.add("select devices page"); }
    bool IsProgressShown() override { return shown; }
    void ShowProgress(int, const juce::String& text, float) override
    {
        shown = true;
        // A repeated text is noted once: "Uploading", "Uploading", "Flashing" leaves two entries.
        // A text that returns after another one is added again.
        if (texts.isEmpty() || texts[texts.size() - 1] != text)
            texts.add(text);
    }
    void HideProgress() override { shown = false; }
    void ShowMessage(const juce::String& title, const juce::String& text) override { boxes.add(title + ": " + text); }

    // Static because the runner owns its access object and the tests hold no pointer to it. The
    // values therefore outlive a test, and SetUp() has to put them back.
    static inline juce::StringArray boxes, questions, texts;
    static inline bool shown = false;
    static inline int answer = 1;
};

// The list takes its own reference to each object and keeps the given order, which the scenarios
// get to see.
template <class T>
juce::ReferenceCountedArray<T> List(std::initializer_list<T*> items)
{
    juce::ReferenceCountedArray<T> list;
    for (auto* item : items)
        list.add(item);
    return list;
}

/** Every scenario end, with its canceled flag. */
class ScenarioEnds : public MessageHandler
{
public:
    // One message id is registered, and OnMessage() casts without looking at the type on that
    // ground: another id added here would need a check there first.
    ScenarioEnds() : MessageHandler({ 0x400f }) {}
    void OnMessage(MessageBaseClass* message) override
    {
        auto* end = static_cast<NetworkModelMessages_OnScenarioEnd*>(message);
        ends.add(end->m_ScenarioName + (end->m_bCanceled ? " canceled" : " done"));
    }
    juce::StringArray ends;
};

// Host 0 holds the model, hosts 1 and 2 one simulator each. A test calls StartDevice(),
// ConnectModel() and Device(), in that order, starts a scenario and turns m_Loop until it has
// ended. It then compares what the simulators printed, what RecordingAccess noted and which
// statuses the model went through.
class FirmwareUpdateDevsimTest : public networktest::NetworkModelTest
{
protected:
    void SetUp() override
    {
        std::string reason;
        // GTEST_SKIP returns from SetUp(), but TearDown() still runs, with none of the pointers
        // set; it only resets and clears, which does nothing on empty ones.
        if (! TestNetwork::CanCreate(reason))
            GTEST_SKIP() << reason;
        RecordingAccess::boxes.clear();
        RecordingAccess::questions.clear();
        RecordingAccess::texts.clear();
        RecordingAccess::shown = false;
        RecordingAccess::answer = 1;
        // Has to be in place before ConnectModel(), which expects a runner afterwards. Each runner
        // gets an access object of its own, while the notes go to the shared statics.
        NetworkModelScenarioRunner::SetFactory([]() -> std::unique_ptr<NetworkModelScenarioRunner> {
            return std::make_unique<NetworkModelDeviceScenarios>(std::make_unique<RecordingAccess>());
        });
        m_Net = std::make_unique<TestNetwork>(3);
        ASSERT_TRUE(m_Net->IsReady()) << m_Net->GetError();
        // Kept as a member so that the test stays in host 0 from here until TearDown(): the model
        // must be created and used there, apart from the simulators.
        m_Enter = std::make_unique<TestNetwork::ScopedEnter>(*m_Net, 0);
        ASSERT_TRUE(m_Enter->IsOK());
    }

    void TearDown() override
    {
        m_Updater.reset();
        m_Devices.clear(); // the simulators go first, then the model, then the hosts
        m_Model.reset();
        // Host 0 is left before the network it belongs to is destroyed, as m_Enter was built on
        // *m_Net.
        m_Enter.reset();
        m_Net.reset();
        // The factory is static too; without this, later tests in the same process could get
        // runners with a RecordingAccess.
        NetworkModelScenarioRunner::SetFactory(nullptr);
    }

    // Derived from the host number, so a test can look a device up without asking the simulator.
    // Host 1 gets the bytes 0x20 to 0x2F, host 2 0x40 to 0x4F. At host 8 the cast wraps (0x100
    // becomes 0x00) and the id of host 0 would repeat.
    static CNM::InstanceID IdOf(int host)
    {
        CNM::InstanceID id;
        for (int i = 0; i < 16; ++i)
            id.m_Bytes[i] = static_cast<uint8_t>(0x20 * host + i);
        return id;
    }

    /** A running device of the system "Show" in a host, with the version it announces and its options. */
    nettest::DevSimProcess& StartDevice(int host, const char* name, const char* model, const char* version,
                                        std::vector<std::string> extra = {})
    {
        std::vector<std::string> args = { "--name",        name,      "--model",       model,
                                          "--system",      "Show",    "--instance-id", IdOf(host).ToString().std(),
                                          "--status-word", "0x20000", "--version",     version,
                                          "--reset-after", "7000",    "--flash-ms",    "3000" };
        args.insert(args.end(), extra.begin(), extra.end());
        // Held by pointer: a second StartDevice() may move the vector's elements, and the
        // reference returned for the first device must stay valid.
        m_Devices.push_back(std::make_unique<nettest::DevSimProcess>(*m_Net, host, args));
        // Without the wait the model could connect before the simulator is up. ASSERT cannot be
        // used in a function that returns a value.
        EXPECT_TRUE(m_Devices.back()->WaitForLine("READY"));
        return *m_Devices.back();
    }

    void ConnectModel()
    {
        m_Model = std::make_unique<NetworkModel>(&m_Handler);
        m_Model->GetEngine().GetRemoteApps().m_FullObjects = true;
        m_Model->_Connect(false);
        ASSERT_TRUE(m_Model->GetEngine().IsConnected());
        ASSERT_NE(Runner(), nullptr);
    }

    NetworkModelDeviceScenarios* Runner() { return NetworkModelDeviceScenarios::m_pInstance; }

    /** The model's device of a host once it has told its version. */
    NetworkModelDevice::Ptr Device(int host)
    {
        NetworkModelDevice::Ptr device;
        m_Loop.RunUntil(
            [&] {
                device = m_Model->GetDevices().FindDevice(IdOf(host));
                return device != nullptr && NMDST_NetworkModelAccess().IsVersionReceived(*device);
            },
            20000);
        return device;
    }

    /** An image file of that type and version, `size` bytes. */
    juce::File WriteImage(const juce::File& file, juce::uint32 type, juce::uint32 version, size_t size)
    {
        juce::MemoryBlock bytes(size, true);
        // A pattern rather than zeros fills the image; bytes 28 to 35 are then overwritten by the
        // header fields below, so `size` must be at least 36.
        for (size_t i = 0; i < size; ++i)
            bytes[i] = char(i * 7);
        for (int i = 0; i < 4; ++i)
        {
            // Version at 28 and type at 32, each lowest byte first: 0x02050012 becomes 12 00 05
            // 02, and type 79 becomes 4F 00 00 00.
            bytes[size_t(28 + i)] = char((version >> (8 * i)) & 0xFF);
            bytes[size_t(32 + i)] = char((type >> (8 * i)) & 0xFF);
        }
        file.getParentDirectory().createDirectory();
        EXPECT_TRUE(file.replaceWithData(bytes.getData(), bytes.getSize()));
        return file;
    }

    /** Runs the loop until the scenario has ended, noting every tool status the devices pass through. */
    bool RunScenario(std::set<int>& statuses, const juce::Array<int>& hosts, int timeoutMs = 90000)
    {
        // Statuses are sampled once per pass, so one that comes and goes between two passes is
        // missed, and the set keeps neither order nor repeats. A device that is out of the model
        // at that moment is skipped. m_Ends is never cleared: a second scenario in the same test
        // would count as ended at once. False means the timeout came first.
        return m_Loop.RunUntil(
            [&] {
                for (int host : hosts)
                    if (auto device = m_Model->GetDevices().FindDevice(IdOf(host)))
                        statuses.insert(device->GetStateMachine().GetTarvikStatus());
                return m_Ends.ends.size() > 0;
            },
            timeoutMs);
    }

    // TearDown() empties these by hand, because the model, which is not declared here, has to go
    // after the devices and before the hosts.
    std::unique_ptr<TestNetwork> m_Net;
    std::unique_ptr<TestNetwork::ScopedEnter> m_Enter;
    std::vector<std::unique_ptr<nettest::DevSimProcess>> m_Devices;
    std::unique_ptr<FirmwareUpdater> m_Updater;
    ScenarioEnds m_Ends;
};

TEST_F(FirmwareUpdateDevsimTest, ImageIsPulledFlashedAndTheDeviceComesBackWithItsVersion)
{
    auto& station = StartDevice(1, "Station", "84", "0x02050006");
    auto& refusing = StartDevice(2, "Refusing", "80", "0x02050006", { "--firmware", "reject" });
    ConnectModel();
    auto stationDevice = Device(1);
    auto refusingDevice = Device(2);
    ASSERT_NE(stationDevice, nullptr);
    ASSERT_NE(refusingDevice, nullptr);

    // A type-79 image serves the type-84 station; some 40 chunks, so the download reports progress.
    FirmwareCacheFile::Ptr stationImage =
        new FirmwareCacheFile(WriteImage(Folder().getChildFile("kn5pw.bcd"), 79, 0x02050012, 40000));
    FirmwareCacheFile::Ptr wallImage =
        new FirmwareCacheFile(WriteImage(Folder().getChildFile("kt6.bcd"), 80, 0x02050012, 2000));
    ASSERT_TRUE(stationImage->valid);
    // The image list starts with the wall image, the device list with the station, so the match
    // has to come from the image type and not from the position. The file ids expected below
    // follow the devices: FirstFileId for the station, the next one for the refusing device.
    NetworkModelDeviceScenarios::UploadFirmware(List({ wallImage.get(), stationImage.get() }),
                                                List({ stationDevice.get(), refusingDevice.get() }));
    ASSERT_TRUE(Runner()->IsScenarioRunning());

    std::set<int> statuses;
    ASSERT_TRUE(RunScenario(statuses, { 1, 2 })) << RecordingAccess::texts.joinIntoString(" / ");
    EXPECT_EQ(m_Ends.ends, juce::StringArray("NMDSTSID_UpdateFirmware done"));

    // The station pulled and flashed the image, was restarted by the reset wait and came back with it.
    EXPECT_TRUE(station.HasLine("FIRMWARE 0x02050012 79 40000 0xFFFFFFFF "
                                + std::to_string(NetworkModelFirmwareTransferCache::FirstFileId)));
    EXPECT_TRUE(station.HasLine("FIRMWARE PULLED 0x02050012"));
    EXPECT_TRUE(station.HasLine("FIRMWARE FLASHED 0x02050012"));
    EXPECT_TRUE(station.HasLine("RESET"));
    // Printed as the device comes back, read through a pipe: the tool may see it first.
    EXPECT_TRUE(station.WaitForLine("FIRMWARE VERSION 0x02050012", 5000));
    EXPECT_TRUE(station.WaitForLine("BACK", 5000));
    // A set counts 0 or 1, so this proves that each status was seen at least once, not how often.
    // It relies on each of them lasting long enough for a pass of the loop to catch it.
    for (int status : { KS_UploadingFirmware, KS_FirmwareFlashing, KS_FirmwareFlashingSucceeded, KS_Resetting })
        EXPECT_EQ(statuses.count(status), 1u) << NetworkModelDeviceStateMachine::GetStatusName(status);
    EXPECT_TRUE(RecordingAccess::texts.contains("Uploading firmware..."));
    EXPECT_TRUE(RecordingAccess::texts.contains("Flashing firmware..."));
    EXPECT_TRUE(RecordingAccess::texts.contains("Devices updated"));
    EXPECT_FALSE(RecordingAccess::shown);

    // The refusal is named once; the refusing device was restarted with the others, as it was sent to.
    EXPECT_TRUE(
        refusing.HasLine("FIRMWARE REJECTED " + std::to_string(NetworkModelFirmwareTransferCache::FirstFileId + 1)));
    EXPECT_EQ(statuses.count(KS_FirmwareUploadRejected), 1u);
    EXPECT_EQ(RecordingAccess::boxes,
              juce::StringArray("Firmware update: Impossible to send the firmware file to these devices:\nRefusing"));
    EXPECT_TRUE(RecordingAccess::questions.isEmpty());

    // The model asks the device again after the restart and hears the new version.
    ASSERT_TRUE(m_Loop.RunUntil(
        [&] {
            auto device = m_Model->GetDevices().FindDevice(IdOf(1));
            return device != nullptr && NMDST_NetworkModelAccess().GetFirmwareVersion(*device) == 0x02050012u;
        },
        20000));
}

// The kill has to happen while the scenario runs, so this test has its own loop in place of
// RunScenario(). The loop waits for the simulator's own word that it has stalled, not for a time.
TEST_F(FirmwareUpdateDevsimTest, ADeviceKilledMidTransferIsNamedAndTheUpdateFails)
{
    // The doomed device hangs halfway through its pull, so the kill always lands mid-transfer.
    auto& doomed = StartDevice(1, "Doomed", "84", "0x02050006", { "--firmware", "stall" });
    auto& steady = StartDevice(2, "Steady", "80", "0x02050006");
    ConnectModel();
    auto doomedDevice = Device(1);
    auto steadyDevice = Device(2);
    ASSERT_NE(doomedDevice, nullptr);
    ASSERT_NE(steadyDevice, nullptr);

    FirmwareCacheFile::Ptr stationImage =
        new FirmwareCacheFile(WriteImage(Folder().getChildFile("kn5pw.bcd"), 79, 0x02050012, 40000));
    FirmwareCacheFile::Ptr wallImage =
        new FirmwareCacheFile(WriteImage(Folder().getChildFile("kt6.bcd"), 80, 0x02050012, 2000));
    NetworkModelDeviceScenarios::UploadFirmware(List({ wallImage.get(), stationImage.get() }),
                                                List({ doomedDevice.get(), steadyDevice.get() }));
    ASSERT_TRUE(Runner()->IsScenarioRunning());

    // The stall line stays in the output, so without the flag the device would be stopped again in
    // each later pass.
    bool killed = false;
    std::set<int> statuses;
    ASSERT_TRUE(m_Loop.RunUntil(
        [&] {
            if (! killed && doomed.HasLine("FIRMWARE STALLED 0x02050012"))
            {
                // SIGKILL cannot be caught, so the simulator gets no chance to sign off and the
                // model's side has to notice the silence itself.
                doomed.Stop(SIGKILL);
                killed = true;
            }
            if (auto device = m_Model->GetDevices().FindDevice(IdOf(2)))
                statuses.insert(device->GetStateMachine().GetTarvikStatus());
            return m_Ends.ends.size() > 0;
        },
        180000))
        << RecordingAccess::texts.joinIntoString(" / ");
    // Without this, a scenario that ended before the stall would be judged as if a device had
    // vanished.
    ASSERT_TRUE(killed);
    EXPECT_EQ(doomed.CountLine("FIRMWARE PULLED 0x02050012"), 0);

    // The other device is updated; the vanished one is named, and the update does not report success.
    EXPECT_TRUE(steady.HasLine("FIRMWARE FLASHED 0x02050012"));
    EXPECT_EQ(statuses.count(KS_FirmwareFlashingSucceeded), 1u);
    EXPECT_EQ(RecordingAccess::boxes,
              juce::StringArray("Firmware update: Impossible to send the firmware file to these devices:\nDoomed"));
    EXPECT_FALSE(RecordingAccess::texts.contains("Devices updated")) << RecordingAccess::texts.joinIntoString(" / ");
    EXPECT_FALSE(RecordingAccess::shown);
}

// Both cached images are newer than what the devices run: 2.05.0012 for the station, 2.05.0032 for
// the beltpack (0x20 is 32). Only the station may be updated, so being newer must not be enough to
// send an image.
TEST_F(FirmwareUpdateDevsimTest, MandatoryUpdateRunsBeforeTheConfigurationIsSent)
{
    auto& station = StartDevice(1, "Station", "77", "0x02050006");
    auto& current = StartDevice(2, "Current", "78", "0x02050006");
    ConnectModel();
    auto stationDevice = Device(1);
    auto currentDevice = Device(2);
    ASSERT_NE(stationDevice, nullptr);
    ASSERT_NE(currentDevice, nullptr);
    ASSERT_EQ(NMDST_NetworkModelAccess().GetFirmwareVersion(*stationDevice), 0x02050006u);

    // The cache holds the mandatory image of the station and a newer, not mandatory one of the beltpack.
    const auto maker = Folder().getChildFile("Korvane");
    WriteImage(maker.getChildFile("FirmwareCache/kn5p.bcd"), 77, 0x0205000C, 5000); // 2.05.0012
    WriteImage(maker.getChildFile("FirmwareCache/kl4.bcd"), 78, 0x02050020, 5000);
    m_Updater = std::make_unique<FirmwareUpdater>(maker, nullptr, nullptr);
    // The images may not be listed yet when Rebuild() returns, so the loop runs until both are
    // there; starting the check earlier could find an incomplete cache.
    m_Updater->GetCache().Rebuild();
    ASSERT_TRUE(m_Loop.RunUntil([&] { return m_Updater->GetCache().GetImages().size() == 2; }, 10000));

    SystemFile::Ptr system = new SystemFile();
    system->m_SystemName = "Show";
    FirmwareUpdater::CheckMandatoryFirmwareForSystemThenUpdate(system, false,
                                                               List({ stationDevice.get(), currentDevice.get() }));
    ASSERT_TRUE(Runner()->IsScenarioRunning());
    EXPECT_EQ(Runner()->GetCurrentScenario(), NetworkModelDeviceScenarios::NMDSTSID_UpdateMandatoryFirmwareThenUpload);

    // The update and the reset wait come first; the configuration is sent by the scenario that follows them.
    std::set<int> statuses, currentStatuses;
    ASSERT_TRUE(m_Loop.RunUntil(
        [&] {
            if (auto device = m_Model->GetDevices().FindDevice(IdOf(1)))
                statuses.insert(device->GetStateMachine().GetTarvikStatus());
            if (auto device = m_Model->GetDevices().FindDevice(IdOf(2)))
                currentStatuses.insert(device->GetStateMachine().GetTarvikStatus());
            auto* runner = Runner();
            auto* task = runner->GetCurrentTask();
            // Ends on whichever comes first: no scenario left, another scenario in its place, or
            // the redirect task reached, where the configuration's turn comes. The current task
            // may be null, hence the check before its id is read.
            return ! runner->IsScenarioRunning()
                   || runner->GetCurrentScenario()
                          != NetworkModelDeviceScenarios::NMDSTSID_UpdateMandatoryFirmwareThenUpload
                   || (task != nullptr
                       && task->GetId() == NetworkModelDeviceScenarios::NMDSTTID_RedirectToSyncConfigFiles);
        },
        90000));
    EXPECT_EQ(RecordingAccess::questions, juce::StringArray("Firmware Update Required"));
    EXPECT_TRUE(station.HasLine("FIRMWARE FLASHED 0x0205000C"));
    EXPECT_TRUE(station.WaitForLine("FIRMWARE VERSION 0x0205000C", 5000));
    EXPECT_TRUE(station.HasLine("BACK"));
    EXPECT_EQ(statuses.count(KS_FirmwareFlashingSucceeded), 1u);
    // The beltpack runs its mandatory version: neither sent to nor restarted.
    EXPECT_FALSE(current.HasLine("RESET"));
    // Exactly { KS_Idle } also proves that the device was found at least once; never having been
    // seen would leave the set empty and fail.
    EXPECT_EQ(currentStatuses, std::set<int>({ KS_Idle }));
    EXPECT_TRUE(RecordingAccess::boxes.isEmpty());
    // One line for the one device to update; the last part of a version is logged in decimal, so
    // 0x0205000C reads 2.05.0012.
    EXPECT_EQ(LogLines("Device to be updated"), juce::StringArray("UpdateMandatoryFirmware;Device to be updated;"
                                                                  "Station,Current:2.05.0006,Expected:2.05.0012"));
}

TEST_F(FirmwareUpdateDevsimTest, DecliningTheMandatoryUpdateSendsNothing)
{
    auto& station = StartDevice(1, "Station", "77", "0x02050006");
    ConnectModel();
    auto stationDevice = Device(1);
    ASSERT_NE(stationDevice, nullptr);
    const auto maker = Folder().getChildFile("Korvane");
    WriteImage(maker.getChildFile("FirmwareCache/kn5p.bcd"), 77, 0x0205000C, 5000); // 2.05.0012
    m_Updater = std::make_unique<FirmwareUpdater>(maker, nullptr, nullptr);
    m_Updater->GetCache().Rebuild();
    ASSERT_TRUE(m_Loop.RunUntil([&] { return m_Updater->GetCache().GetImages().size() == 1; }, 10000));

    RecordingAccess::answer = 0; // "Cancel"
    SystemFile::Ptr system = new SystemFile();
    system->m_SystemName = "Show";
    FirmwareUpdater::CheckMandatoryFirmwareForSystemThenUpdate(system, false, List({ stationDevice.get() }));
    std::set<int> statuses;
    ASSERT_TRUE(RunScenario(statuses, { 1 }, 20000));
    EXPECT_EQ(m_Ends.ends, juce::StringArray("NMDSTSID_UpdateMandatoryFirmwareThenUpload canceled"));
    // The page is the only thing shown: declining is no error and gets no message.
    EXPECT_EQ(RecordingAccess::boxes, juce::StringArray("select devices page"));
    EXPECT_FALSE(station.HasLine("RESET"));
    EXPECT_EQ(station.CountLine("FIRMWARE PULLED 0x0205000C"), 0);
}
} // namespace
