/*
 * Feeds the RLN, monitoring and take-control extensions hand-made discovery records and coded
 * messages, and checks what they report, publish or refuse. A fixture registers the three with a
 * test engine, but the tests call the handlers directly: a record goes into OnDiscoveryMsg and its
 * effect shows at a later OnTimer call or in a getter. Time is a plain counter that the tests
 * advance, so the order of records and ticks is part of what is tested. Two more tests check
 * conflict naming and the authentication hash without the fixture.
 */
#include "protocol/CNMMessageFactory.h"
#include "protocol/CNMMonitoringExtension.h"
#include "protocol/CNMMsgDiscovery.h"
#include "protocol/CNMRLNExtension.h"
#include "protocol/CNMSystemControllerElectionExtension.h"
#include "protocol/CNMUDPSession.h"
#include "tests/protocol/EngineTestSupport.h"
#include "tests/protocol/HexBytes.h"

using namespace CNM;
using namespace nettest;
using testhex::Bytes;
using testhex::Hex;

namespace
{
/** A received discovery record carrying one descriptor. */
struct Record
{
    // The descriptor points into the data member instead of owning its bytes, so a Record must
    // outlive the use of its msg, and a copied Record would still point at the first one's buffer.
    Record(const InstanceID& id, const char* descriptorName, std::vector<uint8_t> bytes, uint32_t systemID = 0)
        : data(std::move(bytes))
    {
        msg.m_Identity.InstanceID = id;
        msg.m_Identity.SystemID = systemID;
        ApplicationExtension_Descriptor d;
        d.name = descriptorName;
        d.receivedData = data.data();
        d.receivedLength = (int32_t) data.size();
        msg.m_ReceivedDescriptors.push_back(d);
    }
    std::vector<uint8_t> data;
    MsgDiscovery msg;
};

// Builds an RLN descriptor from index and value pairs. Words not named stay 0, a repeated index
// keeps the last value, and an index must lie from 0 to kWords - 1.
std::vector<uint8_t> Words(std::initializer_list<std::pair<int, uint32_t>> set)
{
    uint32_t w[RLNExtension::kWords] {};
    for (auto& s : set)
        w[s.first] = s.second;
    Serializer out;
    for (auto v : w)
        out.AppendU32(v);
    return std::vector<uint8_t>(out.GetBlock().getData(), out.GetBlock().getData() + out.GetBlock().getSize());
}

class RLNRecorder : public RLNExtension::Listener
{
public:
    void OnRLNUsedPartylineChange(uint32_t p, uint32_t n) override
    {
        events.push_back("pl" + std::to_string(p) + "=" + std::to_string(n));
    }
    void OnRLNCallStatusChange(uint32_t b) override { events.push_back("call=" + std::to_string(b)); }
    void OnRLNAlarmStatusChange(uint32_t b) override { events.push_back("alarm=" + std::to_string(b)); }
    void OnRLNFlagsStatusChange(uint32_t b) override { events.push_back("flags=" + std::to_string(b)); }
    void OnRLNSystemGPOStatesChange(uint32_t s) override { events.push_back("gpo=" + std::to_string(s)); }
    void OnRLNKillPartyline(uint32_t m) override { events.push_back("kill=" + std::to_string(m)); }
    // Hands over the events and empties the list, so the next check sees just what later ticks
    // add.
    std::vector<std::string> Take()
    {
        auto e = events;
        events.clear();
        return e;
    }
    std::vector<std::string> events;
};

InstanceID Id(uint8_t first)
{
    InstanceID id;
    id.m_Bytes[0] = first;
    return id;
}

// Members are destroyed in reverse order, so the engine goes first, while the extensions
// registered with it by pointer still exist, and the recorder outlives the rln that points to it.
// Tick drives rln alone; tests of the other two call OnTimer themselves.
class Fixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        engine = std::make_unique<TestEngine>("Controller");
        rln.m_pListener = &recorder;
        engine->RegisterApplicationExtension(&rln);
        engine->RegisterApplicationExtension(&scee);
        engine->RegisterApplicationExtension(&mon);
    }
    RLNRecorder recorder;
    RLNExtension rln;
    SystemControllerElectionExtension scee;
    MonitoringExtension mon;
    std::unique_ptr<TestEngine> engine;
    uint32_t now = 100000;
    void Tick()
    {
        now += 100;
        rln.OnTimer(now);
    }
};
} // namespace

