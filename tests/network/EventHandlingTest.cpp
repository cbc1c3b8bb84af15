// The network model's handling of the engine bridge's messages, fed through the bus with remote applications
// made up in the test; the model is not connected.
#include "network/CNMWrapperMessages.h"
#include "network/NetworkAdapterChangeDetector.h"
#include "network/NetworkModelDeviceMessages.h"
#include "network/NetworkModelDeviceStateMachine.h"
#include "protocol/CNMMsgDiscovery.h"
#include "protocol/CNMSerializer.h"
#include "tests/network/NetworkModelFixture.h"

#include <vector>

namespace
{
using AppPtr = CNM::ReferenceCountedObjectPointer<CNM::RemoteApp>;

class Listener : public ThrottledNotificationListener
{
public:
    void OnThrottledNotification(ThrottledNotificationBroadcaster*) override {}
};

class EventHandlingTest : public networktest::NetworkModelTest
{
protected:
    EventHandlingTest()
    {
        m_Model = std::make_unique<NetworkModel>(&m_Handler);
        m_Model->GetEventLog().AddNotificationListener(&m_Listener);
    }

    ~EventHandlingTest() override { m_Model->GetEventLog().RemoveNotificationListener(&m_Listener); }

    static AppPtr MakeApp(const char* name, uint32_t type, uint8_t idByte, uint32_t hash = 0x1a2b3c4d)
    {
        auto identity = networktest::MakeIdentity(name, 2, type, idByte);
        identity.SystemSubID = hash;
        return AppPtr(
            new CNM::RemoteApp(1, identity, "host", CNM::IPAddress(10, 77, 1, 9), 10201, nullptr, nullptr, nullptr));
    }

    /** Posts a message and lets the bus deliver it. */
    void Post(MessageBaseClass* message)
    {
        MessageQueue::QueueMessage(message);
        Dispatch();
    }

    /** The event log, oldest first, as "type;source;details". */
    juce::StringArray Events()
    {
        juce::StringArray events;
        auto& log = m_Model->GetEventLog();
        for (int i = log.GetNumEvents() - 1; i >= 0; --i)
        {
            const auto e = log.Get(i);
            events.add(NetworkModelEventLog::GetTypeText(e.m_Type) + ";" + e.m_Source + ";" + e.m_Details);
        }
        return events;
    }

    /** Lets the main timer run a tick or two. */
    void Tick() { m_Loop.RunFor(2 * NetworkModel::MainTimerPeriodMs + 100); }

