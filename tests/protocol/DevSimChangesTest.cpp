// The device simulator as the pages need it, seen from the tool's network model in another test host (root
// only, skipped with the reason otherwise): received strings printed verbatim, device-side changes told
// through the status word's flag bits, renames and factory resets, call and alarm, silences, run-time
// commands, devices of one name, and the system a device joins when it restarts with a configuration it was
// sent.

#include "network/NetworkModelDeviceMessages.h"
#include "protocol/CNMMessages.h"
#include "tests/network/OnlineDeviceFixture.h"

#include <map>
#include <optional>

namespace
{
using networktest::OnlineDeviceTest;

// The simulator prints these ids in hexadecimal with capital digits, so 0x800010a shows up as
// 0x800010A in its output lines.
constexpr int GPSID_DeviceName = 0x8000001;
constexpr int GPSID_RLN_Identify = 0x8000100;
constexpr int GPSID_RLN_RestoreFactoryConfig = 0x8000101;
constexpr int GPSID_RLN_CurrentRole = 0x8000102;
constexpr int GPSID_RLN_CurrentIOSetting = 0x8000103;
constexpr int GPSID_RLN_ResetLocalChanges = 0x8000107;
constexpr int GPSID_RLN_DisconnectUser = 0x800010a;
constexpr int GPSID_RLN_UpTime = 0x800010b;

// Gives each host 16 consecutive byte values: host 1 gets 0x10 to 0x1F, host 2 gets 0x20 to 0x2F.
// A higher host number therefore has the higher id, on which the test with devices of one name
// relies.
CNM::InstanceID IdOf(int host)
{
    CNM::InstanceID id;
    for (int i = 0; i < 16; ++i)
        id.m_Bytes[i] = static_cast<uint8_t>(0x10 * host + i);
    return id;
}

/** Every call/alarm message of the bus, as (device name, its call/alarm state when handled). */
class CallAlarmRecorder : public MessageHandler
{
public:
    // Subscribes to this one message type only; the handler still checks the type before it reads
    // the device.
    CallAlarmRecorder() : MessageHandler({ NetworkModelMessageTypes::OnDeviceCallAlarmFlagChange }) {}

    // The state is read from the device at handling time, not carried by the message: two quick
    // changes could both be recorded with the later state. Name and state are copied, so an entry
    // does not depend on the device living on.
    void OnMessage(MessageBaseClass* message) override
    {
        if (auto* change = dynamic_cast<NetworkModelMessages_OnDeviceCallAlarmFlagChange*>(message);
            change != nullptr && change->m_pDevice != nullptr)
            seen.push_back({ change->m_pDevice->GetInstanceName(), change->m_pDevice->m_CallAlarmFlags.load() });
    }

    int Count(const juce::String& name) const
    {
        int n = 0;
        for (auto& s : seen)
            n += s.first == name ? 1 : 0;
        return n;
    }

    std::vector<std::pair<juce::String, int>> seen;
};

// Adds to the online fixture simulators with predictable ids, and helpers that look at a device
// from the engine's side. The helpers that wait do so by running the loop, so the tool keeps
// working meanwhile.
class DevSimChangesTest : public OnlineDeviceTest
{
protected:
    // The tests below start their simulators on hosts 1 to 4.
    int HostCount() const override { return 5; }

    /** Starts a simulator with a known instance id and the commands read. */
    nettest::DevSimProcess& Start(int host, const std::string& name, const std::string& model,
                                  std::vector<std::string> extra = {}, const std::string& system = "Show")
    {
        // The fixed id lets a test find the device through IdOf(host) without first learning it
        // from the network. The test's own options follow these.
        std::vector<std::string> args { "--instance-id", IdOf(host).ToString().std(), "--commands", "1" };
        args.insert(args.end(), extra.begin(), extra.end());
        return StartDevice(host, name, args, system, model);
    }

    // Null when the id is unknown or belongs to something other than a RemoteApp. The returned
    // pointer holds a reference, so the application stays alive as long as the caller keeps it.
    CNM::ReferenceCountedObjectPointer<CNM::RemoteApp> App(const CNM::InstanceID& id)
    {
        auto found = m_Model->GetEngine().GetRemoteApps().FindDevice(id);
        return CNM::ReferenceCountedObjectPointer<CNM::RemoteApp>(dynamic_cast<CNM::RemoteApp*>(found.get()));
    }

