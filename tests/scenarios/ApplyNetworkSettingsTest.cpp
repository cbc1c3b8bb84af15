/*
 * Drives the two network-settings tasks of a scenario runner pass by pass against made-up devices,
 * and checks what they send, post and log. The fixture builds the runner on a FakeConfigAccess,
 * picks both tasks out of its list and keeps a raw pointer to the fake, so each test can change a
 * device between passes. Device puts a device into the scenario and Entry gives it an address in
 * the document; the difference between the two decides whether a task acts. Run(true) starts a
 * task afresh and Run(false) continues it, while the clock moves just when a test advances it.
 */
#include "foundation/ThrottledNotificationManager.h"
#include "scenarios/MainMenuMessage_ShowAdvancedNetworkSettingsFromScenario.h"
#include "scenarios/NMDST_ApplyNetworkSettingsV2.h"
#include "scenarios/NMDST_ApplyNetworkSettingsV2_Precheck.h"
#include "scenarios/NetworkModelDeviceScenarios.h"
#include "tests/scenarios/FakeConfigAccess.h"
#include "tests/scenarios/ScenariosFixture.h"

namespace
{
using namespace scenariostest;
// The task asks to be run again after 1000 ms, which is why Pass moves the clock by exactly that
// much before the next run.
constexpr int kAgain = StateMachine_Task::RC_Retry1000ms;
constexpr int kNext = StateMachine_Task::RC_Done;
constexpr int kCancel = StateMachine_Task::RC_Failed;

KIP Address(const char* text)
{
    KIP ip;
    ip.SetFromString(text);
    return ip;
}

/** The precheck and the apply task of a runner on made-up devices and a document of the 10.0.0.0/24 system. */
class ApplyNetworkSettingsTest : public ScenariosTest
{
protected:
    // The runner takes ownership of the access object, so `devices` is valid only as long as the
    // runner lives. The tasks are found by their type and not by their place in the list; a task
    // that isn't there leaves its pointer null, which the first two tests assert against.
    ApplyNetworkSettingsTest()
    {
        auto access = std::make_unique<FakeConfigAccess>();
        devices = access.get();
        runner = std::make_unique<NetworkModelDeviceScenarios>(std::move(access));
        for (auto* t : runner->GetTasks())
        {
            if (auto* p = dynamic_cast<NMDST_ApplyNetworkSettingsV2_Precheck*>(t))
                precheck = p;
            if (auto* a = dynamic_cast<NMDST_ApplyNetworkSettingsV2*>(t))
                apply = a;
        }
        document = new SystemFile();
        document->m_ManualIPForDevices = true;
        document->m_NetworkAddress = Address("10.0.0.0");
        document->m_NetworkMask = Address("255.255.255.0");
        document->m_Gateway = Address("10.0.0.254");
        runner->m_pSystemFile = document;
    }

    // The runner goes first, while the document and the throttle manager still exist. Left to the
    // members' reverse order of declaration, the fixture's hold on the document would be released
    // before the runner was destroyed.
    ~ApplyNetworkSettingsTest() override { runner.reset(); }

    /** A device of the scenario at `ip`, reporting these settings. */
    FakeConfigAccess::Extra& Device(const char* name, const char* ip, bool dhcp, const char* configured,
                                    const char* mask = "255.255.255.0", const char* gateway = "10.0.0.254")
    {
        // The address a device is heard at and the address in its settings record are separate
        // values here, so a test can make them disagree. The returned record stays valid when more
        // devices are added, and a test can keep it and change the settings later.
        runner->m_DeviceIDs.add(devices->Add(name, 77).id);
        (*devices)[name].ip = ip;
        auto& x = devices->X(name);
        x.settings.dhcp = dhcp;
        x.settings.ip = Address(configured);
        x.settings.mask = Address(mask);
        x.settings.gateway = Address(gateway);
        x.settings.text = juce::String(dhcp ? "1," : "0,") + configured + "," + mask + "," + gateway;
        return x;
    }