// Partyline use comes as a bit mask in word 0 or as counts packed one byte per partyline in word
// 7. Here 0b101 adds one user to partylines 0 and 2, and 0x00000302 adds 2 to partyline 0 and 3 to
// partyline 1, so the totals are 1 + 2 = 3, 3 and 1.
TEST_F(Fixture, RLNCountsBothFormsOfPartylineUse)
{
    Record bitForm(Id(1), "RLNEXT", Words({ { 0, 0b101 } }));
    Record countForm(Id(2), "RLNEXT", Words({ { 6, 2 }, { 7, 0x00000302 } }));
    rln.OnDiscoveryMsg(&bitForm.msg);
    rln.OnDiscoveryMsg(&countForm.msg);
    Tick();
    EXPECT_EQ(recorder.Take(), (std::vector<std::string> { "pl0=3", "pl1=3", "pl2=1" }));
    Tick();
    EXPECT_TRUE(recorder.Take().empty());

    // Ticks closer than 100 ms do nothing.
    rln.OnDiscoveryMsg(&bitForm.msg);
    // With all words 0, member 2 is still accepted but uses no partyline. The early timer call
    // holds its drop back until the next full tick.
    Record gone(Id(2), "RLNEXT", Words({}));
    rln.OnDiscoveryMsg(&gone.msg);
    rln.OnTimer(now + 50);
    EXPECT_TRUE(recorder.Take().empty());

    // A member whose records stop being accepted leaves the counts. (The tool's acceptance
    // word is 0 and its text empty, so only a record with another sub id and a name is refused.)
    Record otherSystem(Id(1), "RLNEXT", Words({ { 0, 0b101 } }), 7);
    otherSystem.msg.m_Identity.SystemSubID = 7;
    otherSystem.msg.m_Identity.SystemName = "Other";
    rln.OnDiscoveryMsg(&otherSystem.msg);
    Tick();
    EXPECT_EQ(recorder.Take(), (std::vector<std::string> { "pl0=0", "pl1=0", "pl2=0" }));
}

// With bit 14 of word 3 set, the upper half asks to kill partylines 0 to 15; with bit 15 set, it
// stands for 16 to 31. So 0x00014000 gives mask 1, while 0x80008000 gives 0x8000 << 16 =
// 2147483648.
TEST_F(Fixture, RLNKillRequestsAndFlags)
{
    Record first(Id(3), "RLNEXT", Words({ { 3, 0x00014000 } }));
    rln.OnDiscoveryMsg(&first.msg);
    Tick();
    EXPECT_EQ(recorder.Take(), (std::vector<std::string> { "kill=1" })); // a new member's request counts in full

    // The upper half grows from 1 to 3. Bit 0 was already requested, so just the added bit is
    // reported, which is 2, and the tick after that is silent.
    Record more(Id(3), "RLNEXT", Words({ { 3, 0x00034000 } }));
    rln.OnDiscoveryMsg(&more.msg);
    Tick();
    EXPECT_EQ(recorder.Take(), (std::vector<std::string> { "kill=2" }));
    Tick();
    EXPECT_TRUE(recorder.Take().empty());

    Record modeTwo(Id(4), "RLNEXT", Words({ { 3, 0x80008000 } }));
    rln.OnDiscoveryMsg(&modeTwo.msg);
    Tick();
    EXPECT_EQ(recorder.Take(), (std::vector<std::string> { "kill=2147483648" }));

    // Bits from 14 up are kill requests and never reach the flags.
    Record flags(Id(5), "RLNEXT", Words({ { 3, 0x0000FFFF }, { 1, 4 } }));
    rln.OnDiscoveryMsg(&flags.msg);
    Tick();
    // No kill event comes although both mode bits are set, because the upper half is 0. The flags
    // are 0xFFFF & 0x3FFF = 16383.
    EXPECT_EQ(recorder.Take(), (std::vector<std::string> { "call=4", "flags=16383" }));
}