    // An unknown application reads as 0, the same as a status word of 0, so the tests wait for
    // values other than 0.
    juce::uint32 StatusWord(const CNM::InstanceID& id)
    {
        auto app = App(id);
        if (app == nullptr)
            return 0;
        CNM::ScopedLock l(app->m_Lock);
        return app->m_StatusWord;
    }

    /** Asks the device for a string through the model's engine while the loop runs; nothing without an answer. */
    std::optional<std::string> Query(const CNM::InstanceID& id, uint32_t gpsid)
    {
        // The mutex guards the text between the engine's callback and the waiting loop. An empty
        // optional means no answer yet, which differs from an answer with an empty text.
        struct Reply : CNM::RemoteAppListener
        {
            void RemoteApp_OnGeneralPurposeStringReply(CNM::RemoteApp*, CNM::MsgGeneralPurposeStringReply* r) override
            {
                std::lock_guard<std::mutex> l(m);
                // The model queries strings of its own from the same device, so replies to other
                // ids are passed over.
                if (r->m_StringID == id)
                    text = r->m_Text.std();
            }
            std::optional<std::string> Get()
            {
                std::lock_guard<std::mutex> l(m);
                return text;
            }
            uint32_t id = 0;
            std::mutex m;
            std::optional<std::string> text;
        } reply;
        // Set before the listener is added, so that no callback can compare against the initial 0.
        reply.id = gpsid;
        auto app = App(id);
        if (app == nullptr)
            return std::nullopt;
        app->AddListener(&reply);
        // A result of 0 means the query was not sent; the wait of up to 5 seconds is then skipped.
        const bool sent = app->QueryGeneralPurposeString_Async(gpsid) != 0;
        if (sent)
            m_Loop.RunUntil([&] { return reply.Get().has_value(); }, 5000);
        // The listener lives on this stack frame and must be gone from the application before the
        // function returns, after a timeout as well.
        app->RemoveListener(&reply);
        return reply.Get();
    }

    /** Sends a command and waits for its answer line. */
    bool Command(nettest::DevSimProcess& sim, const std::string& line)
    {
        // The simulator repeats the whole command after "OK". Earlier output is searched too, so a
        // test should send a given line only once per simulator: a second time, the old answer
        // would end the wait at once.
        return sim.Send(line) && m_Loop.RunUntil([&] { return sim.HasLine("OK " + line); }, 5000);
    }

