/*
 * Fills a device collection with made-up devices and checks how it sorts them along their cabling,
 * spreads call and alarm reports, pauses polling while devices change and finds devices. The
 * cabling exists only as addresses: each device has its own and reports the one downstream of it,
 * and the sort links the two. Messages and timers run on the fixture's loop, so a test sees their
 * effect only after Dispatch or after letting the loop run.
 */
#include <gtest/gtest.h>

#include "network/NetworkModelDeviceCollection.h"
#include "tests/network/DeviceFixture.h"

namespace
{
using namespace networktest;

constexpr int kSupportDataStringId = 0x8000104;
constexpr int kDaisyChainStringId = 0x8000105;

class DeviceCollectionTest : public DeviceTest
{
protected:
    /** A device in the collection whose daisy chain reports `downstream`. */
    NetworkModelDevice::Ptr Add(const char* name, int type, const char* mac, const char* downstream)
    {
        // Each device gets its own id byte, which keeps their instance IDs apart for the reports
        // and lookups by ID.
        auto device = MakeDevice(name, type, m_NextID++, mac);
        // Type 78 reports its neighbour in the daisy chain string, the other types in their
        // support data. The address goes in through the normal reply path, so parsing is covered
        // too.
        device->m_CurrentStatus.RemoteApp_OnGeneralPurposeStringReply(
            type == 78 ? kDaisyChainStringId : kSupportDataStringId,
            juce::String(R"({"DownStreamMACAddr":")") + downstream + "\"}");
        m_Collection.AddDevice(device);
        return device;
    }

    /** Sorts the devices as given and describes the result: "name:chain:nodetype" per device. */
    juce::String Sorted(std::initializer_list<NetworkModelDevice*> list)
    {
        juce::ReferenceCountedArray<NetworkModelDevice> devices;
        for (auto* d : list)
            devices.add(d);
        m_Collection.SortDevices(devices);
        juce::StringArray parts;
        // The node type is printed as two hex digits: the left one describes the upstream
        // neighbour, the right one the downstream neighbour. 0 means none, 1 a beltpack and 2 a
        // station, so "01" is the head of a chain and "11" a beltpack between two others.
        for (auto* d : devices)
            parts.add(d->GetInstanceName() + ":" + juce::String(d->m_CurrentStatus.DaisyChainID) + ":"
                      + juce::String::toHexString(d->m_CurrentStatus.DaisyChainNodeType).paddedLeft('0', 2));
        return parts.joinIntoString(" ");
    }