TEST_F(Fixture, MonitoringDescriptorReading)
{
    struct Case
    {
        const char* name;
        const char* bytes;
        bool ok;
        bool hasStatus;
        uint32_t status;
        int groups;
        bool skipped;
    };
    // The first byte is the version, then come tagged values. A status cut short counts as present
    // but reads as 0, and its leftover bytes are not scanned for tags, hence no group in 01 01 11
    // 00. A group cut short still counts. An unknown tag costs one byte: 7f is skipped, then 01 09
    // 00 00 00 reads as status 9.
    const Case cases[] = {
        { "status only", "01 01 05 00 00 00", true, true, 5, 0, false },
        { "version 2", "02 01 05 00 00 00", false, false, 0, 0, false },
        { "empty", "", false, false, 0, 0, false },
        { "short value", "01 01 05 00", true, true, 0, 0, false },
        { "short value with a group tag in it", "01 01 11 00", true, true, 0, 0, false },
        { "short group", "01 11 01 00 00 00 02 00", true, false, 0, 1, false },
        { "unknown tag", "01 7f 01 09 00 00 00", true, true, 9, 0, true },
    };
    for (const auto& c : cases)
    {
        const auto b = Bytes(c.bytes);
        MonitoringExtension::Values v;
        EXPECT_EQ(MonitoringExtension::ParseDescriptor("MONEXT", b.data(), (int32_t) b.size(), v), c.ok) << c.name;
        EXPECT_EQ(v.hasStatus, c.hasStatus) << c.name;
        EXPECT_EQ(v.status, c.status) << c.name;
        EXPECT_EQ(v.groupCount, c.groups) << c.name;
        EXPECT_EQ(v.skippedBytes, c.skipped) << c.name;
    }

    // A fourth group tag is skipped as one byte and its values are then read as tags:
    // the value 1 in its first word becomes a status record.
    std::string four = "01";
    for (int g = 0; g < 4; ++g)
        four += " 11 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00";
    const auto b = Bytes(four);
    MonitoringExtension::Values v;
    // The version and three groups take 1 + 3 x 25 = 76 bytes. After them the fourth 11 is
    // skipped, and the 01 behind it is taken as a status tag.
    ASSERT_TRUE(MonitoringExtension::ParseDescriptor("MONEXT", b.data(), (int32_t) b.size(), v));
    EXPECT_EQ(v.groupCount, 3);
    EXPECT_EQ(v.groups[2][0], 1u);
    EXPECT_TRUE(v.hasStatus);
    EXPECT_TRUE(v.skippedBytes);
    EXPECT_FALSE(MonitoringExtension::ParseDescriptor("MONEXTX", b.data(), (int32_t) b.size(), v));
}

// A changed group is not visible at once: the first timer call puts it into the descriptor, the
// second keeps it there and the third takes it out.
TEST_F(Fixture, MonitoringPublishesAChangedGroupForTwoTicks)
{
    const uint32_t values[6] = { 1, 2, 3, 4, 5, 6 };
    mon.SetGroup(1, values);
    auto bytesNow = [&] {
        auto d = mon.GetDiscoveryDescriptor();
        return Hex(d.GetBytes(), (size_t) d.GetLength());
    };
    EXPECT_EQ(bytesNow(), "");
    mon.OnTimer(now += 100);
    // Version, tag and six little-endian words make 1 + 1 + 24 = 26 bytes. The status and the
    // groups that did not change are left out.
    EXPECT_EQ(bytesNow(), Hex(Bytes("01 11 01 00 00 00 02 00 00 00 03 00 00 00 04 00 00 00 05 00 00 00 06 00 00 00")));
    mon.OnTimer(now += 100);
    EXPECT_NE(bytesNow(), "");
    mon.OnTimer(now += 100);
    EXPECT_EQ(bytesNow(), "");
}