    // Keeps the loop running while it waits, and returns false when the line has not come in time.
    bool WaitForLine(nettest::DevSimProcess& sim, const std::string& line, int timeoutMs = 15000)
    {
        return m_Loop.RunUntil([&] { return sim.HasLine(line); }, timeoutMs);
    }
};

// A plain string is printed as "GPS id text", an indexed one as "IGPS id index text". One space
// separates the fields and the rest is the text untouched: " a  b " at index 6 gives two spaces
// after the 6, and an empty text leaves the line ending in a space.
TEST_F(DevSimChangesTest, ReceivedStringsArePrintedOneLineEachAsReceived)
{
    auto& sim = Start(1, "KN", "79");
    Connect();
    auto device = MeetReady("KN");
    ASSERT_NE(device, nullptr);

    struct Case
    {
        int index; // -1: a plain string
        int id;
        const char* text;
        const char* line;
    };
    const Case cases[] = {
        { -1, GPSID_RLN_Identify, "", "GPS 0x8000100 " },
        { -1, GPSID_RLN_ResetLocalChanges, "", "GPS 0x8000107 " },
        { -1, GPSID_RLN_CurrentRole, "  two  blanks ", "GPS 0x8000102   two  blanks " },
        { -1, GPSID_RLN_CurrentIOSetting, "<b>", "GPS 0x8000103 <b>" },
        { 5, GPSID_RLN_CurrentRole, "", "IGPS 0x8000102 5 " },
        { 6, GPSID_RLN_CurrentIOSetting, " a  b ", "IGPS 0x8000103 6  a  b " },
        { 4, GPSID_RLN_DisconnectUser, "<b>", "IGPS 0x800010A 4 <b>" },
    };
    for (auto& c : cases)
    {
        if (c.index < 0)
            device->SendGeneralPurposeString(c.id, c.text, false);
        else
            device->SendIndexedGeneralPurposeString(c.index, c.id, c.text, false);
        // Waiting here before the next send keeps a missing line tied to the case that caused it.
        EXPECT_TRUE(WaitForLine(sim, c.line, 5000)) << c.line;
    }
    // A last write behind the others: whatever they caused has been printed by then.
    device->SendGeneralPurposeString(GPSID_RLN_Identify, "end", false);
    ASSERT_TRUE(WaitForLine(sim, "GPS 0x8000100 end", 5000));
    // Counted only now, so that a line printed a second time, late, is caught as well. The text
    // "end" keeps the last write from being counted as the first case.
    for (auto& c : cases)
        EXPECT_EQ(sim.CountLine(c.line), 1) << c.line;
}

// Each kind of change flips its own bit of the status word, and the tool answers a flipped bit by
// reading the value again. The expected words build on one another, so the order of the steps
// matters.
TEST_F(DevSimChangesTest, ChangedValuesToggleTheirFlagAndAreReadAgain)
{
    auto& sim = Start(1, "KN", "79", { "--status-word", "0x20000" });
    Connect();
    auto device = MeetReady("KN");
    ASSERT_NE(device, nullptr);
    const auto id = IdOf(1);
    auto& status = device->m_CurrentStatus;
    // The tool's first reading must be over; otherwise a value seen later could come from it and
    // not from the flipped bit.
    ASSERT_TRUE(m_Loop.RunUntil([&] { return status.GetCurrentMemberUser(4) == "User-4"; }, 15000));

    // A role write: the device's answer, not the tool's own copy, brings it back once bit 0 turned.
    device->SendGeneralPurposeString(GPSID_RLN_CurrentRole, "Director", false);
    {
        // Held only for the clearing: the block ends before the loop runs, so the tool's update
        // can take the lock.
        const juce::ScopedLock sl(status.m_Lock);
        status.m_RoleInfo.m_Text = {};
        status.m_RoleInfo.m_Valid = false;
    }
    // 0x20000 with bit 0 flipped is 0x20001.
    ASSERT_TRUE(m_Loop.RunUntil([&] { return StatusWord(id) == 0x20001u; }, 5000)) << StatusWord(id);
    ASSERT_TRUE(m_Loop.RunUntil([&] { return status.GetRoleInfo() == "Director"; }, 10000));
    EXPECT_EQ(Query(id, GPSID_RLN_CurrentRole), std::optional<std::string>("Director"));
    EXPECT_EQ(StatusWord(id), 0x20001u); // toggled once, not back

    // A member's user changed on the device: bit 5, and the tool reads it within a poll.
    ASSERT_TRUE(Command(sim, "iset 0x8000106 5 U2"));
    // Bit 5 is 0x20, so 0x20001 becomes 0x20021; bit 0 keeps its state from the role write.
    EXPECT_TRUE(m_Loop.RunUntil([&] { return StatusWord(id) == 0x20021u; }, 5000)) << StatusWord(id);
    EXPECT_TRUE(m_Loop.RunUntil([&] { return status.GetCurrentMemberUser(5) == "U2"; }, 5000));

    // Disconnecting slot 4's user empties it: bit 4.
    device->SendIndexedGeneralPurposeString(4, GPSID_RLN_DisconnectUser, "", false);
    // Bit 4 is 0x10, so 0x20021 becomes 0x20031.
    EXPECT_TRUE(m_Loop.RunUntil([&] { return StatusWord(id) == 0x20031u; }, 5000)) << StatusWord(id);
    EXPECT_TRUE(m_Loop.RunUntil([&] { return status.GetCurrentMemberUser(4).isEmpty(); }, 5000));
    // Slot 5 still has its user: the disconnect empties only the slot it names.
    EXPECT_EQ(status.GetCurrentMemberUser(5), "U2");

    // Not running: values still change, the status word does not.
    ASSERT_TRUE(Command(sim, "status 0x10000"));
    // The command replaces the whole word, the bits flipped so far included.
    ASSERT_TRUE(m_Loop.RunUntil([&] { return StatusWord(id) == 0x10000u; }, 5000));
    ASSERT_TRUE(Command(sim, "set 0x8000102 Crew"));
    // The answer shows that the device holds the new text, so the unchanged word below is not just
    // a command still waiting to be carried out.
    EXPECT_EQ(Query(id, GPSID_RLN_CurrentRole), std::optional<std::string>("Crew"));
    EXPECT_EQ(StatusWord(id), 0x10000u);
}

TEST_F(DevSimChangesTest, ARenameIsAnnouncedAndAFactoryResetLeavesTheSystem)
{
    auto& sim = Start(1, "Desk", "77", { "--config-hash", "0x1234" });
    Connect();
    auto device = MeetReady("Desk");
    ASSERT_NE(device, nullptr);
    const auto id = IdOf(1);

    device->SendGeneralPurposeString(GPSID_DeviceName, "Stage", true);
    EXPECT_TRUE(WaitForLine(sim, "GPS 0x8000001 Stage"));
    // The application is looked up afresh at each pass and checked for null, so the wait does not
    // depend on one object staying registered.
    EXPECT_TRUE(m_Loop.RunUntil(
        [&] {
            auto app = App(id);
            return app != nullptr && app->GetIdentity().InstanceName == "Stage";
        },
        5000));

    // The restore string alone restarts nothing: the device stays in its system until the tool resets it.
    device->SendGeneralPurposeString(GPSID_RLN_RestoreFactoryConfig, "", false);
    ASSERT_TRUE(WaitForLine(sim, "GPS 0x8000101 "));
    // That nothing happens cannot be waited for, so the device gets half a second in which a
    // restart would show.
    m_Loop.RunFor(500);
    EXPECT_FALSE(sim.HasLine("RESET"));
    EXPECT_EQ(App(id)->GetIdentity().SystemName, "Show");

    // The reset restarts it (a reboot, longer than the tool waits before it counts a device lost); it comes
    // back from the factory: in the factory default's system, without a configuration of its own, its up time
    // counted anew.
    device->SendImmediateReset();
    ASSERT_TRUE(WaitForLine(sim, "RESET"));
    // Taken once the reset has been seen. An up time counted from the return must be shorter than
    // the time since this moment, while one running on from before the reset would be longer.
    const auto resetAt = juce::Time::getMillisecondCounter();
    ASSERT_TRUE(WaitForLine(sim, "BACK", 30000));
    // Presence and system name are tested in the same pass, since the application may still be
    // known under its old system while the device is away.
    ASSERT_TRUE(m_Loop.RunUntil(
        [&] {
            auto app = App(id);
            return app != nullptr && app->GetPresenceStatus() <= CNM::PS_Present
                   && app->GetIdentity().SystemName == "factory default configuration";
        },
        20000));
    const auto identity = App(id)->GetIdentity();
    EXPECT_EQ(identity.SystemSubID, 0x589B7C48u);
    // The name given before the reset outlives it, although the system does not.
    EXPECT_EQ(identity.InstanceName, "Stage");
    const auto upTime = Query(id, GPSID_RLN_UpTime);
    ASSERT_TRUE(upTime.has_value());
    EXPECT_LT(std::stoll(*upTime), (long long) (juce::Time::getMillisecondCounter() - resetAt));
}

// Both devices are online and in reach, but only "Show" is the accepted system. The foreign one
// starts with call and alarm already on, so a missing system check would show as a flagged state.
TEST_F(DevSimChangesTest, CallAndAlarmFlagOnlyDevicesOfTheOpenSystem)
{
    // Made before the tool connects, so that messages from the first contact are recorded too.
    CallAlarmRecorder calls;
    auto& show = Start(1, "Show-Desk", "77");
    auto& other = Start(2, "Other-Desk", "77", { "--config-hash", "0x55", "--call", "1", "--alarm", "1" }, "Other");
    Connect();
    m_Model->GetEngine().GetRLNExtension()->SetAcceptedSystem("Show", 0); // as with the show's document open
    auto device = MeetReady("Show-Desk");
    auto foreign = MeetReady("Other-Desk");
    ASSERT_NE(device, nullptr);
    ASSERT_NE(foreign, nullptr);

    struct Step
    {
        const char* command;
        int state;
    };
    // Call is state 1 and alarm is state 2. Each is switched off before the next goes on, so each
    // step is exactly one change.
    const Step steps[] = { { "call 1", 1 }, { "call 0", 0 }, { "alarm 1", 2 }, { "alarm 0", 0 } };
    int count = 0;
    for (auto& step : steps)
    {
        ASSERT_TRUE(Command(show, step.command)) << step.command;
        ++count;
        // Message count and state must both match. The count alone could be right while the state
        // is wrong, and the state alone would not show a missing message.
        EXPECT_TRUE(m_Loop.RunUntil(
            [&] { return calls.Count("Show-Desk") == count && device->m_CallAlarmFlags.load() == step.state; }, 5000))
            << step.command << ": " << calls.Count("Show-Desk") << " messages, state " << device->m_CallAlarmFlags;
    }
    EXPECT_EQ(calls.Count("Show-Desk"), count); // one message per change
    // A message about the foreign device is accepted as long as its state was 0.
    for (auto& [name, state] : calls.seen)
        EXPECT_TRUE(name != "Other-Desk" || state == 0) << "flagged " << state;
    EXPECT_EQ(foreign->m_CallAlarmFlags.load(), 0);
    // Shows that the foreign simulator really ran, so that its silence here means something.
    EXPECT_TRUE(other.HasLine("READY"));
}

TEST_F(DevSimChangesTest, ASilenceIsHeardOutWithoutARestart)
{
    auto& sim = Start(1, "Desk", "77", { "--version", "0x0205001E" });
    Connect();
    auto device = MeetReady("Desk");
    ASSERT_NE(device, nullptr);
    const auto id = IdOf(1);
    const auto upBefore = Query(id, GPSID_RLN_UpTime);
    ASSERT_TRUE(upBefore.has_value());
    // Taken after the first answer, so the device had been up for some time already at this
    // moment.
    const auto queriedAt = juce::Time::getMillisecondCounter();

    // Past the third threshold (dead once) and short of the loss a second later.
    const auto third = m_Model->GetEngine().GetRemoteApps().m_SecondThresholdMs.load();
    const auto silence = std::to_string(third + 500);
    ASSERT_TRUE(Command(sim, "silent " + silence));
    // The presence states in the order seen, a repeated one entered once. The list starts with the
    // state at the first pass.
    std::vector<int> presence;
    auto app = App(id);
    ASSERT_NE(app, nullptr);
    ASSERT_TRUE(m_Loop.RunUntil(
        [&] {
            const int now = app->GetPresenceStatus();
            if (presence.empty() || presence.back() != now)
                presence.push_back(now);
            // The device is also present at the start, so "HEARD" is required as well; without it
            // the wait would end before the silence had any effect.
            return now == CNM::PS_Present && sim.HasLine("HEARD");
        },
        30000));
    EXPECT_TRUE(sim.HasLine("SILENT " + silence));
    // One full pass down and back. A loss in between, or a second round, would add entries and
    // fail the comparison.
    EXPECT_EQ(presence, (std::vector<int> { CNM::PS_Present, CNM::PS_Lost1st, CNM::PS_Lost, CNM::PS_Dead1st,
                                            CNM::PS_PresenceRestored, CNM::PS_Present }));
    EXPECT_FALSE(sim.HasLine("RESET"));

    // The same application, up since before the silence, same version and values.
    EXPECT_EQ(App(id).get(), app.get());
    const auto upAfter = Query(id, GPSID_RLN_UpTime);
    ASSERT_TRUE(upAfter.has_value());
    // The up time went on through the silence, so it grew by at least the threshold that the
    // silence exceeded.
    EXPECT_GE(std::stoll(*upAfter) - std::stoll(*upBefore), (long long) third);
    // A device restarted during the silence would report less than the time passed since the first
    // query.
    EXPECT_GE(std::stoll(*upAfter), (long long) (juce::Time::getMillisecondCounter() - queriedAt));
    EXPECT_EQ(Query(id, GPSID_RLN_CurrentRole), std::optional<std::string>("Station"));
}

// One simulator process plays two devices here, named with "-1" and "-2" after the given name.
TEST_F(DevSimChangesTest, CommandsAnswerAndAddressOneDevice)
{
    auto& sim = Start(1, "Desk", "77", { "--count", "2" });
    Connect();
    ASSERT_NE(MeetReady("Desk-1"), nullptr);
    ASSERT_NE(MeetReady("Desk-2"), nullptr);
    // The second device's id is one higher in the last byte: 0x1F becomes 0x20, and the other
    // bytes stay as in IdOf(1).
    auto second = IdOf(1);
    second.m_Bytes[15] = (uint8_t) (second.m_Bytes[15] + 1);

    struct Bad
    {
        const char* line;
        const char* answer;
    };
    // Each line breaks one rule: an unknown word, a value other than 0 or 1, an index of 70000
    // above 65535, a missing text, a negative time, and device numbers outside 1 to 2.
    const Bad bad[] = {
        { "ring 1", "ERROR unknown command ring" },
        { "call 2", "ERROR call takes 0 or 1" },
        { "iset 0x8000106 70000 U", "ERROR iset needs an ID, an index up to 65535 and a text" },
        { "set nonsense", "ERROR set needs an ID and a text" },
        { "silent -5", "ERROR silent needs milliseconds up to 3600000" },
        { "@3 call 1", "ERROR no device 3" },
        { "@0 call 1", "ERROR no device 0" },
    };
    for (auto& b : bad)
    {
        ASSERT_TRUE(sim.Send(b.line));
        EXPECT_TRUE(WaitForLine(sim, b.answer, 5000)) << b.line;
        // A refused line must not be confirmed too, or Command() would take it as carried out.
        EXPECT_FALSE(sim.HasLine(std::string("OK ") + b.line)) << b.line;
    }

    // "@2" directs the command to the second device, counted from 1. The two queries show that the
    // first keeps its old role.
    ASSERT_TRUE(Command(sim, "@2 set 0x8000102 Solo"));
    EXPECT_EQ(Query(second, GPSID_RLN_CurrentRole), std::optional<std::string>("Solo"));
    EXPECT_EQ(Query(IdOf(1), GPSID_RLN_CurrentRole), std::optional<std::string>("Station"));
    // Without a prefix the command reaches both devices.
    ASSERT_TRUE(Command(sim, "set 0x8000102 Both"));
    EXPECT_EQ(Query(second, GPSID_RLN_CurrentRole), std::optional<std::string>("Both"));
    EXPECT_EQ(Query(IdOf(1), GPSID_RLN_CurrentRole), std::optional<std::string>("Both"));
}

TEST_F(DevSimChangesTest, DevicesOfOneNameKeepItOnlyWithDifferentSystemIds)
{
    // The factory configuration is read from the source tree, so the test fails at once when this
    // variable is not set.
    const char* root = std::getenv("TARVIK_SOURCE_DIR");
    ASSERT_NE(root, nullptr);
    const auto configuration = Folder().getChildFile("Show.rlns");
    ASSERT_TRUE(juce::File(root).getChildFile("document/resources/FactoryDefault.rlns").copyFileTo(configuration));

    // Hosts 1 and 2 apart by their system ids; hosts 3 and 4 share one.
    std::map<int, nettest::DevSimProcess*> sims;
    const std::pair<int, const char*> systemIDs[] = { { 1, "1" }, { 2, "2" }, { 3, "3" }, { 4, "3" } };
    for (auto& [host, systemID] : systemIDs)
        sims[host] = &Start(host, "Twin", "77", { "--system-id", systemID });
    Connect();

    // An empty string stands for a device not heard yet, so the waits below simply go on.
    auto nameOf = [&](int host) {
        auto app = App(IdOf(host));
        return app != nullptr ? juce::String(app->GetIdentity().InstanceName.c_str()) : juce::String();
    };
    // Of the two that share a system id, the one with the higher instance id (host 4) gives way.
    ASSERT_TRUE(m_Loop.RunUntil([&] { return nameOf(4) == "Twin(1)"; }, 15000)) << nameOf(4);
    // The others may be heard a little later; each keeps its name once it is.
    for (int host : { 1, 2, 3 })
        EXPECT_TRUE(m_Loop.RunUntil([&] { return nameOf(host) == "Twin"; }, 15000)) << host << " " << nameOf(host);

    // Two devices that rightly share a name must remain separate targets: each upload is addressed
    // by instance id and must show up in that host's own output.
    for (int host : { 1, 2 })
    {
        // The engine knowing the application is not enough. The model must list the device under
        // its name and count it as accessible before a file is sent.
        ASSERT_TRUE(m_Loop.RunUntil(
            [&] {
                auto device = m_Model->GetDevices().FindDevice(IdOf(host));
                return device != nullptr && device->GetInstanceName() == "Twin"
                       && m_Model->GetPhysicalNetworks().IsDeviceAccessible(*device);
            },
            15000))
            << host;
        NetworkModel::FileUploadRequest(configuration, (CNM::FilePurposes) 257, IdOf(host));
        // The request gives no result here; the simulator's output tells when the file has
        // arrived. Only the start of the line is compared, as more text follows it.
        EXPECT_TRUE(m_Loop.RunUntil(
            [&] {
                for (auto& line : sims[host]->Lines())
                    if (line.rfind("UPLOAD DONE ", 0) == 0)
                        return true;
                return false;
            },
            20000))
            << host;
    }
}
} // namespace