    Listener m_Listener;
};

TEST_F(EventHandlingTest, ANewRemoteAppBecomesOneDeviceAndMarksTheTopologyOnce)
{
    const auto app = MakeApp("BP 1", 78, 1);
    Post(new CNMNewRemoteApp(app));
    auto devices = m_Model->GetAllDevices();
    ASSERT_EQ(devices.size(), 1);
    EXPECT_EQ(devices[0]->GetRemoteApp().get(), app.get());
    EXPECT_EQ(devices[0]->GetSystemName(), "Show");
    EXPECT_EQ(devices[0]->m_DeviceType, 78);
    EXPECT_EQ(LogLines("New device"), juce::StringArray("BP 1;New device;Show (1a2b3c4d)"));
    Tick();
    EXPECT_EQ(m_Recorder->Count(0x4006), 1);

    // The same application again: only the event log hears of it.
    Post(new CNMNewRemoteApp(app));
    Tick();
    EXPECT_EQ(m_Model->GetAllDevices().size(), 1);
    EXPECT_EQ(LogLines("New device").size(), 1);
    EXPECT_EQ(m_Recorder->Count(0x4006), 1);
    EXPECT_EQ(Events(), juce::StringArray({ "NewRemoteApp;BP 1;", "NewRemoteApp;BP 1;" }));

    // Another application with the same instance id is the same device.
    Post(new CNMNewRemoteApp(MakeApp("BP 1 again", 78, 1)));
    EXPECT_EQ(m_Model->GetAllDevices().size(), 1);
}

TEST_F(EventHandlingTest, ALostDeviceLeavesTheCollectionAndIsReleasedOnTheNextTick)
{
    const auto app = MakeApp("Station", 80, 2);
    Post(new CNMNewRemoteApp(app));
    Tick();
    const int topology = m_Recorder->Count(0x4006);
    NetworkModelDevice::Ptr held = m_Model->GetAllDevices()[0];
    ASSERT_NE(held, nullptr);

    // Delivered by hand, so that no timer tick runs between the removal and the look at the lost list.
    CNMRemoteAppLost lost(app);
    m_Model->OnMessage(&lost);
    EXPECT_TRUE(m_Model->GetAllDevices().isEmpty());
    EXPECT_EQ(m_Model->GetDevices().GetLostDeviceCount(), 1);
    EXPECT_EQ(LogLines("Device lost"), juce::StringArray("Station;Device lost;"));

    Tick();
    EXPECT_EQ(m_Model->GetDevices().GetLostDeviceCount(), 0);
    EXPECT_EQ(held->getReferenceCount(), 1); // only the test holds it now
    EXPECT_EQ(m_Recorder->Count(0x4006), topology + 1);

    // A device the model does not hold: logged, but nothing changes.
    Post(new CNMRemoteAppLost(MakeApp("Stranger", 80, 3)));
    Tick();
    EXPECT_EQ(LogLines("Device lost").size(), 2);
    EXPECT_EQ(m_Recorder->Count(0x4006), topology + 1);
    EXPECT_EQ(Events(),
              juce::StringArray({ "NewRemoteApp;Station;", "RemoteAppLost;Station;", "RemoteAppLost;Stranger;" }));
}

TEST_F(EventHandlingTest, PresenceConfirmationsRenameRefreshAndReport)
{
    const auto app = MakeApp("BP 2", 78, 4);
    Post(new CNMNewRemoteApp(app));
    Tick();
    m_Recorder->received.clear();
    auto device = m_Model->GetAllDevices()[0];

    // Mask 0: nothing for the pages.
    Post(new CNMRemoteAppPresenceConfirmation(app, 0));
    Tick();
    EXPECT_EQ(m_Recorder->Count(0x4009), 0);
    EXPECT_EQ(m_Recorder->Count(0x4006), 0);

    // Mask 1 (identity) marks the topology even with the same system name.
    Post(new CNMRemoteAppPresenceConfirmation(app, CNM::BaseRemoteApp::kIdentityChanged));
    Tick();
    EXPECT_EQ(m_Recorder->Count(0x4006), 1);
    ASSERT_EQ(m_Recorder->Count(0x4009), 1);
    EXPECT_EQ(m_Recorder->received.back().typeId, 0x4006);
    EXPECT_TRUE(LogLines("System changed").isEmpty());

    // The device now runs another configuration, and its status word and address changed as well.
    {
        const CNM::ScopedLock sl(app->m_Lock);
        app->m_Identity.SystemName = "Tour";
        app->m_Identity.SystemSubID = 0xbeef;
        app->m_StatusWord = 0x2a;
    }
    m_Recorder->received.clear();
    Post(new CNMRemoteAppPresenceConfirmation(app,
                                              CNM::BaseRemoteApp::kStatusChanged | CNM::BaseRemoteApp::kAccessChanged));
    Tick();
    EXPECT_EQ(device->GetSystemName(), "Tour");
    EXPECT_EQ(LogLines("System changed"), juce::StringArray("BP 2;System changed;Tour (beef)"));
    EXPECT_EQ(m_Recorder->Count(0x4006), 1);
    ASSERT_EQ(m_Recorder->Count(0x4009), 1);
    for (auto& r : m_Recorder->received)
        if (r.typeId == 0x4009)
            EXPECT_EQ(r.description, "NetworkModelMessages_OnDeviceStatusChange BP 2, CNM Status Chg CNM::RF_*:0xc");
    EXPECT_EQ(m_Model->GetDevices().GetDevicesForSystemName("Tour").size(), 1);
    EXPECT_TRUE(m_Model->GetDevices().GetDevicesForSystemName("Show").isEmpty());

    const auto events = Events();
    ASSERT_GE(events.size(), 2);
    EXPECT_EQ(events[events.size() - 2], "RemoteAppStatusChange;BP 2;0x2a");
    EXPECT_EQ(events[events.size() - 1], "RemoteAppCnCAddressChange;BP 2;10.77.1.9");

    // A confirmation for an application the model does not hold changes nothing.
    m_Recorder->received.clear();
    Post(new CNMRemoteAppPresenceConfirmation(MakeApp("Stranger", 78, 9), 0xFFFF));
    Tick();
    EXPECT_EQ(m_Recorder->Count(0x4009), 0);
}

TEST_F(EventHandlingTest, AChangedStatusWordDrivesTheDevicesToolStatus)
{
    const auto app = MakeApp("BP 4", 78, 6);
    Post(new CNMNewRemoteApp(app));
    Tick();
    auto device = m_Model->GetAllDevices()[0];
    struct Case
    {
        juce::uint32 statusWord;
        int mask;
        int status;
    };
    const Case cases[] = {
        { 0x01008000, CNM::BaseRemoteApp::kStatusChanged, 1 },   // downloading firmware, half way
        { 0x01030000, CNM::BaseRemoteApp::kIdentityChanged, 1 }, // the word alone, without its bit, is not read
        { 0x01030000, CNM::BaseRemoteApp::kStatusChanged, 4 },   // flashing
        { 0x00020000, 0xFFFF, 0 },                               // running again
    };
    for (auto& c : cases)
    {
        {
            const CNM::ScopedLock sl(app->m_Lock);
            app->m_StatusWord = c.statusWord;
        }
        Post(new CNMRemoteAppPresenceConfirmation(app, c.mask));
        EXPECT_EQ(device->GetTarvikStatus(), c.status) << juce::String::toHexString((juce::int64) c.statusWord);
    }
}

TEST_F(EventHandlingTest, PresenceStatusesAreLoggedAndPostedByTheirTable)
{
    const auto app = MakeApp("BP 3", 78, 5);
    Post(new CNMNewRemoteApp(app));
    Tick();
    auto device = m_Model->GetAllDevices()[0];
    device->SetTarvikStatus(5, 0.5f);

    struct Case
    {
        CNM::RemoteAppPresenceStatus status;
        const char* eventText;
        bool posts4008;
        bool wasLostAfter;
    };
    const Case cases[] = {
        { CNM::PS_Lost1st, "PS_Lost1st", false, false },
        { CNM::PS_Lost, "PS_Lost", false, true },
        { CNM::PS_Dead1st, "PS_Dead1st", false, true },
        { CNM::PS_PresenceRestored, "PS_PresenceRestored", true, false },
        { CNM::PS_Present, "PS_Present", true, false },
        { CNM::PS_Dead, "PS_Dead", true, false },
    };
    for (auto& c : cases)
    {
        {
            const CNM::ScopedLock sl(app->m_Lock);
            app->m_PresenceStatus = c.status;
        }
        m_Recorder->received.clear();
        Post(new CNMRemoteAppPresenceStatus(app, c.status));
        EXPECT_EQ(m_Recorder->Count(0x4009), 1) << c.eventText;
        EXPECT_EQ(m_Recorder->Count(0x4008), c.posts4008 ? 1 : 0) << c.eventText;
        EXPECT_EQ(device->m_WasLost, c.wasLostAfter) << c.eventText;
        EXPECT_EQ(Events()[Events().size() - 1], juce::String("RemoteAppPresenceStatusChange;BP 3;") + c.eventText);
        if (c.status == CNM::PS_Lost)
            EXPECT_EQ(device->GetTarvikStatus(), NetworkModelDevice::KS_Idle);
    }
    for (auto& r : m_Recorder->received)
        if (r.typeId == 0x4009)
            EXPECT_EQ(r.description, "NetworkModelMessages_OnDeviceStatusChange BP 3, Presence ");
}

TEST_F(EventHandlingTest, ADeviceBackFromItsResetLeavesResettingHoweverQuickItsRestart)
{
    // The presence steps the engine reports for restarts of different lengths; every one that went silent
    // and came back is no longer "resetting", so that it is polled again. One that never went silent stays.
    struct Case
    {
        const char* what;
        std::vector<CNM::RemoteAppPresenceStatus> steps;
        int statusAfter;
    };
    const std::vector<Case> cases = {
        { "quick: first silence only", { CNM::PS_Lost1st, CNM::PS_PresenceRestored }, NetworkModelDevice::KS_Idle },
        { "slow: full loss", { CNM::PS_Lost1st, CNM::PS_Lost, CNM::PS_PresenceRestored }, NetworkModelDevice::KS_Idle },
        { "back as present", { CNM::PS_Lost1st, CNM::PS_Present }, NetworkModelDevice::KS_Idle },
        { "never silent", { CNM::PS_Present }, NetworkModelDevice::KS_Resetting },
    };
    uint8_t idByte = 20;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto app = MakeApp(c.what, 77, idByte++);
        Post(new CNMNewRemoteApp(app));
        auto device = m_Model->FindDevice(app->GetInstanceID());
        ASSERT_NE(device, nullptr);
        device->GetStateMachine().SetTarvikStatus(KS_Resetting, 0.0f); // as the sent reset leaves it
        ASSERT_EQ(device->GetTarvikStatus(), NetworkModelDevice::KS_Resetting);
        for (const auto step : c.steps)
        {
            {
                const CNM::ScopedLock sl(app->m_Lock);
                app->m_PresenceStatus = step;
            }
            Post(new CNMRemoteAppPresenceStatus(app, step));
        }
        EXPECT_EQ(device->GetTarvikStatus(), c.statusAfter);
    }
}