TEST_F(Fixture, ElectionDescriptorAndTakeControlCoding)
{
    scee.SetControl("Studio A", "host", "ann", true);
    // Rebuilding directly keeps the check independent of the timer. The length 9 counts the
    // closing zero of 'Studio A', and the last byte is the active flag. Computer and user name
    // travel in the claim, not in the descriptor.
    scee._RebuildDescriptor();
    auto d = scee.GetDiscoveryDescriptor();
    EXPECT_EQ(d.name, "SCEEXT");
    EXPECT_EQ(Hex(d.GetBytes(), (size_t) d.GetLength()), Hex(Bytes("09 00 00 00 'Studio A' 00 01")));

    SCEE_MsgTakeControl claim;
    claim.m_ControlName = "Studio A";
    claim.m_ComputerName = "host";
    claim.m_UserName = "ann";
    ASSERT_TRUE(claim.Serialize(0));
    const auto& block = claim.GetCodedBlock();
    EXPECT_EQ(Hex(block.getData(), (size_t) block.getSize()),
              Hex(Bytes("00 04 04 00 07 00 00 00 'SCEEXT' 00 01 00 00 00 09 00 00 00 'Studio A' 00 05 00 00 00 'host' "
                        "00 04 00 00 00 'ann' 00")));
}

// An active claimant in the same system, with the same control name in upper or lower case, sets
// the hold-off to 2, and the timer takes off 1 at a time.
TEST_F(Fixture, ElectionHoldOffFollowsActiveClaimantsOfTheSameSystem)
{
    scee.SetControl("studio a", "", "", false);
    // The four records share one sender ID, so the outcome depends on the system ID, the name and
    // the last byte alone.
    Record active(Id(9), "SCEEXT", Bytes("09 00 00 00 'Studio A' 00 01"));
    Record otherSystem(Id(9), "SCEEXT", Bytes("09 00 00 00 'Studio A' 00 01"), 3);
    Record inactive(Id(9), "SCEEXT", Bytes("09 00 00 00 'Studio A' 00 00"));
    Record otherName(Id(9), "SCEEXT", Bytes("09 00 00 00 'Studio B' 00 01"));

    scee.OnDiscoveryMsg(&otherSystem.msg);
    scee.OnDiscoveryMsg(&inactive.msg);
    scee.OnDiscoveryMsg(&otherName.msg);
    EXPECT_EQ(scee.GetHoldOff(), 0);
    scee.OnDiscoveryMsg(&active.msg);
    EXPECT_EQ(scee.GetHoldOff(), 2);
    scee.OnTimer(now += 1000);
    scee.OnTimer(now += 500); // less than a second: no count
    EXPECT_EQ(scee.GetHoldOff(), 1);
    scee.OnTimer(now += 1000);
    EXPECT_EQ(scee.GetHoldOff(), 0);
}