// Two devices of system "A" each get a configuration with another system name. The name must take
// effect with the reset and not with the upload, and must reach both the engine and the network
// model.
TEST_F(DevSimChangesTest, ADeviceSentAConfigurationAnnouncesItsSystemAfterItsReset)
{
    const char* root = std::getenv("TARVIK_SOURCE_DIR");
    ASSERT_NE(root, nullptr);
    const auto factory = juce::File(root).getChildFile("document/resources/FactoryDefault.rlns").loadFileAsString();
    const juce::String factoryName = "\"cfgName\":\"factory default configuration\"";
    // Guards the replacement further down: if the text were not found, the file would go out under
    // its old name and the failure would show up far from its cause.
    ASSERT_TRUE(factory.contains(factoryName));

    struct Case
    {
        int host;
        const char* written; // the name as JSON writes it
        const char* system;  // as the device announces it
    };
    // The second name needs decoding: the JSON escapes for the umlaut and the quotes must come out
    // as the UTF-8 text of B, ü, hne and a quoted 2. A device that copied the raw text would
    // announce the backslashes.
    const Case cases[] = {
        { 1, "B", "B" },
        { 2, "B\\u00fchne \\\"2\\\"", "B\xc3\xbchne \"2\"" },
    };
    std::map<int, nettest::DevSimProcess*> sims;
    for (const auto& c : cases)
        sims[c.host] = &Start(c.host, "Desk" + std::to_string(c.host), "77", { "--reset-after", "2000" }, "A");
    Connect();

    auto systemOf = [&](int host) {
        auto app = App(IdOf(host));
        return app != nullptr ? app->GetIdentity().SystemName.std() : std::string();
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.system);
        const auto id = IdOf(c.host);
        ASSERT_TRUE(m_Loop.RunUntil(
            [&] {
                auto device = m_Model->GetDevices().FindDevice(id);
                return device != nullptr && m_Model->GetPhysicalNetworks().IsDeviceAccessible(*device);
            },
            15000));
        const auto configuration = Folder().getChildFile("sent" + juce::String(c.host) + ".rlns");
        // Only the name differs from the factory file: for the first case, "cfgName" becomes "B".
        ASSERT_TRUE(configuration.replaceWithText(
            factory.replace(factoryName, "\"cfgName\":\"" + juce::String::fromUTF8(c.written) + "\"")));
        NetworkModel::FileUploadRequest(configuration, (CNM::FilePurposes) 257, id);
        ASSERT_TRUE(m_Loop.RunUntil(
            [&] {
                for (auto& line : sims[c.host]->Lines())
                    if (line.rfind("UPLOAD DONE ", 0) == 0)
                        return true;
                return false;
            },
            20000));
        // Held, not yet run: the device is still in its old system.
        m_Loop.RunFor(500);
        EXPECT_EQ(systemOf(c.host), "A");

        NetworkModel::_SendReset(id);
        ASSERT_TRUE(WaitForLine(*sims[c.host], "RESET"));
        ASSERT_TRUE(WaitForLine(*sims[c.host], "BACK", 30000));
        // Checked without a wait, so the system line must have been printed by the time "BACK" is
        // seen.
        EXPECT_TRUE(sims[c.host]->HasLine(std::string("SYSTEM ") + c.system));
        EXPECT_TRUE(m_Loop.RunUntil([&] { return systemOf(c.host) == c.system; }, 20000)) << systemOf(c.host);
        // The model keeps its own device entry beside the engine's application, so it gets a wait
        // of its own.
        EXPECT_TRUE(m_Loop.RunUntil(
            [&] {
                auto device = m_Model->GetDevices().FindDevice(id);
                return device != nullptr && device->GetSystemName() == juce::String::fromUTF8(c.system);
            },
            20000));
    }
}