TEST_F(EventHandlingTest, DiscoveriesTakeOversAndAdapterChanges)
{
    CNM::InstanceID id;
    id.m_Bytes[0] = 7;
    Post(new CNMDiscovery(id, "vtA Ethernet [Fixed IP, 10.77.1.1]", "BP 7", false));
    auto& networks = m_Model->GetPhysicalNetworks();
    EXPECT_TRUE(networks.IsArmed());
    networks.sharedTimerCallback();
    EXPECT_EQ(networks.GetPhysicalNetworkSignatureForDevice(id),
              PhysicalNetworks::GetTextHash("vtA Ethernet [Fixed IP, 10.77.1.1]"));

    Post(new CNMTakeControl("Controller 2", "Show"));
    ASSERT_EQ(m_Recorder->Count(0x4011), 1);
    EXPECT_EQ(m_Recorder->received.back().description, "NetworkModelMessages_OnRemoteTakeOver Controller 2 Show");

    // While not connected, an adapter change only regroups.
    networks.stop();
    Post(new NetworkAdapterChangeDetectorMessage_OnChange());
    EXPECT_TRUE(LogLines("Connect...").isEmpty());
    EXPECT_FALSE(m_Model->GetEngine().IsConnected());
    EXPECT_TRUE(networks.IsArmed());
    EXPECT_LE(networks.GetPeriod(), PhysicalNetworks::FirstGroupingDelayMs);
}
} // namespace

