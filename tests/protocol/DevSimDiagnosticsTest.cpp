// The device simulator as the diagnostics window needs it, seen from the tool's network model in another test
// host (root only, skipped with the reason otherwise): a status word set at run time, heap reports, the call,
// alarm and partyline words of the intercom status, refused commands, and the query log.

#include "network/CNMWrapperMessages.h"
#include "network/NetworkModelDeviceMessages.h"
#include "protocol/CNMMessages.h"
#include "protocol/CNMMonitoringExtension.h"
#include "tests/network/OnlineDeviceFixture.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace
{
using networktest::OnlineDeviceTest;

CNM::InstanceID IdOf(int host)
{
    CNM::InstanceID id;
    for (int i = 0; i < 16; ++i)
        id.m_Bytes[i] = static_cast<uint8_t>(0x20 * host + i);
    return id;
}

bool SameID(const CNM::InstanceID& a, const CNM::InstanceID& b)
{
    return std::memcmp(a.m_Bytes, b.m_Bytes, sizeof(a.m_Bytes)) == 0;
}

/** What the bus said about one device's announcements: the discovery records, and the monitoring descriptors
    with how many heap reports each carried (0 for an empty one, -1 for one the model does not read). */
class AnnouncementRecorder : public MessageHandler
{
public:
    explicit AnnouncementRecorder(const CNM::InstanceID& id)
        : MessageHandler({ NetworkModelMessageTypes::CNMDiscovery, NetworkModelMessageTypes::CNMDescriptor }), m_ID(id)
    {
    }

    void OnMessage(MessageBaseClass* message) override
    {
        if (auto* discovery = dynamic_cast<CNMDiscovery*>(message))
        {
            if (SameID(discovery->m_Sender, m_ID) && ! discovery->m_Repeated)
                ++records;
        }
        else if (auto* descriptor = dynamic_cast<CNMDescriptor*>(message);
                 descriptor != nullptr && SameID(descriptor->m_Sender, m_ID))
        {
            CNM::MonitoringExtension::Values values;
            const bool read =
                CNM::MonitoringExtension::ParseDescriptor(CNM::String(descriptor->m_DescriptorName.toStdString()),
                                                          static_cast<const uint8_t*>(descriptor->m_Data.getData()),
                                                          static_cast<int32_t>(descriptor->m_Data.getSize()), values);
            if (descriptor->m_Data.getSize() == 0)
                heapReports.push_back(0); // withdrawn
            else
                heapReports.push_back(read && ! values.skippedBytes && ! values.hasStatus ? values.groupCount : -1);
        }
    }

    int Reports() const
    {
        int n = 0;
        for (int groups : heapReports)
            n += groups > 0 ? 1 : 0;
        return n;
    }

    const CNM::InstanceID m_ID;
    int records = 0;
    std::vector<int> heapReports;
};

/** The intercom status messages of the bus, in order: (type, first value, second value). */
class RLNRecorder : public MessageHandler
{
public:
    struct Seen
    {
        int type;
        juce::uint32 value, second;
        bool operator==(const Seen& o) const { return type == o.type && value == o.value && second == o.second; }
    };

    RLNRecorder()
        : MessageHandler({ NetworkModelMessageTypes::CNMRLNUsedPartylineChange,
                           NetworkModelMessageTypes::CNMRLNCallStatusChange,
                           NetworkModelMessageTypes::CNMRLNAlarmStatusChange })
    {
    }

    void OnMessage(MessageBaseClass* message) override
    {
        if (auto* rln = dynamic_cast<CNMRLNValueMessage*>(message))
            seen.push_back({ message->GetTypeId(), rln->m_Value, rln->m_Second });
    }

    bool Has(const Seen& wanted) const { return std::find(seen.begin(), seen.end(), wanted) != seen.end(); }

    int Count(int type) const
    {
        return (int) std::count_if(seen.begin(), seen.end(), [type](const Seen& s) { return s.type == type; });
    }

    std::vector<Seen> seen;
};

class DevSimDiagnosticsTest : public OnlineDeviceTest
{
protected:
    int HostCount() const override { return 3; }

    nettest::DevSimProcess& Start(int host, const std::string& name, const std::string& model,
                                  std::vector<std::string> extra = {})
    {
        std::vector<std::string> args { "--instance-id", IdOf(host).ToString().std(), "--commands", "1" };
        args.insert(args.end(), extra.begin(), extra.end());
        return StartDevice(host, name, args, "Show", model);
    }

    CNM::ReferenceCountedObjectPointer<CNM::RemoteApp> App(const CNM::InstanceID& id)
    {
        auto found = m_Model->GetEngine().GetRemoteApps().FindDevice(id);
        return CNM::ReferenceCountedObjectPointer<CNM::RemoteApp>(dynamic_cast<CNM::RemoteApp*>(found.get()));
    }

    juce::uint32 StatusWord(const CNM::InstanceID& id)
    {
        auto app = App(id);
        if (app == nullptr)
            return 0;
        CNM::ScopedLock l(app->m_Lock);
        return app->m_StatusWord;
    }

    bool Command(nettest::DevSimProcess& sim, const std::string& line)
    {
        return sim.Send(line) && WaitForLine(sim, "OK " + line);
    }

    bool WaitForLine(nettest::DevSimProcess& sim, const std::string& line, int timeoutMs = 5000)
    {
        return m_Loop.RunUntil([&] { return sim.HasLine(line); }, timeoutMs);
    }

    /** Lets the device announce itself n more times. */
    bool WaitForRecords(AnnouncementRecorder& recorder, int n)
    {
        const int until = recorder.records + n;
        return m_Loop.RunUntil([&] { return recorder.records >= until; }, 15000);
    }

    std::vector<NetworkModelDevice::MemorySample> Samples(NetworkModelDevice& device)
    {
        const juce::ScopedLock sl(device.m_MemoryLock);
        return device.m_MemorySamples;
    }
};

TEST_F(DevSimDiagnosticsTest, AStatusWordSetAtRunTimeIsAnnouncedWithinTwoRecords)
{
    auto& sim = Start(1, "Desk", "77", { "--status-word", "0x10000" });
    AnnouncementRecorder announced(IdOf(1));
    Connect();
    ASSERT_NE(MeetReady("Desk"), nullptr);
    ASSERT_EQ(StatusWord(IdOf(1)), 0x10000u);

    // A record on its way when the word changed may still carry the old one; the next cannot.
    for (juce::uint32 word : { 0x00020000u, 0x00020005u, 0x00030000u })
    {
        char line[32];
        std::snprintf(line, sizeof(line), "status 0x%08X", word);
        ASSERT_TRUE(Command(sim, line));
        const int before = announced.records;
        EXPECT_TRUE(
            m_Loop.RunUntil([&] { return StatusWord(IdOf(1)) == word || announced.records >= before + 2; }, 15000));
        EXPECT_EQ(StatusWord(IdOf(1)), word) << line << " after " << announced.records - before << " records";
    }
}

TEST_F(DevSimDiagnosticsTest, HeapReportsBecomeMemorySamplesUntilWithdrawn)
{
    auto& station = Start(1, "Station", "79");
    Start(2, "Pack", "78", { "--heaps", "3" });
    AnnouncementRecorder stationHeard(IdOf(1)), packHeard(IdOf(2));
    Connect();
    auto stationDevice = MeetReady("Station");
    auto pack = MeetReady("Pack");
    ASSERT_NE(stationDevice, nullptr);
    ASSERT_NE(pack, nullptr);

    // Without the command a device reports no heaps at all.
    ASSERT_TRUE(WaitForRecords(stationHeard, 2));
    EXPECT_TRUE(stationHeard.heapReports.empty());
    EXPECT_TRUE(Samples(*stationDevice).empty());
    // The pack reported before the model had its device: count from here.
    const size_t packSamplesBefore = Samples(*pack).size();
    const int packReportsBefore = packHeard.Reports();
    const size_t packDescriptorsBefore = packHeard.heapReports.size();

    ASSERT_TRUE(Command(station, "heaps 2"));
    ASSERT_TRUE(m_Loop.RunUntil(
        [&] { return Samples(*stationDevice).size() >= 3 && Samples(*pack).size() >= packSamplesBefore + 3; }, 20000));

    struct Case
    {
        NetworkModelDevice* device;
        AnnouncementRecorder* heard;
        int heaps;
        size_t samplesBefore;
        int reportsBefore;
        size_t descriptorsBefore;
    };
    for (auto& c : { Case { stationDevice.get(), &stationHeard, 2, 0, 0, 0 },
                     Case { pack.get(), &packHeard, 3, packSamplesBefore, packReportsBefore, packDescriptorsBefore } })
    {
        const auto name = c.device->GetInstanceName();
        EXPECT_EQ(c.device->m_MemoryStatistics.size(), size_t(6 * c.heaps)) << name;
        const auto samples = Samples(*c.device);
        // One sample for each report that reached the model, and every report names every heap.
        EXPECT_EQ(samples.size() - c.samplesBefore, size_t(c.heard->Reports() - c.reportsBefore)) << name;
        for (size_t i = c.descriptorsBefore; i < c.heard->heapReports.size(); ++i)
            EXPECT_TRUE(c.heard->heapReports[i] == c.heaps || c.heard->heapReports[i] == 0)
                << name << ": " << c.heard->heapReports[i];
        for (size_t i = 0; i < samples.size(); ++i)
        {
            ASSERT_EQ(samples[i].values.size(), size_t(6 * c.heaps)) << name;
            for (int heap = 0; heap < c.heaps; ++heap)
            {
                const auto* v = &samples[i].values[6 * heap];
                EXPECT_GT(v[0], 0.0f) << name << " heap " << heap;
                EXPECT_LE(v[1], v[0]) << name << " heap " << heap; // available within the total
                EXPECT_LE(v[5], v[1]) << name << " heap " << heap; // the largest block within what is available
            }
            if (i > 0)
            {
                EXPECT_NE(samples[i].values, samples[i - 1].values) << name << " sample " << i;
            }
        }
    }

    // Withdrawn: after a record that may still carry a report, no further sample.
    ASSERT_TRUE(Command(station, "heaps off"));
    ASSERT_TRUE(WaitForRecords(stationHeard, 3));
    const auto kept = Samples(*stationDevice).size();
    ASSERT_TRUE(WaitForRecords(stationHeard, 3));
    EXPECT_EQ(Samples(*stationDevice).size(), kept);
    ASSERT_FALSE(stationHeard.heapReports.empty());
    EXPECT_EQ(stationHeard.heapReports.back(), 0);
    EXPECT_GT(Samples(*pack).size(), packSamplesBefore + 3); // the other device reports on
}

TEST_F(DevSimDiagnosticsTest, PartylineWordsReachTheBusAndMarkTheDevice)
{
    RLNRecorder rln;
    auto& sim = Start(1, "Show-Desk", "77");
    Connect();
    m_Model->GetEngine().GetRLNExtension()->SetAcceptedSystem("Show", 0); // as with the show's document open
    auto device = MeetReady("Show-Desk");
    ASSERT_NE(device, nullptr);

    struct Step
    {
        const char* command;
        RLNRecorder::Seen message;
        int flags; // the device's call/alarm state afterwards; -1: not about call or alarm
    };
    const Step steps[] = {
        { "rln call 0x5", { 0x3008, 0x5, 0 }, NetworkModelDevice::DeviceCallAlarm_Call },
        { "rln call 0", { 0x3008, 0, 0 }, NetworkModelDevice::DeviceCallAlarm_None },
        { "rln alarm 0x80000000", { 0x3009, 0x80000000u, 0 }, NetworkModelDevice::DeviceCallAlarm_Alarm },
        { "rln alarm 0", { 0x3009, 0, 0 }, NetworkModelDevice::DeviceCallAlarm_None },
        { "rln users 3 12", { 0x3007, 3, 12 }, -1 },
        { "rln users 31 255", { 0x3007, 31, 255 }, -1 },
        { "rln users 3 0", { 0x3007, 3, 0 }, -1 },
    };
    for (auto& step : steps)
    {
        ASSERT_TRUE(Command(sim, step.command)) << step.command;
        EXPECT_TRUE(m_Loop.RunUntil([&] { return rln.Has(step.message); }, 5000)) << step.command;
        if (step.flags >= 0)
        {
            EXPECT_TRUE(m_Loop.RunUntil([&] { return device->m_CallAlarmFlags.load() == step.flags; }, 5000))
                << step.command << ": " << device->m_CallAlarmFlags.load();
        }
    }
    // Each change told once; the counts of other partylines never moved.
    EXPECT_EQ(rln.Count(0x3008), 2);
    EXPECT_EQ(rln.Count(0x3009), 2);
    EXPECT_EQ(rln.Count(0x3007), 3);
}

TEST_F(DevSimDiagnosticsTest, RefusedLinesChangeNothing)
{
    RLNRecorder rln;
    auto& sim = Start(1, "Show-Desk", "77", { "--status-word", "0x10000" });
    AnnouncementRecorder announced(IdOf(1));
    Connect();
    m_Model->GetEngine().GetRLNExtension()->SetAcceptedSystem("Show", 0);
    auto device = MeetReady("Show-Desk");
    ASSERT_NE(device, nullptr);

    struct Bad
    {
        std::string line;
        const char* answer;
    };
    const Bad bad[] = {
        { "ring 1", "ERROR unknown command ring" },
        { "rln ring 1", "ERROR unknown command rln ring" },
        { "rln call 0x5G", "ERROR rln call needs a 32-bit mask" },
        { "rln call 0x100000005", "ERROR rln call needs a 32-bit mask" },
        { "rln alarm -1", "ERROR rln alarm needs a 32-bit mask" },
        { "rln users 32 1", "ERROR rln users needs a partyline 0-31 and a count 0-255" },
        { "rln users 3 256", "ERROR rln users needs a partyline 0-31 and a count 0-255" },
        { "rln users 3", "ERROR rln users needs a partyline 0-31 and a count 0-255" },
        { "heaps 4", "ERROR heaps takes 1-3 or off" },
        { "heaps 0", "ERROR heaps takes 1-3 or off" },
        { "status 0x2000G", "ERROR status needs a word" },
        { "@2 rln call 1", "ERROR no device 2" },
        // 5 KiB: refused for its length alone, whatever it says.
        { "rln call 0x" + std::string(5 * 1024, '0') + "1", "ERROR line too long" },
    };
    for (auto& b : bad)
    {
        ASSERT_TRUE(sim.Send(b.line));
        EXPECT_TRUE(WaitForLine(sim, b.answer)) << b.line.substr(0, 40);
        EXPECT_FALSE(sim.HasLine("OK " + b.line)) << b.line.substr(0, 40);
    }
    EXPECT_EQ(sim.CountLine("ERROR line too long"), 1);

    // Still reading: a change behind the refused ones is told, and it is the only one.
    ASSERT_TRUE(Command(sim, "rln alarm 0x1"));
    ASSERT_TRUE(m_Loop.RunUntil([&] { return rln.Has({ 0x3009, 0x1, 0 }); }, 5000));
    ASSERT_TRUE(WaitForRecords(announced, 2));
    EXPECT_EQ(rln.seen, (std::vector<RLNRecorder::Seen> { { 0x3009, 0x1, 0 } }));
    EXPECT_EQ(StatusWord(IdOf(1)), 0x10000u);
    EXPECT_TRUE(announced.heapReports.empty());
    EXPECT_EQ(device->m_CallAlarmFlags.load(), NetworkModelDevice::DeviceCallAlarm_Alarm);
}

TEST_F(DevSimDiagnosticsTest, StringQueriesAndWritesAreLoggedWithTheirIdAndIndex)
{
    auto& sim = Start(1, "Desk", "77", { "--log-messages", "1" });
    Connect();
    auto device = MeetReady("Desk");
    ASSERT_NE(device, nullptr);
    auto app = App(IdOf(1));
    ASSERT_NE(app, nullptr);

    // Ids and indexes the model never asks for by itself, so each line comes from its case alone.
    struct Case
    {
        std::function<void()> send;
        const char* line;
    };
    const Case cases[] = {
        { [&] { app->QueryGeneralPurposeString_Async(0x8000FF1); }, "RECV 23 Controller 0x8000FF1" },
        { [&] { device->SendGeneralPurposeString(0x8000201, "1", false); }, "RECV 24 Controller 0x8000201" },
        { [&] { app->QueryIndexGeneralPurposeString_Async(0x8000106, 77); }, "RECV 26 Controller 0x8000106 77" },
        { [&] { device->SendIndexedGeneralPurposeString(9, 0x8000FF2, "x", false); },
          "RECV 27 Controller 0x8000FF2 9" },
    };
    for (auto& c : cases)
    {
        c.send();
        EXPECT_TRUE(WaitForLine(sim, c.line)) << c.line;
    }
    // A last query behind the others: whatever they caused has been printed by then.
    app->QueryGeneralPurposeString_Async(0x8000FF3);
    ASSERT_TRUE(WaitForLine(sim, "RECV 23 Controller 0x8000FF3"));
    for (auto& c : cases)
        EXPECT_EQ(sim.CountLine(c.line), 1) << c.line;
    // Other messages keep their short line.
    EXPECT_TRUE(sim.HasLine("RECV 1 Controller"));
}
} // namespace
