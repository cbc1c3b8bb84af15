// The synchronisation scenario end to end, without a window: the tool's network model in one test host,
// simulated devices in others (root only, skipped otherwise). A document is loaded, the devices are met and
// scenario 0 brings the document onto them; each device then announces the document's hash. Also the restart
// scenario, which the synchronisation's waits are made of.

#include "scenarios/NMDST_NetworkModelAccess.h"
#include "scenarios/NMDST_SendConfigFileV2.h"
#include "scenarios/NetworkModelDeviceScenarios.h"
#include "scenarios/NetworkModelScenarioMessages.h"
#include "tests/network/OnlineDeviceFixture.h"

namespace
{
/** The tool's own answers, with the user's part played by the test. */
class UserAccess : public NMDST_NetworkModelAccess
{
public:
    int ShowOkCancelBox(int, const juce::String& title, const juce::String&, const juce::StringArray& answers,
                        int) override
    {
        questions.add(title + ": " + answers.joinIntoString("|"));
        return 0; // overwrite the devices' configuration
    }
    void ShowMessageBox(int, const juce::String& title, const juce::String& markup, const juce::String&, bool) override
    {
        errors.add(title + ": " + markup);
    }
    void ShowMessage(const juce::String& title, const juce::String& text) override { errors.add(title + ": " + text); }

    juce::StringArray questions, errors;
};

/** The runner the network model makes in these tests. */
class TestRunner : public NetworkModelDeviceScenarios
{
public:
    TestRunner() : NetworkModelDeviceScenarios(std::make_unique<UserAccess>()) {}
    static std::unique_ptr<NetworkModelScenarioRunner> Make() { return std::make_unique<TestRunner>(); }

    UserAccess& User() { return static_cast<UserAccess&>(GetAccess()); }
};

/** The scenario ends, as "name normal end|CANCELED". */
class EndRecorder : public MessageHandler
{
public:
    EndRecorder() : MessageHandler({ 0x400f }) {}
    void OnMessage(MessageBaseClass* message) override
    {
        auto* end = static_cast<NetworkModelMessages_OnScenarioEnd*>(message);
        ends.add(end->m_ScenarioName + (end->m_bCanceled ? " CANCELED" : " normal end"));
    }
    juce::StringArray ends;
};

class SyncConfigFilesDevsimTest : public networktest::OnlineDeviceTest
{
protected:
    int HostCount() const override { return 3; }

    void SetUp() override
    {
        NetworkModelScenarioRunner::SetFactory(&TestRunner::Make);
        OnlineDeviceTest::SetUp();
    }

    void TearDown() override
    {
        OnlineDeviceTest::TearDown();
        NetworkModelScenarioRunner::SetFactory(nullptr);
        m_Document = nullptr;
    }

    TestRunner& Runner() { return *static_cast<TestRunner*>(NetworkModelDeviceScenarios::m_pInstance); }

    /** A new system saved as a file of its own and loaded from it, as the user opens a document. */
    void LoadDocument()
    {
        const auto file = Folder().getChildFile("Show.rlns");
        SystemFile::Ptr made = new SystemFile();
        made->m_SystemName = "Show";
        ASSERT_TRUE(made->SaveToJSONFile(file, true));
        m_Document = new SystemFile();
        ASSERT_TRUE(m_Document->LoadFromJSONFile(file, true));
        ASSERT_NE(DocumentHash(), 0u);
    }

    /** Simulated devices that report DHCP, so that only the configuration has to change. */
    nettest::DevSimProcess& StartDevices(int host, const std::string& name, std::vector<std::string> extra = {})
    {
        extra.insert(extra.end(), { "--gps", "0x8000002=1,0.0.0.0,0.0.0.0,0.0.0.0" });
        return StartDevice(host, name, extra, "Show", "77");
    }

    juce::uint32 AnnouncedHash(NetworkModelDevice& device) { return Runner().GetAccess().GetConfigHash(device); }