    NetworkModelDeviceCollection m_Collection;
    uint8_t m_NextID = 1;
};

// The types come out in the order 255, 79, 84, 77, 80, which is not numeric. Within type 77 "kn 9"
// precedes "KN 10", because case is ignored and digits compare as a number. Devices other than
// beltpacks keep chain number -1.
TEST_F(DeviceCollectionTest, OtherDevicesSortByKindThenNaturalName)
{
    auto a = Add("KN 10", 77, "01", ""), b = Add("W 2", 79, "02", ""), c = Add("Wall", 80, "03", ""),
         d = Add("Client", 255, "04", ""), e = Add("X", 84, "05", ""), f = Add("kn 9", 77, "06", "");
    EXPECT_EQ(Sorted({ a.get(), b.get(), c.get(), d.get(), e.get(), f.get() }),
              "Client:-1:00 W 2:-1:00 X:-1:00 kn 9:-1:00 KN 10:-1:00 Wall:-1:00");
}

TEST_F(DeviceCollectionTest, BeltpacksFollowTheirCabling)
{
    auto station = Add("Station", 77, "D1", "E2");
    auto bp3 = Add("BP3", 78, "CC", "");
    auto bp1 = Add("BP1", 78, "aa", "BB");
    auto bp2 = Add("BP2", 78, "BB", "CC");
    auto alone = Add("BP0", 78, "0F", "");
    auto before = Add("BP4", 78, "E1", "D1"); // through the station
    auto after = Add("BP5", 78, "E2", "");
    // BP4 reports D1, the station, and the station reports E2, which is BP5. The two therefore
    // share chain 2 although no cable joins them directly, and the digit 2 marks the station
    // between them.
    EXPECT_EQ(Sorted({ bp3.get(), station.get(), bp1.get(), bp2.get(), alone.get(), before.get(), after.get() }),
              "Station:-1:00 BP0:1:00 BP1:0:01 BP2:0:11 BP3:0:10 BP4:2:02 BP5:2:20");
}

TEST_F(DeviceCollectionTest, ChainsAreListedByHeadNameButNumberedByListOrder)
{
    auto ten = Add("BP 10", 78, "10", "");
    auto nine = Add("BP 9", 78, "09", "");
    // "BP 10" comes first in the list passed in and gets chain 0, yet "BP 9" is listed first. The
    // number must not be taken for a position.
    EXPECT_EQ(Sorted({ ten.get(), nine.get() }), "BP 9:1:00 BP 10:0:00");
}

// Stale reports can form loops and fans; the sort must end and list every device once.
TEST_F(DeviceCollectionTest, CyclesAndSharedNeighboursNeverLoop)
{
    auto x = Add("BP X", 78, "A1", "A2");
    auto y = Add("BP Y", 78, "A2", "A1"); // closed loop of beltpacks: no head
    auto s1 = Add("S1", 77, "B1", "B2");
    auto s2 = Add("S2", 77, "B2", "B1"); // loop among stations
    auto z = Add("BP Z", 78, "C1", "B1");
    auto p = Add("BP P", 78, "D1", "D3");
    auto q = Add("BP Q", 78, "D2", "D3");
    auto r = Add("BP R", 78, "D3", "");
    // The fan: R is listed once, with the first chain that reaches it. The loop of beltpacks becomes a chain of
    // its own at the end; the loop among the stations leaves Z without a neighbour.
    EXPECT_EQ(Sorted({ x.get(), y.get(), s1.get(), s2.get(), z.get(), p.get(), q.get(), r.get() }),
              "S1:-1:00 S2:-1:00 BP P:1:01 BP R:1:10 BP Q:2:00 BP Z:0:00 BP X:3:01 BP Y:3:10");
}

TEST_F(DeviceCollectionTest, CallAndAlarmReportsSetTheirOwnKind)
{
    struct Counter : public MessageHandler
    {
        Counter() : MessageHandler({ NetworkModelMessageTypes::OnDeviceCallAlarmFlagChange }) {}
        void OnMessage(MessageBaseClass*) override { ++count; }
        int count = 0;
    } counter;

    auto a = Add("A", 77, "01", ""), b = Add("B", 78, "02", "");
    CNM::Array<CNM::InstanceID> listed;
    listed.add(b->GetInstanceID());
    // The first argument is the kind of report, 1 for a call and 2 for an alarm, and matches the
    // bit it sets in the flags. A report lists all devices of its kind: those missing from it lose
    // that bit and keep the other.
    m_Collection._OnCallAlarmFlag(1, listed);
    EXPECT_EQ(a->m_CallAlarmFlags.load(), 0);
    EXPECT_EQ(b->m_CallAlarmFlags.load(), 1);
    Dispatch();

    // An alarm report naming nobody ends no call.
    m_Collection._OnCallAlarmFlag(2, CNM::Array<CNM::InstanceID>());
    EXPECT_EQ(a->m_CallAlarmFlags.load(), 0);
    EXPECT_EQ(b->m_CallAlarmFlags.load(), 1);
    Dispatch();
    EXPECT_EQ(counter.count, 4) << "one message per device and report, changed or not";

    listed.clear();
    listed.add(a->GetInstanceID());
    m_Collection._OnCallAlarmFlag(2, listed);
    EXPECT_EQ(a->m_CallAlarmFlags.load(), 2);
    EXPECT_EQ(b->m_CallAlarmFlags.load(), 1);
    m_Collection._OnCallAlarmFlag(1, CNM::Array<CNM::InstanceID>());
    EXPECT_EQ(a->m_CallAlarmFlags.load(), 2) << "a call report ends no alarm";
    EXPECT_EQ(b->m_CallAlarmFlags.load(), 0) << "the call ended";
    // B stays in call through the first three reports and leaves it with the fourth, which writes
    // the line with 0.
    EXPECT_EQ(CountDevlogLines(*b, "OnCallAlarmFlag 1"), 3) << "one line per report while in call";
    EXPECT_EQ(CountDevlogLines(*b, "OnCallAlarmFlag 0"), 1);
}

TEST_F(DeviceCollectionTest, PollingResumes500MsAfterTheLastChange)
{
    auto a = Add("A", 77, "01", ""), b = Add("B", 78, "02", "");
    // Only A is polling, so the test can tell a suspended timer from one that was not running.
    a->m_CurrentStatus.startTimeLoop(100);
    m_Collection._CollectionUnstable();
    EXPECT_FALSE(a->m_CurrentStatus.IsArmed());
    EXPECT_EQ(CountDevlogLines(*a, "Current Status timer suspended"), 1);
    EXPECT_EQ(CountDevlogLines(*b, "Current Status timer suspended"), 0) << "was not running";

    m_Loop.RunFor(300);
    // Restarts the wait: 300 ms have passed, and the full 500 ms must now run again.
    m_Collection._CollectionUnstable();
    m_Loop.RunFor(350);
    EXPECT_FALSE(a->m_CurrentStatus.IsArmed()) << "650 ms after the first change, 350 after the second";
    // Waiting for B shows that resuming also starts devices that were not polling before.
    ASSERT_TRUE(m_Loop.RunUntil([&] { return b->m_CurrentStatus.IsArmed(); }, 2000));
    // Longer than the 500 ms wait, so a second resume left over from the first change would show
    // up as an extra line below.
    m_Loop.RunFor(600);
    for (auto* d : { a.get(), b.get() })
    {
        EXPECT_TRUE(d->m_CurrentStatus.IsPeriodic());
        EXPECT_EQ(d->m_CurrentStatus.GetPeriod(), 100);
        EXPECT_EQ(CountDevlogLines(*d, "Current Status timer resume"), 1);
    }
}

TEST_F(DeviceCollectionTest, FindsDevicesBySixteenBytesAndBySystem)
{
    auto a = Add("A", 77, "01", ""), b = Add("B", 78, "02", "");
    EXPECT_EQ(m_Collection.FindDevice(b->GetInstanceID()), b);
    EXPECT_EQ(m_Collection.FindDevice(b->GetRemoteApp()), b);
    EXPECT_EQ(m_Collection.FindDevice(CNM::InstanceID()), nullptr);
    EXPECT_EQ(m_Collection.GetDevicesForSystemName("Show").size(), 2);
    // System names are compared with case, unlike the instance names in the sort.
    EXPECT_EQ(m_Collection.GetDevicesForSystemName("show").size(), 0);
}
} // namespace