    // Gives the device of this name an address in the document; devices and entries are matched by
    // name, so both must be spelled alike.
    void Entry(const char* name, const char* address)
    {
        auto* entry = new KDeviceInstance(document.get(), name);
        entry->m_Address = Address(address);
        document->m_DeviceInstances.Add(entry);
    }

    juce::String Items()
    {
        juce::StringArray items;
        for (auto* item : apply->GetItems())
        {
            auto* ans = dynamic_cast<NMDST_ApplyNetworkSettingsV2::ANSItem*>(item);
            items.add(item->m_Name + ":" + juce::String(ans->m_Mode) + ":" + ans->m_TargetIP.ToString());
        }
        return items.joinIntoString(",");
    }

    /** How often a device was flagged for a reset. */
    int Flags()
    {
        int flags = 0;
        for (const auto& line : devices->journal)
            flags += line.startsWith("KS_ResetPending") ? 1 : 0;
        return flags;
    }

    /** One pass a second later. */
    int Pass()
    {
        devices->Advance(1000);
        return apply->Run(false);
    }

    // Declared first and so destroyed last, after the document that notifies through it.
    ThrottledNotificationManager throttles; // the document's change notifications
    FakeConfigAccess* devices = nullptr;
    std::unique_ptr<NetworkModelDeviceScenarios> runner;
    SystemFile::Ptr document;
    NMDST_ApplyNetworkSettingsV2_Precheck* precheck = nullptr;
    NMDST_ApplyNetworkSettingsV2* apply = nullptr;
};

TEST_F(ApplyNetworkSettingsTest, ThePrecheckStopsForDevicesWithoutAnAddressOutsideTheNetwork)
{
    ASSERT_NE(precheck, nullptr);
    EXPECT_EQ(precheck->GetName(), "NMDST_ApplyNetworkSettingsV2_Precheck");
    juce::Array<CNM::InstanceID> posted;
    BusRecorder bus({ 0x1007 });
    // The IDs are copied inside the callback, so the test can compare them after the loop has
    // delivered the message.
    bus.onMessage = [&](MessageBaseClass* m) {
        posted = static_cast<MainMenuMessage_ShowAdvancedNetworkSettingsFromScenario*>(m)->m_DeviceIDs;
    };

    EXPECT_EQ(precheck->Run(true), kNext); // no devices
    Device("entered", "192.168.1.9", false, "192.168.1.9");
    Entry("entered", "10.0.0.50");
    Device("inside", "10.0.0.7", true, "10.0.0.7");
    Device("outside", "192.168.1.10", true, "192.168.1.10");
    Device("offline", "192.168.1.11", true, "192.168.1.11");
    (*devices)["offline"].present = false;

    // Without manual addresses the device outside the network is no obstacle. The loop still runs
    // for 50 ms, because a message is delivered through it and an empty list checked at once would
    // prove nothing.
    document->m_ManualIPForDevices = false;
    EXPECT_EQ(precheck->Run(true), kNext);
    m_Loop.RunFor(50);
    EXPECT_TRUE(bus.seen.isEmpty());

    document->m_ManualIPForDevices = true;
    // Set by hand so that the later check can tell that the precheck itself took the progress
    // display down before stopping.
    devices->progressShown = true;
    EXPECT_EQ(precheck->Run(true), kCancel);
    // The same request again while the first is pending is dropped by the bus.
    EXPECT_EQ(precheck->Run(false), kCancel);
    m_Loop.RunFor(50);
    EXPECT_EQ(bus.seen.joinIntoString(","), "0x1007 Msg_ShowAdvancedNetworkSettingsFromScenario");
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(posted[0], (*devices)["outside"].id);
    EXPECT_FALSE(devices->progressShown);
    EXPECT_TRUE(devices->journal.isEmpty()); // nothing was sent
}

// First DHCP is wanted and then fixed addresses. In both rounds the task makes an item just for
// the devices whose state differs from what the document asks, and it finishes at once when there
// is none.
TEST_F(ApplyNetworkSettingsTest, OnlyDevicesWhoseSettingsDifferGetAnItem)
{
    ASSERT_NE(apply, nullptr);
    Device("dhcp", "10.0.0.3", true, "10.0.0.3");
    Device("fixed", "10.0.0.4", false, "10.0.0.4");
    // With manual addresses off DHCP is the goal, so "dhcp" is right already and "fixed" gets an
    // item with no target address.
    document->m_ManualIPForDevices = false;
    EXPECT_EQ(apply->Run(true), kAgain);
    EXPECT_EQ(Items(), "fixed:0:0.0.0.0");
    EXPECT_EQ(devices->progressTexts.joinIntoString(","), "Applying network settings...");

    struct Case
    {
        const char* name;
        const char* heardAt;
        bool dhcp;
        const char* configured;
        const char* mask;
        const char* gateway;
    };
    const Case cases[] = {
        { "same", "10.0.0.10", false, "10.0.0.10", "255.255.255.0", "10.0.0.254" },
        { "inDHCP", "10.0.0.11", true, "10.0.0.11", "255.255.255.0", "10.0.0.254" },
        { "heardElsewhere", "10.0.0.99", false, "10.0.0.12", "255.255.255.0", "10.0.0.254" },
        { "otherConfigured", "10.0.0.13", false, "10.0.0.99", "255.255.255.0", "10.0.0.254" },
        { "otherMask", "10.0.0.14", false, "10.0.0.14", "255.255.0.0", "10.0.0.254" },
        { "otherGateway", "10.0.0.15", false, "10.0.0.15", "255.255.255.0", "10.0.0.1" },
        { "noEntry", "10.0.0.16", true, "10.0.0.16", "255.255.255.0", "10.0.0.254" },
    };
    // Takes the two devices of the first round out of the scenario; the fake still knows them.
    runner->m_DeviceIDs.clear();
    int last = 9;
    for (const auto& c : cases)
    {
        Device(c.name, c.heardAt, c.dhcp, c.configured, c.mask, c.gateway);
        if (juce::String(c.name) != "noEntry")
            Entry(c.name, ("10.0.0." + juce::String(++last)).toRawUTF8());
    }
    document->m_ManualIPForDevices = true;
    EXPECT_EQ(apply->Run(true), kAgain);
    EXPECT_EQ(Items(), "inDHCP:1:10.0.0.11,heardElsewhere:1:10.0.0.12,otherConfigured:1:10.0.0.13,"
                       "otherMask:1:10.0.0.14,otherGateway:1:10.0.0.15");

    // Everything in place: nothing to do.
    runner->m_DeviceIDs.clear();
    runner->m_DeviceIDs.add((*devices)["same"].id);
    EXPECT_EQ(apply->Run(true), kNext);
}

// Follows one device through two full rounds: settings sent, reset flagged, device back, record
// queried and compared. The first round ends with a wrong record and leads to a second, the second
// with a right one and leads to the end.
TEST_F(ApplyNetworkSettingsTest, SettingsAreSentThenCheckedAfterTheRestartAndSentAgainWhenWrong)
{
    auto& station = Device("Station", "10.0.0.9", true, "10.0.0.9");
    Entry("Station", "10.0.0.50");
    ASSERT_EQ(apply->Run(true), kAgain);
    EXPECT_EQ(
        apply->GetStatusDescription(),
        "Set Cfg(1) Waiting(0) Reset(0) Delayed Reset(0) Waiting(0) Lost(0) Recovered(0) Done(0) Start again(0) ");

    // The steps up to the return take one pass each, so the order of these lines matters. The
    // address may change only after the reset was flagged, since the new address is what shows
    // that the device has restarted.
    auto restart = [&](const char* comesBackAt) {
        EXPECT_EQ(Pass(), kAgain); // sent
        EXPECT_EQ(Pass(), kAgain); // to be reset
        EXPECT_EQ(Pass(), kAgain); // flagged
        (*devices)["Station"].ip = comesBackAt;
        EXPECT_EQ(Pass(), kAgain); // back with another address: recovered
    };

    // It comes back at the new address, but still in DHCP: sent again. Its settings are judged only once
    // it has answered the query made after its return.
    restart("10.0.0.50");
    // This pass sends the query, which makes the record invalid, so the item has to stay in
    // IS_Recovered. Only after Answer does the next pass compare the record.
    EXPECT_EQ(Pass(), kAgain);
    EXPECT_EQ(apply->GetItems()[0]->m_State, NMDST_ApplyNetworkSettingsV2::IS_Recovered);
    EXPECT_TRUE(devices->journal.contains("query settings Station"));
    devices->Answer("Station");
    EXPECT_EQ(Pass(), kAgain);
    EXPECT_EQ(apply->GetItems()[0]->m_State, NMDST_ApplyNetworkSettingsV2::IS_StartAgain);
    const auto wrong = LogLines("Wrong network settings after recover, resend");
    ASSERT_EQ(wrong.size(), 1);
    EXPECT_TRUE(wrong[0].endsWith("Station,1,10.0.0.9,255.255.255.0,10.0.0.254 wrong DHCP wrong IP"));

    // The second time the settings take; until the device answers, the old record is not taken for its word.
    EXPECT_EQ(Pass(), kAgain); // starts again
    (*devices)["Station"].ip = "10.0.0.9";
    restart("10.0.0.50");
    EXPECT_EQ(Pass(), kAgain); // asks
    // The record has the right values from here on but is still marked unanswered. The next pass
    // must therefore not accept it, which shows that the task goes by the validity and not just by
    // the contents.
    station.settings.dhcp = false;
    station.settings.ip = Address("10.0.0.50");
    EXPECT_EQ(Pass(), kAgain); // no answer yet
    EXPECT_EQ(apply->GetItems()[0]->m_State, NMDST_ApplyNetworkSettingsV2::IS_Recovered);
    devices->Answer("Station");
    EXPECT_EQ(Pass(), kAgain); // checked: done
    // The pass that finds the settings right still asks for another run; the one after it, with no
    // item left to work on, ends the task.
    EXPECT_EQ(Pass(), kNext);
    EXPECT_EQ(station.sentSettings.joinIntoString("|"),
              "0,10.0.0.50,255.255.255.0,10.0.0.254|0,10.0.0.50,255.255.255.0,10.0.0.254");
    const auto sent = LogLines("Set Fixed IP mode");
    ASSERT_EQ(sent.size(), 2);
    EXPECT_TRUE(sent[0].endsWith("Station,IP:10.0.0.50,Mask:255.255.255.0,GW:10.0.0.254"));
    EXPECT_EQ(Flags(), 2);
}

// Covers the way to DHCP and the repeated query. The device starts with a fixed address and no
// entry, so all that is sent is the DHCP flag with zero addresses.
TEST_F(ApplyNetworkSettingsTest, ADeviceThatDoesNotAnswerIsAskedAgainEveryTwoSeconds)
{
    auto& station = Device("Station", "10.0.0.9", false, "10.0.0.9");
    document->m_ManualIPForDevices = false;
    ASSERT_EQ(apply->Run(true), kAgain);
    EXPECT_EQ(Pass(), kAgain);
    EXPECT_EQ(station.sentSettings.joinIntoString("|"), "1,0.0.0.0,0.0.0.0,0.0.0.0");
    EXPECT_EQ(LogLines("Set DHCP mode").size(), 1);
    EXPECT_EQ(Pass(), kAgain);
    EXPECT_EQ(Pass(), kAgain);
    (*devices)["Station"].ip = "10.0.0.77";
    EXPECT_EQ(Pass(), kAgain); // back
    // The first of these seven passes asks. Two passes later exactly 2000 ms have gone by, which
    // isn't yet more than two seconds, so the fourth pass asks again and, by the same count, the
    // seventh: three queries and two log lines.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(Pass(), kAgain);
    // Asked at the first check, then again each time more than two seconds passed without an answer.
    EXPECT_EQ(LogLines("Failed to receive network settings after 2 sec, query again").size(), 2);
    int queries = 0;
    for (const auto& line : devices->journal)
        queries += line == "query settings Station" ? 1 : 0;
    EXPECT_EQ(queries, 3);
    station.settings.dhcp = true;
    devices->Answer("Station");
    EXPECT_EQ(Pass(), kAgain);
    EXPECT_EQ(Pass(), kNext);
}
} // namespace