    /** The document's hash now (saving it into the library before the start may have renewed it). */
    juce::uint32 DocumentHash() const { return m_Document->GetNativeModel().conformanceHash; }

    /** Runs scenario 0 on the devices until it ends. */
    bool Synchronise(const juce::ReferenceCountedArray<NetworkModelDevice>& devices, int timeoutMs)
    {
        if (! Runner().m_Precheck._Prepare(m_Document, devices))
            return false;
        for (auto* device : devices)
            EXPECT_NE(AnnouncedHash(*device), DocumentHash()) << device->GetInstanceName();
        Runner().StartScenario(NetworkModelDeviceScenarios::NMDSTSID_SyncConfigFiles);
        return m_Loop.RunUntil([&] { return ! Runner().IsScenarioRunning(); }, timeoutMs);
    }

    SystemFile::Ptr m_Document;
    EndRecorder m_Ends;
};

TEST_F(SyncConfigFilesDevsimTest, EveryDeviceEndsHoldingTheDocument)
{
    auto& sims = StartDevices(1, "Desk", { "--count", "3" });
    Connect();
    LoadDocument();
    juce::ReferenceCountedArray<NetworkModelDevice> devices;
    for (auto* name : { "Desk-1", "Desk-2", "Desk-3" })
    {
        auto device = MeetReady(name);
        ASSERT_NE(device, nullptr) << name;
        devices.add(device);
    }

    ASSERT_TRUE(Synchronise(devices, 120000));
    Dispatch();
    EXPECT_EQ(m_Ends.ends.joinIntoString(","), "NMDSTSID_SyncConfigFiles normal end");
    // The devices announced no configuration that could be loaded instead: overwrite or save.
    EXPECT_EQ(Runner().User().questions.joinIntoString(","), "Configuration mismatch: Overwrite|Save");
    EXPECT_TRUE(Runner().User().errors.isEmpty());
    for (auto* device : devices)
        EXPECT_EQ(AnnouncedHash(*device), DocumentHash()) << device->GetInstanceName();
    const auto size = std::to_string(Runner().m_pSystemFile->GetCurrentFile().getSize());
    char done[64];
    std::snprintf(done, sizeof(done), "UPLOAD DONE 1 %s 0x%08X", size.c_str(), (unsigned) DocumentHash());
    EXPECT_EQ(sims.CountLine(done), 3);
}

TEST_F(SyncConfigFilesDevsimTest, ADeviceThatRefusesTheFileIsNamedAtTheEnd)
{
    StartDevices(1, "Desk", { "--count", "2" });
    StartDevices(2, "Refuser <1>", { "--upload", "refuse" });
    Connect();
    LoadDocument();
    juce::ReferenceCountedArray<NetworkModelDevice> devices;
    for (auto* name : { "Desk-1", "Desk-2", "Refuser <1>" })
    {
        auto device = MeetReady(name);
        ASSERT_NE(device, nullptr) << name;
        devices.add(device);
    }

    // Each send asks the refusing device again five times and gives up once the progress has stood still
    // for eleven polls.
    ASSERT_TRUE(Synchronise(devices, 120000));
    Dispatch();
    EXPECT_EQ(m_Ends.ends.joinIntoString(","), "NMDSTSID_SyncConfigFiles CANCELED");
    EXPECT_EQ(Runner().User().errors.joinIntoString("|"),
              "Configuration update: Impossible to send the system configuration file to these devices:\n"
              "Refuser &lt;1&gt;");
    EXPECT_EQ(AnnouncedHash(*devices[0]), DocumentHash());
    EXPECT_EQ(AnnouncedHash(*devices[1]), DocumentHash());
    EXPECT_NE(AnnouncedHash(*devices[2]), DocumentHash());
}

TEST_F(SyncConfigFilesDevsimTest, ADeviceKilledMidTransferIsNamedAndTheOtherCarriesOn)
{
    StartDevices(1, "Steady");
    // The doomed device hangs halfway through its pull, so the kill always lands mid-transfer.
    auto& doomed = StartDevices(2, "Doomed", { "--upload", "stall" });
    Connect();
    LoadDocument();
    juce::ReferenceCountedArray<NetworkModelDevice> devices;
    for (auto* name : { "Steady", "Doomed" })
    {
        auto device = MeetReady(name);
        ASSERT_NE(device, nullptr) << name;
        devices.add(device);
    }
    ASSERT_TRUE(Runner().m_Precheck._Prepare(m_Document, devices));

    // The second send, run by hand once a second.
    NMDST_SendConfigFileV2* send = nullptr;
    for (auto* task : Runner().GetTasks())
        if (task->GetId() == NetworkModelDeviceScenarios::NMDSTTID_SendConfigFileV2_SecondRun)
            send = dynamic_cast<NMDST_SendConfigFileV2*>(task);
    ASSERT_NE(send, nullptr);
    int result = send->Run(true);
    ASSERT_EQ(result, StateMachine_Task::RC_Retry1000ms);
    bool killed = false;
    for (int poll = 0; poll < 90 && result == StateMachine_Task::RC_Retry1000ms; ++poll)
    {
        for (int step = 0; step < 20; ++step)
        {
            m_Loop.RunFor(50);
            if (! killed && doomed.HasLine("UPLOAD STALLED 1"))
            {
                doomed.Stop(SIGKILL);
                killed = true;
            }
        }
        result = send->Run(false);
    }
    ASSERT_TRUE(killed);
    EXPECT_EQ(result, StateMachine_Task::RC_Failed);
    for (auto& line : doomed.Lines())
        EXPECT_NE(line.rfind("UPLOAD DONE", 0), 0u) << line;
    EXPECT_EQ(AnnouncedHash(*devices[0]), DocumentHash());
    EXPECT_EQ(Runner().User().errors.joinIntoString("|"),
              "Configuration update: Impossible to send the system configuration file to these devices:\nDoomed");
}
} // namespace