// The return value says whether the message belonged to this extension, the listener whether the
// claim was accepted. Acceptance needs a sender among the remote applications with our own
// ModelCode, and a control name that matches ours apart from case.
TEST_F(Fixture, ElectionTakeControlIsHeardOnlyFromKnownSenders)
{
    struct Recorder : SystemControllerElectionExtension::Listener
    {
        void SystemControllerElectionExtension_OnTakeControl(const String& computer, const String& user) override
        {
            heard.push_back(computer.std() + "/" + user.std());
        }
        std::vector<std::string> heard;
    } recorder;
    scee.m_pListener = &recorder;
    scee.SetControl("studio a", "me", "me", true);

    // A discovered instance of our own kind (another tool).
    const InstanceID known = Id(0x20);
    Identity identity;
    identity.InstanceID = known;
    identity.ModelCode = engine->GetIdentity().ModelCode;
    bool inserted = false;
    engine->GetRemoteApps().InsertSorted(
        new BaseRemoteApp(4, identity, "20:00:00:00:00:00", IPAddress(), 10210, nullptr, &engine->GetRemoteApps()),
        inserted);
    ASSERT_TRUE(inserted);
    // A discovered device, not an instance of our own kind: it may not claim control.
    const InstanceID device = Id(0x21);
    Identity deviceIdentity;
    deviceIdentity.InstanceID = device;
    deviceIdentity.ModelCode = engine->GetIdentity().ModelCode + 1;
    engine->GetRemoteApps().InsertSorted(new BaseRemoteApp(4, deviceIdentity, "21:00:00:00:00:00", IPAddress(), 10210,
                                                           nullptr, &engine->GetRemoteApps()),
                                         inserted);
    ASSERT_TRUE(inserted);
    UDPSession fromKnown(IPAddress(), engine.get(), nullptr, known, 1);
    UDPSession fromStranger(IPAddress(), engine.get(), nullptr, Id(0x30), 1);
    UDPSession fromDevice(IPAddress(), engine.get(), nullptr, device, 1);

    struct Case
    {
        const char* name;
        std::string bytes;
        UDPSession* session;
        bool consumed;
        bool heard;
    };
    const std::string head = "00 04 04 00 07 00 00 00 'SCEEXT' 00 01 00 00 00 ";
    // The SCEEXT tag alone decides that a message is consumed, even if the claim is refused, cut
    // short or of another kind; RLNEXT is left for another extension. In the cut case the computer
    // name announces 5 bytes but 2 remain, so the listener hears nothing.
    const Case cases[] = {
        { "claim", head + "09 00 00 00 'Studio A' 00 05 00 00 00 'host' 00 04 00 00 00 'ann' 00", &fromKnown, true,
          true },
        { "stranger", head + "09 00 00 00 'Studio A' 00 05 00 00 00 'host' 00 04 00 00 00 'ann' 00", &fromStranger,
          true, false },
        { "device", head + "09 00 00 00 'Studio A' 00 05 00 00 00 'host' 00 04 00 00 00 'ann' 00", &fromDevice, true,
          false },
        { "other system", head + "09 00 00 00 'Studio B' 00 05 00 00 00 'host' 00 04 00 00 00 'ann' 00", &fromKnown,
          true, false },
        { "empty name", head + "01 00 00 00 00 05 00 00 00 'host' 00 04 00 00 00 'ann' 00", &fromKnown, true, false },
        { "cut short", head + "09 00 00 00 'Studio A' 00 05 00 00 00 'ho'", &fromKnown, true, false },
        { "other kind", "00 04 04 00 07 00 00 00 'SCEEXT' 00 02 00 00 00", &fromKnown, true, false },
        { "other extension", "00 04 04 00 07 00 00 00 'RLNEXT' 00 01 00 00 00", &fromKnown, false, false },
    };
    for (const auto& c : cases)
    {
        recorder.heard.clear();
        const auto bytes = Bytes(c.bytes);
        MemoryBlock block;
        block.append(bytes.data(), (int32_t) bytes.size());
        int32_t position = 0;
        std::unique_ptr<BaseMsg> msg(MessageFactory::Deserialize(block, position, (int32_t) bytes.size()));
        // Even the cut claim must pass this cast: the payload strings are not checked until the
        // handler reads them.
        auto* ext = dynamic_cast<BaseApplicationExtensionMsg*>(msg.get());
        ASSERT_NE(ext, nullptr) << c.name;
        EXPECT_EQ(scee.OnApplicationExtensionMsg(c.session, ext), c.consumed) << c.name;
        EXPECT_EQ(recorder.heard.size(), c.heard ? 1u : 0u) << c.name;
        if (c.heard && ! recorder.heard.empty())
        {
            EXPECT_EQ(recorder.heard[0], "host/ann");
        }
    }
    // The local recorder dies with this function while scee lives on in the fixture, so the
    // pointer has to be cleared first.
    scee.m_pListener = nullptr;
}