namespace
{
/** Stands for the scenario runner of the library above: records the device events the model forwards. */
class RecordingRunner : public NetworkModelScenarioRunner
{
public:
    static std::unique_ptr<NetworkModelScenarioRunner> Make() { return std::make_unique<RecordingRunner>(); }

    bool IsScenarioRunning() const override { return true; }
    void OnNewRemoteApp(NetworkModelDevice::Ptr device) override { calls.add("new " + device->GetInstanceName()); }
    void OnRemoteAppPresenceStatusChange(NetworkModelDevice::Ptr device) override
    {
        calls.add("presence " + device->GetInstanceName());
    }
    void OnRemoteAppLost(CNM::ReferenceCountedObjectPointer<CNM::RemoteApp> app) override
    {
        calls.add(juce::String("lost ") + app->GetIdentity().InstanceName.c_str());
    }

    static juce::StringArray calls;
};
juce::StringArray RecordingRunner::calls;

/** The model built with a registered scenario runner. */
class ScenarioForwardingTest : public EventHandlingTest
{
protected:
    ScenarioForwardingTest()
    {
        RecordingRunner::calls.clear();
        m_Model->GetEventLog().RemoveNotificationListener(&m_Listener);
        m_Model.reset(); // one model at a time
        NetworkModelScenarioRunner::SetFactory(&RecordingRunner::Make);
        m_Model = std::make_unique<NetworkModel>(&m_Handler);
        m_Model->GetEventLog().AddNotificationListener(&m_Listener);
    }