namespace
{
KIP Address(const char* text)
{
    KIP ip;
    ip.SetFromString(text);
    return ip;
}

TEST_F(SyncConfigFilesDevsimTest, AFixedAddressIsSentAndFoundAfterTheRestart)
{
    // The device starts with the test network's address of its host, 10.77.1.2 (segment 0, host 1). Its
    // restart lasts long enough for the engine to give it up, so that it is met again at its new address.
    auto& sim = StartDevice(1, "Station", { "--network-settings", "apply", "--reset-after", "12000" }, "Show", "77");
    Connect();
    LoadDocument();
    m_Document->m_ManualIPForDevices = true;
    m_Document->m_NetworkAddress = Address("10.77.1.0");
    m_Document->m_NetworkMask = Address("255.255.255.0");
    m_Document->m_Gateway = Address("10.77.1.254");
    auto* entry = new KDeviceInstance(m_Document.get(), "Station");
    entry->m_Address = Address("10.77.1.50");
    m_Document->m_DeviceInstances.Add(entry);
    auto device = MeetReady("Station");
    ASSERT_NE(device, nullptr);
    juce::ReferenceCountedArray<NetworkModelDevice> devices;
    devices.add(device);

    ASSERT_TRUE(Synchronise(devices, 120000));
    Dispatch();
    EXPECT_EQ(m_Ends.ends.joinIntoString(","), "NMDSTSID_SyncConfigFiles normal end");
    EXPECT_TRUE(sim.HasLine("NETWORK SETTINGS 0,10.77.1.50,255.255.255.0,10.77.1.254"));
    EXPECT_TRUE(sim.HasLine("NETWORK APPLIED 0,10.77.1.50,255.255.255.0,10.77.1.254"));
    // Sent once: the settings the device came back with were right.
    EXPECT_TRUE(LogLines("Wrong network settings after recover, resend").isEmpty());
    EXPECT_EQ(LogLines("Set Fixed IP mode"),
              juce::StringArray("ApplyNetworkSettings scenario;Set Fixed IP mode;"
                                "Station,IP:10.77.1.50,Mask:255.255.255.0,GW:10.77.1.254"));

    // The model hears the device at its new address and reads the settings it runs with.
    auto now = m_Model->GetDevices().FindDevice(device->GetInstanceID());
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(Runner().GetAccess().GetRemoteServerIP(*now).ToString(), "10.77.1.50");
    NMDST_DeviceAccess::NetworkSettingsRecord record;
    ASSERT_TRUE(Runner().GetAccess().GetNetworkSettingsRecord(*now, record));
    EXPECT_EQ(record.text, "0,10.77.1.50,255.255.255.0,10.77.1.254");
    EXPECT_EQ(AnnouncedHash(*now), DocumentHash());
}
} // namespace

