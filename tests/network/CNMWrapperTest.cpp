/*
 * Checks what CNMWrapper puts on the message bus when the network engine calls it. The tests call
 * the engine's callbacks directly, then Dispatch delivers the posted messages to a recorder, whose
 * ids, names and descriptions are compared. Nothing is recorded before Dispatch, so a test may
 * destroy the callback's arguments first to show that messages own what they carry. The last tests
 * cover the choice of the device whose confirmations set the blink phase, also from several
 * threads.
 */
#include <thread>

#include "foundation/BlinkingTimerManager.h"
#include "network/CNMWrapper.h"
#include "network/CNMWrapperMessages.h"
#include "network/NetworkModelMessages.h"
#include "protocol/CNMMessages.h"
#include "protocol/CNMMsgDiscovery.h"
#include "tests/network/NetworkTestSupport.h"

namespace
{
using networktest::MakeIdentity;
using networktest::MakeRemoteApp;

/** An engine bridge that never connects: its callbacks are called as the engine's threads would. */
class CNMWrapperTest : public networktest::BusTest
{
protected:
    // GoogleTest builds a new fixture for each test, so device counts, connect time and blink
    // reference start fresh every time.
    CNMWrapper m_Bridge;
};

TEST_F(CNMWrapperTest, OnlyTheMakersDevicesAreForwarded)
{
    struct Case
    {
        const char* what;
        uint32_t brand, deviceType;
        bool admitted;
    };
    // Brand 2 is let through, even with the unlisted type 82, but not with type 8; type 78 is
    // refused under brand 3.
    const Case cases[] = {
        { "beltpack", 2, 78, true },     { "wireless client", 2, 255, true }, { "unlisted type", 2, 82, true },
        { "another tool", 2, 8, false }, { "another brand", 3, 78, false },   { "no brand", 0, 0, false },
    };
    // Gives every case its own instance, so no case can be taken for a device seen in an earlier
    // one.
    uint8_t idByte = 1;
    for (auto& c : cases)
    {
        m_Recorder->received.clear();
        auto app = MakeRemoteApp(MakeIdentity(c.what, c.brand, c.deviceType, idByte++));
        m_Bridge.OnNewRemoteApp(app);
        m_Bridge.OnRemoteAppPresenceConfirmation(app, 4);
        EXPECT_TRUE(m_Bridge.OnRemoteAppPresenceStatus(app, CNM::PS_Lost));
        m_Bridge.OnRemoteAppLost(app);
        Dispatch();
        // An admitted device is both the first and the last of its type within its case, so 0x4004
        // and 0x4005 come once each, next to the four messages about the device itself.
        const int expected = c.admitted ? 1 : 0;
        for (int id : { 0x3001, 0x3002, 0x3003, 0x3004 })
            EXPECT_EQ(m_Recorder->Count(id), expected) << c.what << " " << id;
        EXPECT_EQ(m_Recorder->Count(0x4004), expected) << c.what;
        EXPECT_EQ(m_Recorder->Count(0x4005), expected) << c.what;
    }
}

TEST_F(CNMWrapperTest, TheFirstAndLastDeviceOfATypeFrameItsMessages)
{
    auto first = MakeRemoteApp(MakeIdentity("Station 1", 2, 77, 1));
    auto second = MakeRemoteApp(MakeIdentity("Station 2", 2, 77, 2));
    auto odd = MakeRemoteApp(MakeIdentity("Odd", 2, 82, 3));

    m_Bridge.OnNewRemoteApp(first);
    m_Bridge.OnNewRemoteApp(second);
    m_Bridge.OnNewRemoteApp(odd);
    Dispatch();
    // Type 77 is announced once, ahead of its first device, and the second station adds only its
    // own 0x3001. Type 82 gets an announcement too, but under 0x0 instead of its own number; 77
    // shows as 0x4d.
    EXPECT_EQ(m_Recorder->Ids(), (std::vector<int> { 0x4004, 0x3001, 0x3001, 0x4004, 0x3001 }));
    EXPECT_EQ(m_Recorder->received[0].description, "NetworkModelMessages_OnNewDeviceType 0x4d");
    EXPECT_EQ(m_Recorder->received[1].description, "CNMNewRemoteApp Station 1");
    EXPECT_EQ(m_Recorder->received[3].description, "NetworkModelMessages_OnNewDeviceType 0x0");
    EXPECT_EQ(m_Bridge.GetDeviceTypePresenceMonitor().GetCount(77), 2);

    // A disconnect does not reset the counts.
    m_Bridge.OnDisconnect();
    Dispatch();
    // Throws away what the disconnect posted, so the next list holds only the effect of the loss.
    m_Recorder->received.clear();
    m_Bridge.OnRemoteAppLost(first);
    Dispatch();
    // One of two stations is still counted, so the type isn't reported lost yet.
    EXPECT_EQ(m_Recorder->Ids(), (std::vector<int> { 0x3002 }));

    m_Recorder->received.clear();
    m_Bridge.OnRemoteAppLost(second);
    m_Bridge.OnRemoteAppLost(second); // a second loss of a code no longer counted changes nothing
    Dispatch();
    // The type's loss is posted before that of its last device, and the repeated call adds neither
    // message nor a negative count.
    EXPECT_EQ(m_Recorder->Ids(), (std::vector<int> { 0x4005, 0x3002 }));
    EXPECT_EQ(m_Recorder->received[0].description, "NetworkModelMessages_OnDeviceTypeLost 0x4d");
    EXPECT_EQ(m_Bridge.GetDeviceTypePresenceMonitor().GetCount(77), 0);
}

TEST_F(CNMWrapperTest, EngineCallbacksPostTheirMessagesWithTheirNames)
{
    CNM::InstanceID sender;
    // Only the first of the 16 bytes is set, which gives "ab" followed by 30 zeros in the
    // description checked below.
    sender.m_Bytes[0] = 0xab;
    CNM::MsgTest test;
    test.m_First = 1;
    test.m_Second = 2;

    m_Bridge.OnTestMessage(sender, &test);
    m_Bridge.OnRLNUsedPartylineChange(3, 4);
    m_Bridge.OnRLNCallStatusChange(1);
    m_Bridge.OnRLNAlarmStatusChange(2);
    m_Bridge.OnRLNFlagsStatusChange(3);
    m_Bridge.OnRLNSystemGPOStatesChange(4);
    m_Bridge.OnRLNKillPartyline(5);
    Dispatch();

    struct Expected
    {
        int typeId, category;
        const char* name;
    };
    // The rows follow the order of the calls above, as the messages are matched by index. The
    // blank at the end of two names is part of the name and is compared too.
    const Expected expected[] = {
        { 0x3000, 3, "CNMTestMessage" },           { 0x3007, 5, "CNMRLNUsedPartylineChange" },
        { 0x3008, 5, "CNMRLNCallStatusChange" },   { 0x3009, 5, "CNMRLNAlarmStatusChange" },
        { 0x300a, 5, "CNMRLNFlagsStatusChange " }, { 0x300b, 5, "CNMRLNSystemGPOStatesChange" },
        { 0x300c, 5, "CNMRLNKillPartyline " },
    };
    ASSERT_EQ(m_Recorder->received.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i)
    {
        EXPECT_EQ(m_Recorder->received[i].typeId, expected[i].typeId);
        EXPECT_EQ(m_Recorder->received[i].category, expected[i].category);
        EXPECT_EQ(m_Recorder->received[i].name, juce::String(expected[i].name));
    }
    EXPECT_EQ(m_Recorder->received[0].description, "CNMTestMessage ab000000000000000000000000000000");
    EXPECT_EQ(m_Recorder->received[1].description, "CNMRLNUsedPartylineChange");
}

TEST_F(CNMWrapperTest, ConnectAndDisconnectStampTheConnectTime)
{
    // Taken before the call and compared with "at least", since both readings may fall in the same
    // millisecond. After a disconnect the time is 0.
    const auto before = juce::Time::currentTimeMillis();
    m_Bridge.OnConnect();
    EXPECT_GE(m_Bridge.GetConnectTime(), before);
    m_Bridge.OnDisconnect();
    EXPECT_EQ(m_Bridge.GetConnectTime(), 0);
    Dispatch();
    EXPECT_EQ(m_Recorder->Ids(), (std::vector<int> { 0x4001, 0x4003 }));
}

TEST_F(CNMWrapperTest, ATakeControlClaimNeedsTheElectionExtension)
{
    m_Bridge.SystemControllerElectionExtension_OnTakeControl("DESK-7", "anna");
    Dispatch();
    EXPECT_EQ(m_Recorder->Count(0x300d), 0);

    // Handing over the extension also makes the bridge its listener. The same claim that posted
    // nothing above now gives exactly one message.
    m_Bridge.SetElectionExtension(std::make_unique<CNM::SystemControllerElectionExtension>());
    EXPECT_EQ(m_Bridge.GetElectionExtension()->m_pListener, &m_Bridge);
    m_Bridge.SystemControllerElectionExtension_OnTakeControl("DESK-7", "anna");
    Dispatch();
    ASSERT_EQ(m_Recorder->Count(0x300d), 1);
    EXPECT_EQ(m_Recorder->received.back().category, 6);
}

TEST_F(CNMWrapperTest, DiscoveryRecordsPerInterfaceAndOneCopiedDescriptor)
{
    CNM::NetworkInterface eth0, eth1;
    eth0.m_Name = "eth0";
    eth0.m_Address = CNM::IPAddress(10, 77, 1, 1);
    eth1.m_Name = "eth1";
    eth1.m_Address = CNM::IPAddress(10, 77, 2, 1);

    {
        std::vector<uint8_t> received { 9, 8, 7, 6 };
        CNM::MsgDiscovery record;
        record.m_Identity = MakeIdentity("Beltpack 1", 2, 78, 1);
        CNM::ApplicationExtension_Descriptor monitoring;
        monitoring.name = "MONEXT";
        monitoring.receivedData = received.data();
        monitoring.receivedLength = static_cast<int32_t>(received.size());
        record.m_ReceivedDescriptors.push_back(monitoring);
        // The engine follows the instance (it made its application from this record before passing it on).
        bool inserted = false;
        // The bridge passes on records only for instances in this list, so without this step the
        // beltpack's messages below would not appear.
        m_Bridge.GetRemoteApps().InsertSorted(
            new CNM::BaseRemoteApp(4, record.m_Identity, "host", CNM::IPAddress(), 10210, nullptr, nullptr), inserted);
        ASSERT_TRUE(inserted);

        m_Bridge.OnDiscoveryMsg(&eth0, &record, false);
        m_Bridge.OnDiscoveryMsg(&eth1, &record, true);

        CNM::MsgDiscovery other;
        other.m_Identity = MakeIdentity("Tool", 2, 8, 2);
        other.m_ReceivedDescriptors.push_back(monitoring);
        // The tool carries the same descriptor but has type 8, so neither a discovery nor a
        // descriptor message may come from it.
        m_Bridge.OnDiscoveryMsg(&eth0, &other, false);

        // The receive buffer goes before the bus dispatches: the messages hold their own copies.
        std::fill(received.begin(), received.end(), 0);
        received.clear();
        received.shrink_to_fit();
    }
    Dispatch();
    // The beltpack was seen on two interfaces, which gives two discovery messages, but its
    // descriptor is posted once, right after the first.
    EXPECT_EQ(m_Recorder->Ids(), (std::vector<int> { 0x3005, 0x3006, 0x3005 }));
    EXPECT_EQ(m_Recorder->received[0].description,
              "CNMDiscovery " + juce::String(eth0.GetAdapterFullName().c_str()) + " Beltpack 1");
    EXPECT_EQ(m_Recorder->received[1].description, "CNMDescriptor Beltpack 1");
    EXPECT_EQ(m_Recorder->received[2].description,
              "CNMDiscovery " + juce::String(eth1.GetAdapterFullName().c_str()) + " Beltpack 1");
    ASSERT_EQ(m_Recorder->descriptorBytes.size(), 1u);
    // The original bytes must arrive although the buffer was zeroed and released before the
    // dispatch; a message that kept only the pointer would not deliver them reliably.
    EXPECT_EQ(m_Recorder->descriptorBytes[0], juce::MemoryBlock("\x09\x08\x07\x06", 4));
}

TEST_F(CNMWrapperTest, RecordsOfAnInstanceTheEngineRefusedAreNotPassedOn)
{
    CNM::MsgDiscovery record;
    // Brand 2 and type 78 pass the brand and type check, so the missing entry in the bridge's list
    // of applications is the only reason for the silence.
    record.m_Identity = MakeIdentity("Flood 1", 2, 78, 7);
    m_Bridge.OnDiscoveryMsg(nullptr, &record, false);
    Dispatch();
    EXPECT_EQ(m_Recorder->Count(0x3005), 0);
}

TEST_F(CNMWrapperTest, MessagesKeepTheirRemoteApplicationAlive)
{
    {
        // The test's own reference ends with this block, before the dispatch. The name can be read
        // afterwards only because the message holds a reference too.
        auto app = MakeRemoteApp(MakeIdentity("Station 9", 2, 79, 9));
        m_Bridge.OnNewRemoteApp(app);
    }
    Dispatch();
    ASSERT_EQ(m_Recorder->Count(0x3001), 1);
    EXPECT_EQ(m_Recorder->received.back().description, "CNMNewRemoteApp Station 9");
}

TEST_F(CNMWrapperTest, TheSmallestConfirmingDeviceSetsTheBlinkPhase)
{
    BlinkingTimerManager blinking;
    auto id = [](uint8_t first) {
        CNM::InstanceID result;
        result.m_Bytes[0] = first;
        result.m_Bytes[15] = 1;
        return result;
    };
    struct Step
    {
        uint8_t device;
        juce::int64 nowMs;
        uint8_t reference;
    };
    // The steps build on each other and can't be reordered. Silence is measured from the
    // reference's own last confirmation: 0x10 confirmed at 10200, so 12200 is 2000 ms later and
    // 12201 is 2001.
    const Step steps[] = {
        { 0x20, 10000, 0x20 }, // the first confirming device becomes the reference
        { 0x30, 10100, 0x20 }, // a larger one does not
        { 0x10, 10200, 0x10 }, // a smaller one takes over
        { 0x20, 12200, 0x10 }, // 2000 ms of silence are not enough
        { 0x20, 12201, 0x20 }, // 2001 ms are: the next confirming device takes over
        { 0x10, 12300, 0x10 }, // and the smallest comes back when it confirms again
    };
    for (auto& s : steps)
    {
        // Read before the update, because a device that isn't the reference must leave the origin
        // as it was, while the reference moves it to its own time.
        const auto origin = blinking.GetPhaseOrigin();
        const bool isReference = m_Bridge.UpdateBlinkReference(id(s.device), s.nowMs);
        EXPECT_EQ(m_Bridge.GetBlinkReference(), id(s.reference)) << s.nowMs;
        EXPECT_EQ(isReference, s.device == s.reference) << s.nowMs;
        EXPECT_EQ(blinking.GetPhaseOrigin(), isReference ? s.nowMs : origin) << s.nowMs;
    }

    // The engine's confirmations go the same way; a later byte decides when the first ones are equal.
    CNMWrapper bridge;
    auto a = MakeRemoteApp(MakeIdentity("A", 2, 78, 0x05));
    auto identityB = MakeIdentity("B", 2, 78, 0x05);
    // Everything before the last byte stays equal to A's, so clearing that byte is what makes B
    // the smaller one and lets it take over.
    identityB.InstanceID.m_Bytes[15] = 0;
    auto b = MakeRemoteApp(identityB);
    bridge.OnRemoteAppPresenceConfirmation(a, 4);
    EXPECT_EQ(bridge.GetBlinkReference(), a->GetIdentity().InstanceID);
    bridge.OnRemoteAppPresenceConfirmation(b, 4);
    EXPECT_EQ(bridge.GetBlinkReference(), identityB.InstanceID);
}

TEST_F(CNMWrapperTest, BlinkReferenceIsSafeFromSeveralReceiveThreads)
{
    std::vector<std::thread> threads;
    for (uint8_t t = 1; t <= 4; ++t)
        threads.emplace_back([this, t] {
            CNM::InstanceID id;
            id.m_Bytes[0] = t;
            // Each thread runs from 1000 to 2999 ms, so two confirmations are at most 1999 ms
            // apart. That is too short for the silence rule, so once device 1 has become the
            // reference no other can replace it, however the threads interleave.
            for (int i = 0; i < 2000; ++i)
                m_Bridge.UpdateBlinkReference(id, 1000 + i);
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(m_Bridge.GetBlinkReference().m_Bytes[0], 1);
}
} // namespace