    ~ScenarioForwardingTest() override { NetworkModelScenarioRunner::SetFactory(nullptr); }
};

TEST_F(ScenarioForwardingTest, DeviceEventsReachTheRunningTaskAndDownloadsAreReported)
{
    const auto app = MakeApp("BP 7", 78, 7);
    Post(new CNMNewRemoteApp(app));
    Post(new CNMNewRemoteApp(app)); // already held: nothing for the task
    EXPECT_EQ(RecordingRunner::calls, juce::StringArray("new BP 7"));

    // A changed identity makes the task see the device go and come back; other changes do not.
    RecordingRunner::calls.clear();
    Post(new CNMRemoteAppPresenceConfirmation(app, CNM::BaseRemoteApp::kAccessChanged));
    Post(new CNMRemoteAppPresenceConfirmation(app, CNM::BaseRemoteApp::kIdentityChanged));
    {
        const CNM::ScopedLock sl(app->m_Lock);
        app->m_PresenceStatus = CNM::PS_Lost1st;
    }
    Post(new CNMRemoteAppPresenceStatus(app, CNM::PS_Lost1st));
    Post(new CNMRemoteAppLost(app));
    Post(new CNMRemoteAppLost(MakeApp("Stranger", 78, 9))); // never held, still told
    EXPECT_EQ(RecordingRunner::calls,
              juce::StringArray({ "lost BP 7", "new BP 7", "presence BP 7", "lost BP 7", "lost Stranger" }));

    // A finished download the cache does not know is still reported to the pages.
    m_Recorder->received.clear();
    Post(new CNMFileDownloaded("/nowhere/a.rlns", false));
    Dispatch();
    ASSERT_EQ(m_Recorder->Count(0x4012), 1);
    for (auto& r : m_Recorder->received)
        if (r.typeId == 0x4012)
            EXPECT_EQ(r.description, "NetworkModelMessages_OnFileDownloaded /nowhere/a.rlns failed");
}
} // namespace

namespace
{
/** The devices named by the call/alarm change messages, in order. */
class CallAlarmRecorder : public MessageHandler
{
public:
    CallAlarmRecorder() : MessageHandler({ NetworkModelMessageTypes::OnDeviceCallAlarmFlagChange }) {}
    void OnMessage(MessageBaseClass* message) override
    {
        devices.add(
            static_cast<NetworkModelMessages_OnDeviceCallAlarmFlagChange*>(message)->m_pDevice->GetInstanceName());
    }
    juce::StringArray devices;
};

/** The model's handling of what devices report besides their presence: call and alarm flags, memory reports
    and version replies. Device files go to the test's folder. */
class DeviceReportsTest : public EventHandlingTest
{
protected:
    DeviceReportsTest()
    {
        NetworkModelDevice::SetFolders(Folder().getChildFile("Log"), Folder().getChildFile("Debug"));
    }
    ~DeviceReportsTest() override { NetworkModelDevice::SetFolders({}, {}); }

    NetworkModelDevice::Ptr AddDevice(const AppPtr& app)
    {
        Post(new CNMNewRemoteApp(app));
        return m_Model->GetDevices().FindDevice(app);
    }

    /** Hands the model's RLN extension a member's discovery record with a call and an alarm word. */
    void Announce(const AppPtr& app, juce::uint32 callWord, juce::uint32 alarmWord)
    {
        CNM::Serializer words;
        for (int i = 0; i < CNM::RLNExtension::kWords; ++i)
            words.AppendU32(i == 1 ? callWord : i == 2 ? alarmWord : 0);
        CNM::MsgDiscovery record;
        record.m_Identity = app->GetIdentity();
        CNM::ApplicationExtension_Descriptor d;
        d.name = "RLNEXT";
        d.receivedData = words.GetBlock().getData();
        d.receivedLength = static_cast<int32_t>(words.GetBlock().getSize());
        record.m_ReceivedDescriptors.push_back(d);
        m_Model->GetEngine().GetRLNExtension()->OnDiscoveryMsg(&record);
    }

    /** A memory report: version, tag/value records as bytes, little-endian. */
    static juce::MemoryBlock Report(std::initializer_list<std::pair<int, std::vector<juce::uint32>>> records,
                                    int version = 1)
    {
        juce::MemoryOutputStream out;
        out.writeByte(static_cast<char>(version));
        for (const auto& r : records)
        {
            out.writeByte(static_cast<char>(r.first));
            for (auto v : r.second)
                out.writeInt(static_cast<int>(v));
        }
        return out.getMemoryBlock();
    }

