// The network model's handling of the engine bridge's messages, fed through the bus with remote applications
// made up in the test; the model is not connected.
#include "network/CNMWrapperMessages.h"
#include "network/NetworkAdapterChangeDetector.h"
#include "tests/network/NetworkModelFixture.h"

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