namespace
{
TEST_F(SyncConfigFilesDevsimTest, DHCPIsSentToADeviceWithAFixedAddressAndFoundAfterTheRestart)
{
    auto& sim = StartDevice(1, "Station", { "--network-settings", "apply", "--reset-after", "12000" }, "Show", "77");
    Connect();
    LoadDocument();
    auto device = MeetReady("Station");
    ASSERT_NE(device, nullptr);
    juce::ReferenceCountedArray<NetworkModelDevice> devices;
    devices.add(device);

    ASSERT_TRUE(Synchronise(devices, 120000));
    Dispatch();
    EXPECT_EQ(m_Ends.ends.joinIntoString(","), "NMDSTSID_SyncConfigFiles normal end");
    EXPECT_TRUE(sim.HasLine("NETWORK APPLIED 1,0.0.0.0,0.0.0.0,0.0.0.0"));
    EXPECT_EQ(LogLines("Set DHCP mode"), juce::StringArray("ApplyNetworkSettings scenario;Set DHCP mode;Station"));
    EXPECT_TRUE(LogLines("Wrong DHCP mode after recover, resend").isEmpty());

    // Back with the address it had (the lease), now in DHCP.
    auto now = m_Model->GetDevices().FindDevice(device->GetInstanceID());
    ASSERT_NE(now, nullptr);
    NMDST_DeviceAccess::NetworkSettingsRecord record;
    ASSERT_TRUE(Runner().GetAccess().GetNetworkSettingsRecord(*now, record));
    EXPECT_EQ(record.text, "1,10.77.1.2,255.255.255.0,0.0.0.0");
}

// A device that does not report its up time answers the query empty; the tool then reads the up time from the
// device's support data, and sees the device back after the one restart.
TEST_F(SyncConfigFilesDevsimTest, ARestartIsSeenInTheSupportDataOfADeviceWithoutItsOwnUpTime)
{
    auto& sim = StartDevice(1, "Quiet", { "--gps", "0x800010B=" }, "Show", "77");
    Connect();
    auto device = MeetReady("Quiet");
    ASSERT_NE(device, nullptr);
    m_Loop.RunFor(5000); // up longer than the restart takes, so that an up time not counted anew tells
    juce::ReferenceCountedArray<NetworkModelDevice> devices;
    devices.add(device);

    NetworkModelDeviceScenarios::Restart(devices, true);
    ASSERT_TRUE(Runner().IsScenarioRunning());
    ASSERT_TRUE(m_Loop.RunUntil([&] { return ! Runner().IsScenarioRunning(); }, 100000));
    Dispatch();
    EXPECT_EQ(m_Ends.ends.joinIntoString(","), "NMDSTSID_Reset normal end");
    EXPECT_EQ(sim.CountLine("RESET"), 1);
    EXPECT_TRUE(Runner().User().errors.isEmpty()) << Runner().User().errors.joinIntoString("\n");
}
} // namespace