    static std::vector<juce::uint32> Heap(juce::uint32 first)
    {
        return { first, first + 1, first + 2, first + 3, first + 4, first + 5 };
    }
};

TEST_F(DeviceReportsTest, CallAndAlarmReportsFlagTheMembersTheExtensionLists)
{
    const auto calling = MakeApp("Calling", 78, 1), alarmed = MakeApp("Alarmed", 79, 2),
               quiet = MakeApp("Quiet", 80, 3);
    auto callingDevice = AddDevice(calling), alarmedDevice = AddDevice(alarmed), quietDevice = AddDevice(quiet);
    ASSERT_NE(quietDevice, nullptr);
    // The extension takes the status of the members of the open document's system.
    m_Model->GetEngine().GetRLNExtension()->m_AcceptSystemText = "Show";
    Announce(calling, 0x4, 0);
    Announce(alarmed, 0, 0x1);
    Announce(quiet, 0, 0);

    struct Step
    {
        int typeId;
        MessageBaseClass* message;
        int calling, alarmed;
    };
    const Step steps[] = {
        { 0x3008, new CNMRLNCallStatusChange(0x4), NetworkModelDevice::DeviceCallAlarm_Call, 0 },
        // An alarm report leaves the calls as they are.
        { 0x3009, new CNMRLNAlarmStatusChange(0x1), NetworkModelDevice::DeviceCallAlarm_Call,
          NetworkModelDevice::DeviceCallAlarm_Alarm },
    };
    CallAlarmRecorder changes;
    for (const auto& step : steps)
    {
        changes.devices.clear();
        Post(step.message);
        EXPECT_EQ(callingDevice->m_CallAlarmFlags.load(), step.calling) << step.typeId;
        EXPECT_EQ(alarmedDevice->m_CallAlarmFlags.load(), step.alarmed) << step.typeId;
        EXPECT_EQ(quietDevice->m_CallAlarmFlags.load(), 0) << step.typeId;
        // One message per online device, changed or not.
        EXPECT_EQ(changes.devices, juce::StringArray({ "Calling", "Alarmed", "Quiet" })) << step.typeId;
    }

    // The call ends: the next report clears the flag.
    Announce(calling, 0, 0);
    Post(new CNMRLNCallStatusChange(0));
    EXPECT_EQ(callingDevice->m_CallAlarmFlags.load(), 0);
}

TEST_F(DeviceReportsTest, ADeviceAddedAfterTheReportsTakesItsStateFromThem)
{
    // The extension sees a device's records before the model adds it: its reports then named nobody online.
    m_Model->GetEngine().GetRLNExtension()->m_AcceptSystemText = "Show";
    struct Case
    {
        const char* name;
        juce::uint32 callWord, alarmWord;
        int state;
    };
    const Case cases[] = {
        { "Calling", 0x4, 0, NetworkModelDevice::DeviceCallAlarm_Call },
        { "Alarmed", 0, 0x1, NetworkModelDevice::DeviceCallAlarm_Alarm },
        { "Both", 0x2, 0x2, NetworkModelDevice::DeviceCallAlarm_Alarm },
        { "Quiet", 0, 0, NetworkModelDevice::DeviceCallAlarm_None },
    };
    int serial = 10;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto app = MakeApp(c.name, 78, serial++);
        Announce(app, c.callWord, c.alarmWord);
        CallAlarmRecorder changes;
        auto device = AddDevice(app);
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(device->m_CallAlarmFlags.load(), c.state);
        Dispatch();
        EXPECT_EQ(changes.devices, c.state != 0 ? juce::StringArray(c.name) : juce::StringArray())
            << "one message, only for a change";
    }
}