// The last opening bracket decides. If a closed number follows it, that number goes up by one and
// the text behind it is dropped, as in Controller(3)x; otherwise (1) is appended. Empty brackets
// count as 0.
TEST(ProtocolNameConflicts, NewNameRule)
{
    struct Case
    {
        const char* name;
        const char* next;
    };
    // Numbers are reduced to 32 bits: 99999999999 - 23 x 4294967296 = 1215752191, and one more
    // gives 1215752192.
    const Case cases[] = {
        { "Controller", "Controller(1)" },
        { "", "(1)" },
        { "Controller(1)", "Controller(2)" },
        { "Controller(3)x", "Controller(4)" },
        { "A()", "A(1)" },
        { "A(b)", "A(b)(1)" },
        { "A(1)(x)", "A(1)(x)(1)" },
        { "A(1", "A(1(1)" },
        { "X(2147483647)", "X(2147483648)" },
        { "X(4294967295)", "X(4294967295)(1)" }, // wraps negative: not a number
        { "X(99999999999)", "X(1215752192)" },   // wraps to a positive number
    };
    for (const auto& c : cases)
        EXPECT_EQ(Engine::MakeConflictName(c.name), c.next) << c.name;
}

// The hash runs over the name followed by the challenge as a signed decimal, which is why
// 0xFFFFFFFF adds the characters -1. The steps for "ab" are 97, 3105, 96300 and 2985349.
TEST(ProtocolPeerIdentity, ResponseHash)
{
    // "ab" + "-1": bytes 97 98 45 49 with the multiplier 31.
    const uint32_t expected = ((97u * 31u + 98u) * 31u + 45u) * 31u + 49u;
    EXPECT_EQ(AuthIDContainer::Response("ab", 0xFFFFFFFFu), expected);
    EXPECT_NE(AuthIDContainer::Response("", 0), 0u);
    // Bytes from 0x80 count as negative characters.
    EXPECT_EQ(AuthIDContainer::Response("\xFF", 0), (uint32_t) (-1 * 31 + 48));
}

// A non-zero word 1 puts a member in the call list, a non-zero word 2 in the alarm list. Both
// follow the records at once, without a tick, and run by ID although the records arrive as 9, 3,
// 5, 1.
TEST_F(Fixture, RLNListsTheMembersInCallAndInAlarmInTableOrder)
{
    auto ids = [](const Array<InstanceID>& list) {
        std::vector<int> firsts;
        for (const auto& id : list)
            firsts.push_back(id.m_Bytes[0]);
        return firsts;
    };
    EXPECT_TRUE(ids(rln.GetMembersInCall()).empty());

    Record both(Id(9), "RLNEXT", Words({ { 1, 1 }, { 2, 0x80000000 } }));
    Record call(Id(3), "RLNEXT", Words({ { 1, 0x10 } }));
    Record alarm(Id(5), "RLNEXT", Words({ { 2, 2 } }));
    Record quiet(Id(1), "RLNEXT", Words({ { 0, 1 }, { 3, 1 } }));
    for (auto* r : { &both, &call, &alarm, &quiet })
        rln.OnDiscoveryMsg(&r->msg);
    EXPECT_EQ(ids(rln.GetMembersInCall()), (std::vector<int> { 3, 9 }));
    EXPECT_EQ(ids(rln.GetMembersInAlarm()), (std::vector<int> { 5, 9 }));

    // A member's next record replaces its words; one no longer accepted leaves the table.
    Record callEnds(Id(3), "RLNEXT", Words({}));
    rln.OnDiscoveryMsg(&callEnds.msg);
    Record otherSystem(Id(9), "RLNEXT", Words({ { 1, 1 } }), 7);
    otherSystem.msg.m_Identity.SystemSubID = 7;
    otherSystem.msg.m_Identity.SystemName = "Other";
    rln.OnDiscoveryMsg(&otherSystem.msg);
    // Member 3 stays in the table with words of 0, while member 9 is removed, which takes it off
    // the alarm list too.
    EXPECT_TRUE(ids(rln.GetMembersInCall()).empty());
    EXPECT_EQ(ids(rln.GetMembersInAlarm()), (std::vector<int> { 5 }));
}