TEST_F(DeviceReportsTest, OnlySoundMemoryReportsBecomeSamples)
{
    auto device = AddDevice(MakeApp("Station", 77, 5));
    ASSERT_NE(device, nullptr);
    const auto id = device->GetInstanceID();
    auto samples = [&] {
        const juce::ScopedLock sl(device->m_MemoryLock);
        return device->m_MemorySamples.size();
    };

    struct Case
    {
        const char* what;
        const char* name;
        juce::MemoryBlock data;
        bool recorded;
    };
    const Case cases[] = {
        { "another descriptor", "MONEXTX", Report({ { 0x11, Heap(1) } }), false },
        { "another version", "MONEXT", Report({ { 0x11, Heap(1) } }, 2), false },
        { "no heap", "MONEXT", Report({ { 0x01, { 0xFFFFFFFF } } }), false },
        { "a status pending", "MONEXT", Report({ { 0x01, { 5 } }, { 0x11, Heap(1) } }), false },
        { "a stray byte", "MONEXT", Report({ { 0x11, Heap(1) }, { 0x7f, {} } }), false },
        { "a fourth heap", "MONEXT",
          Report({ { 0x11, Heap(1) }, { 0x11, Heap(1) }, { 0x11, Heap(1) }, { 0x11, Heap(1) } }), false },
        { "the last status is none", "MONEXT", Report({ { 0x01, { 5 } }, { 0x01, { 0xFFFFFFFF } }, { 0x11, Heap(1) } }),
          true },
        { "a heap alone", "MONEXT", Report({ { 0x11, Heap(1) } }), true },
    };
    for (const auto& c : cases)
    {
        const auto before = samples();
        m_Model->_OnDescriptor(id, c.name, c.data, 1000000);
        EXPECT_EQ(samples(), before + (c.recorded ? 1 : 0)) << c.what;
    }

    // Through the bus; a device the model does not hold records nothing.
    const auto report = Report({ { 0x11, Heap(1) } });
    Post(new CNMDescriptor("Station", id, "MONEXT", report.getData(), report.getSize()));
    EXPECT_EQ(samples(), 3u);
    CNM::InstanceID stranger;
    stranger.m_Bytes[0] = 99;
    m_Model->_OnDescriptor(stranger, "MONEXT", report, 1000000);
    EXPECT_EQ(samples(), 3u);
}

TEST_F(DeviceReportsTest, MemorySamplesGoToTheFileAtMostEveryTenSeconds)
{
    auto device = AddDevice(MakeApp("Station", 77, 6));
    ASSERT_NE(device, nullptr);
    const auto id = device->GetInstanceID();
    const auto file = device->m_MemoryStatisticsFile;
    ASSERT_EQ(file.getParentDirectory(), Folder().getChildFile("Debug"));
    ASSERT_EQ(device->m_MemoryStatistics.size(), 12u); // two heaps of six series

    juce::StringArray header("X");
    for (const char* heap : { "Ext SDRAM", "Int SRAM" })
        for (const char* series : { " - TotalHeap", " - AvailableHeap", " - FreeBlockCount", " - AllocatedBlockCount",
                                    " - TotalAllocation", " - LargestBlockSize" })
            header.add(juce::String(heap) + series);
    const auto line = [](const char* x, juce::uint32 first, bool secondHeap) {
        juce::StringArray fields(x);
        for (juce::uint32 i = 0; i < 12; ++i)
            fields.add(juce::String(i < 6 ? first + i : secondHeap ? first + 100 + i - 6 : 0) + ".000");
        return fields.joinIntoString(";") + "\r\n";
    };

    const juce::uint32 start = 5000000;
    m_Model->_OnDescriptor(id, "MONEXT", Report({ { 0x11, Heap(10) } }), start);
    const auto first = header.joinIntoString(";") + "\r\n" + line("0.000", 10, false);
    EXPECT_EQ(file.loadFileAsString(), first);

    // Within 10000 ms of the export the samples wait; at 10001 ms every waiting sample is written, in order.
    m_Model->_OnDescriptor(id, "MONEXT", Report({ { 0x11, Heap(20) }, { 0x11, Heap(120) } }), start + 4000);
    m_Model->_OnDescriptor(id, "MONEXT", Report({ { 0x11, Heap(30) } }), start + 10000);
    EXPECT_EQ(file.loadFileAsString(), first);
    m_Model->_OnDescriptor(id, "MONEXT", Report({ { 0x11, Heap(40) } }), start + 10001);
    EXPECT_EQ(file.loadFileAsString(),
              first + line("4000.000", 20, true) + line("10000.000", 30, false) + line("10001.000", 40, false));

    // A file that cannot be written keeps its samples for the next export; an emptied file gets its header again.
    ASSERT_TRUE(file.deleteFile());
    ASSERT_TRUE(file.createDirectory());
    m_Model->_OnDescriptor(id, "MONEXT", Report({ { 0x11, Heap(50) } }), start + 20002);
    ASSERT_TRUE(file.deleteRecursively());
    ASSERT_TRUE(file.create());
    m_Model->_OnDescriptor(id, "MONEXT", Report({ { 0x11, Heap(60) } }), start + 30003);
    EXPECT_EQ(file.loadFileAsString(),
              header.joinIntoString(";") + "\r\n" + line("20002.000", 50, false) + line("30003.000", 60, false));
}

TEST_F(DeviceReportsTest, AVersionReplyBelowTheMandatoryFirmwareOfTheActiveNetworkIsReported)
{
    m_Handler.mandatory[77] = 0x02050030;
    m_Handler.mandatory[78] = 0x02050030;
    auto& networks = m_Model->GetPhysicalNetworks();
    // An adapter this host does not have: its devices count as reachable.
    const juce::String adapter = "gone0 Ethernet [Fixed IP, 10.77.1.1]", other = "gone1 Ethernet [Fixed IP, 10.77.2.1]";

    struct Case
    {
        const char* what;
        uint32_t type;
        juce::uint64 version;
        bool onActive;
        bool reported;
    };
    const Case cases[] = {
        { "older", 77, 0x1234567802050012ull, true, true },
        { "the mandatory version", 77, 0x02050030, true, false },
        { "newer", 78, 0x02060000, true, false },
        { "no version yet", 77, 0, true, false },
        { "a type without mandatory firmware", 80, 0x01000000, true, false },
        { "older on another network", 77, 0x02050012, false, false },
    };
    uint8_t idByte = 20;
    for (const auto& c : cases)
    {
        const auto app = MakeApp(c.what, c.type, ++idByte);
        {
            const CNM::ScopedLock sl(app->m_Lock);
            app->m_VersionInfo = c.version;
        }
        auto device = AddDevice(app);
        ASSERT_NE(device, nullptr) << c.what;
        networks.OnDiscovery(app->GetInstanceID(), c.onActive ? adapter : other);
        networks.sharedTimerCallback();
        networks.SetActivePhysicalNetworkSignature(PhysicalNetworks::GetTextHash(adapter));

        m_Handler.tooOld.clear();
        Post(new CNMRemoteAppVersionInfoReply(device));
        EXPECT_EQ(m_Handler.tooOld.size(), c.reported ? 1u : 0u) << c.what;
        if (c.reported && ! m_Handler.tooOld.empty())
            EXPECT_EQ(m_Handler.tooOld[0], device.get());
    }

    // Heard through no adapter: not accessible, not considered.
    const auto unheard = MakeApp("unheard", 77, 90);
    {
        const CNM::ScopedLock sl(unheard->m_Lock);
        unheard->m_VersionInfo = 0x02050012;
    }
    auto device = AddDevice(unheard);
    m_Handler.tooOld.clear();
    Post(new CNMRemoteAppVersionInfoReply(device));
    EXPECT_TRUE(m_Handler.tooOld.empty());
}
} // namespace

namespace
{
TEST_F(DeviceReportsTest, ANewDevicesConfigurationIsFollowedFromItsFirstRecord)
{
    // The engine reports a new device before the record that places it on an adapter; the configuration is
    // followed from that record, not from the device's next announcement a period later.
    auto& cache = m_Model->GetRemoteSystemFileCache();
    cache.Start();
    const auto app = MakeApp("Station", 77, 41, 0x5EED0002);
    Post(new CNMNewRemoteApp(app));
    EXPECT_TRUE(cache.GetItems().isEmpty()) << "on no adapter yet";
    Post(new CNMDiscovery(app->GetInstanceID(), "gone0 Ethernet [Fixed IP, 10.77.1.1]", "Station", false));
    const auto items = cache.GetItems();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0]->m_ConfigId, 0x5EED0002u);
    EXPECT_TRUE(items[0]->m_Downloading);
}

TEST_F(DeviceReportsTest, ADeviceIsReadyOnlyOnceAnAdapterThatReachesItHeardIt)
{
    const auto app = MakeApp("Station", 77, 40);
    {
        const CNM::ScopedLock sl(app->m_Lock);
        app->m_PresenceStartMs = 1000;
        app->m_PresenceStatus = CNM::PS_Present;
    }
    auto device = AddDevice(app);
    ASSERT_NE(device, nullptr);
    EXPECT_FALSE(device->IsReadyToCommunicateAt(5000)) << "heard through no adapter";

    // An adapter this host does not have reaches every address.
    m_Model->GetPhysicalNetworks().OnDiscovery(app->GetInstanceID(), "gone0 Ethernet [Fixed IP, 10.77.1.1]");
    EXPECT_TRUE(device->IsReadyToCommunicateAt(5000));
    EXPECT_FALSE(device->IsReadyToCommunicateAt(3000)) << "heard for exactly 2000 ms";
}
} // namespace
