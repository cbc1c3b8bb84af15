/*
 * Runs a real engine in a network namespace of its own against simulator processes, scripted peers
 * or a second engine in others, and checks discovery, presence, name conflicts, file transfer and
 * control claims over real sockets. A typical test starts the host, waits for the simulator's
 * READY, polls until the engine lists the device, then waits for FOUND Controller, because a
 * device answers only peers it knows. Finished downloads come back through a listener whose list
 * is guarded by a mutex. Waits poll with a generous bound, while checks that something does not
 * happen sleep for a fixed time first.
 */
#include "protocol/CNMFileDownload.h"
#include "protocol/CNMSystemControllerElectionExtension.h"
#include "tests/protocol/DevSimProcess.h"
#include "tests/protocol/EngineTestSupport.h"
#include "tests/protocol/ScriptedPeer.h"

#include <fstream>
#include <random>

using namespace CNM;
using namespace nettest;
using testsupport::TestNetwork;

namespace
{
/** Collects finished downloads. */
class DownloadResults : public FileDownload::Listener
{
public:
    // Copies the bytes out of the task, so a result does not depend on the task once this call
    // returns. Results stand in the order in which downloads finish, and the tests index them by
    // that order.
    void OnFileDownloadDone(FileDownload::Task* task, bool success) override
    {
        std::lock_guard<std::mutex> l(m);
        Result r { task->id, success,
                   std::vector<uint8_t>(task->data.getData(), task->data.getData() + task->data.getSize()),
                   GetMillisecondCounter() };
        results.push_back(r);
    }
    struct Result
    {
        uint32_t id;
        bool success;
        std::vector<uint8_t> data;
        // Taken from the same counter the tests read when they queue a task, so the difference of
        // the two is the task's duration.
        uint32_t atMs;
    };
    // Returns a copy made under the lock, so a caller can index and compare it while further
    // downloads finish.
    std::vector<Result> Get()
    {
        std::lock_guard<std::mutex> l(m);
        return results;
    }

private:
    std::mutex m;
    std::vector<Result> results;
};

/** Tracks the largest chunk the engine received. */
class ChunkEngine : public TestEngine
{
public:
    using TestEngine::TestEngine;
    // Raises the maximum without a lock: with 500 stored, a chunk of 960 bytes replaces it and a
    // later one of 320 leaves it alone.
    void OnFileChunkReply(const InstanceID&, uint32_t, uint32_t, const MemoryBlock& data) override
    {
        int now = largest.load();
        // A failed exchange reloads the current maximum into now, so the loop ends either with
        // this size stored or with one at least as large already there.
        while (data.getSize() > now && ! largest.compare_exchange_weak(now, data.getSize()))
        {
        }
    }
    std::atomic<int> largest { 0 };
};

/** Takes the download off the engine before either goes, also when a test stops early. */
struct ListenerUnhook
{
    Engine* engine;
    // A failed ASSERT returns from the test body at once, so only a destructor is sure to run.
    // Declare this after the host and the download: locals go in reverse order, and the engine
    // pointer must still be valid here.
    ~ListenerUnhook() { engine->SetFileTransferListener(nullptr); }
};

// Scans the engine's current list and returns the first app with this name, or a null ID if there
// is none, which lets callers poll on isNull(). The null check covers an index that no longer has
// an app.
InstanceID FindByName(TestEngine& engine, const char* name)
{
    auto& apps = engine.GetRemoteApps();
    for (int i = 0; i < apps.GetCount(); ++i)
        if (auto app = apps.GetApp(i); app != nullptr && app->GetIdentity().InstanceName == name)
            return app->GetInstanceID();
    return {};
}

// Fills bytes with the file's content for the later comparison. The fixed seed gives the same
// content in every run, so a failure can be repeated.
std::string WriteRandomFile(const std::string& path, size_t size, std::vector<uint8_t>& bytes)
{
    std::mt19937 generator(1234);
    bytes.resize(size);
    for (auto& b : bytes)
        b = (uint8_t) generator();
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // simulator is started to serve it.
    std::ofstream(path, std::ios::binary).write((const char*) bytes.data(), (std::streamsize) bytes.size());
    return path;
}
} // namespace

class Discovery : public ::testing::Test
{
protected:
    // The skip comes first because the test network cannot be built without namespaces. Each test
    // gets a new network, so no peer of an earlier test is still around.
    void SetUp() override
    {
        SKIP_WITHOUT_NAMESPACES();
        net = std::make_unique<TestNetwork>(2);
        ASSERT_TRUE(net->IsReady()) << net->GetError();
    }
    std::unique_ptr<TestNetwork> net;
};

// Checks the fields a discovery record carries, then kills the device and follows the four steps
// from first silence to removal.
TEST_F(Discovery, TwoProcessesFindEachOtherAndPresenceRunsDown)
{
    EngineHost tool;
    ASSERT_TRUE(tool.Start(*net, 0, "Controller"));
    DevSimProcess device(*net, 1, { "--name", "Desk 1", "--model", "0x21", "--system", "Studio" });
    ASSERT_TRUE(device.WaitForLine("READY"));

    ASSERT_TRUE(PollUntil([&] { return ! FindByName(*tool.engine, "Desk 1").isNull(); }));
    ASSERT_TRUE(device.WaitForLine("FOUND Controller"));

    const InstanceID id = FindByName(*tool.engine, "Desk 1");
    const Identity seen = tool.engine->GetRemoteApps().FindDevice(id)->GetIdentity();
    EXPECT_EQ(seen.ModelCode, 0x21u);
    EXPECT_EQ(seen.ManufacturerCode, 2u);
    EXPECT_EQ(seen.SystemName, "Studio");

    // SIGKILL leaves the process no chance to say goodbye, so the tool can learn of the loss only
    // from the silence. The -1 contrasts with the 0 that Stop gives for an orderly exit.
    ASSERT_EQ(device.Stop(SIGKILL), -1);
    ASSERT_TRUE(PollUntil([&] { return tool.engine->WasLost(id); }, 15000));
    EXPECT_FALSE(tool.engine->Knows(id));

    // Each step comes once the silence since the last record heard passes its threshold; a loaded machine can
    // only make a step later, so the bounds above are there to catch "never".
    const uint32_t first = tool.engine->GetRemoteApps().m_FirstThresholdMs;
    const uint32_t second = tool.engine->GetRemoteApps().m_SecondThresholdMs;
    // The silence each status needs, derived from the engine's own thresholds so that the test
    // follows if they change. With thresholds of 4000 and 8000 ms, say, the steps would come after
    // 4000, 6000, 8000 and 9000 ms.
    const struct
    {
        RemoteAppPresenceStatus status;
        uint32_t after;
    } expected[] = {
        { PS_Lost1st, first },
        { PS_Lost, (first + second) / 2 },
        { PS_Dead1st, second },
        { PS_Dead, second + 1000 },
    };
    // Other instances may have changes of their own in the list, so only this device's are kept,
    // in the order they came.
    std::vector<TestEngine::StatusChange> timeline;
    for (auto& c : tool.engine->StatusChanges())
        if (c.id == id)
            timeline.push_back(c);
    // Exactly four, so a step that was skipped or reported twice fails here, before the loop
    // indexes the list.
    ASSERT_EQ(timeline.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(timeline[i].status, expected[i].status) << i;
        // The same time of last hearing in all four steps shows that no late record restarted the
        // countdown between them.
        EXPECT_EQ(timeline[i].heardMs, timeline[0].heardMs) << i;
        // An unsigned difference, which stays right even if the millisecond counter wraps between
        // the two times.
        const uint32_t silence = timeline[i].atMs - timeline[i].heardMs;
        EXPECT_GT(silence, expected[i].after) << i;
        EXPECT_LT(silence, expected[i].after + 10000) << i;
    }
}

// Both SIGTERM and SIGINT must lead to exit code 0. The second signal needs a new process, since
// the first one has ended.
TEST_F(Discovery, DeviceSimulatorEndsCleanlyOnTerm)
{
    DevSimProcess device(*net, 1, { "--name", "Desk", "--model", "33", "--system", "S" });
    ASSERT_TRUE(device.WaitForLine("READY"));
    EXPECT_EQ(device.Stop(SIGTERM), 0);
    DevSimProcess again(*net, 1, { "--name", "Desk", "--model", "33", "--system", "S" });
    ASSERT_TRUE(again.WaitForLine("READY"));
    EXPECT_EQ(again.Stop(SIGINT), 0);
}

TEST_F(Discovery, ManyDevicesEndTogetherOnTermWhateverEachIsDoing)
{
    // Every device of the process goes with it: idle ones, one silent, one restarting for good, one a tool has
    // just asked something. The bound only tells "never" from "slow".
    constexpr int kCount = 20;
    EngineHost tool;
    ASSERT_TRUE(tool.Start(*net, 0, "Controller"));
    // The count makes devices named Many-1 to Many-20, the names looked up below. "--commands"
    // lets the test steer single devices by text, and "never" keeps a reset device from coming
    // back before the stop.
    DevSimProcess devices(*net, 1,
                          { "--name", "Many", "--model", "78", "--system", "S", "--count", std::to_string(kCount),
                            "--commands", "1", "--reset-after", "never" });
    ASSERT_TRUE(devices.WaitForLine("READY", 60000));
    // All devices must be listed before any is addressed, since the ID of Many-3 is looked up by
    // name further down.
    ASSERT_TRUE(PollUntil(
        [&] {
            for (int n = 1; n <= kCount; ++n)
                if (FindByName(*tool.engine, ("Many-" + std::to_string(n)).c_str()).isNull())
                    return false;
            return true;
        },
        30000));
    // A device answers the peers it knows; the first of the process tells when it knows the tool.
    ASSERT_TRUE(devices.WaitForLine("FOUND Controller"));

    RemoteApp* asked = tool.engine->App(FindByName(*tool.engine, "Many-1"));
    ASSERT_NE(asked, nullptr);
    EXPECT_TRUE(QueryGeneralPurposeString(*asked, 0x800010B, 10000).has_value());
    // The "@2" addresses the second device of the process. Its silence must still be running when
    // the signal comes, so that the stop has to cut it short.
    ASSERT_TRUE(devices.Send("@2 silent 600000"));
    ASSERT_TRUE(devices.WaitForLine("SILENT 600000"));
    MsgReset reset;
    ASSERT_TRUE(tool.engine->SendToInstanceID(FindByName(*tool.engine, "Many-3"), reset, true, false));
    ASSERT_TRUE(devices.WaitForLine("RESET"));

    // All devices live in one process, so this single exit code covers the idle, the silent, the
    // restarting and the questioned one alike.
    EXPECT_EQ(devices.Stop(SIGTERM, 30000), 0);
}

// Two instances start with the name "Controller"; the one with the greater ID must become
// "Controller(1)" and the other must keep its name.
TEST_F(Discovery, EqualNamesTheGreaterIdTakesANewName)
{
    EngineHost tool;
    ASSERT_TRUE(tool.Start(*net, 0, "Controller"));
    DevSimProcess device(*net, 1, { "--name", "Controller", "--model", "8", "--system", "" });
    ASSERT_TRUE(device.WaitForLine("READY"));

    InstanceID other;
    // The network holds just one other instance, so the first app listed is the device. It is
    // taken by position because its name may change at any moment.
    ASSERT_TRUE(PollUntil([&] {
        auto& apps = tool.engine->GetRemoteApps();
        if (apps.GetCount() == 0)
            return false;
        other = apps.GetApp(0)->GetInstanceID();
        return true;
    }));
    // The test does not choose the IDs, so either side may have to give way and both outcomes are
    // covered.
    const InstanceID own = tool.engine->GetIdentity().InstanceID;
    if (own > other)
    {
        ASSERT_TRUE(PollUntil([&] { return tool.engine->GetIdentity().InstanceName == "Controller(1)"; }));
        // The tool's counter goes up only when the tool itself has to rename; in the other branch
        // it must stay 0.
        EXPECT_EQ(tool.engine->conflicts.load(), 1);
    }
    else
    {
        ASSERT_TRUE(PollUntil([&] {
            return tool.engine->GetRemoteApps().FindDevice(other)->GetIdentity().InstanceName == "Controller(1)";
        }));
        EXPECT_EQ(tool.engine->GetIdentity().InstanceName, "Controller");
    }
    // The names stay apart from then on.
    SleepMs(1500);
    // Had the two names met again during the wait, the counter would have gone past its first
    // value.
    EXPECT_EQ(tool.engine->conflicts.load(), own > other ? 1 : 0);
}

// Devices started with "--count" must still hear the tool, but neither each other nor a simulator
// elsewhere. The test builds its own network because it needs three namespaces, one more than the
// fixture has.
TEST(DiscoveryCountRun, DevicesOfARunHearTheToolButNoSimulatedDevice)
{
    SKIP_WITHOUT_NAMESPACES();
    TestNetwork net(3);
    ASSERT_TRUE(net.IsReady()) << net.GetError();
    EngineHost tool;
    ASSERT_TRUE(tool.Start(net, 0, "Controller"));
    DevSimProcess run(net, 1, { "--name", "Pack", "--model", "0x21", "--system", "Studio", "--count", "3" });
    DevSimProcess single(net, 2, { "--name", "Desk", "--model", "0x21", "--system", "Studio" });
    ASSERT_TRUE(run.WaitForLine("READY"));
    ASSERT_TRUE(single.WaitForLine("READY"));

    // What the run sends is unchanged: the tool and the other simulator hear every device of it.
    for (const char* name : { "Pack-1", "Pack-2", "Pack-3", "Desk" })
        EXPECT_TRUE(PollUntil([&] { return ! FindByName(*tool.engine, name).isNull(); })) << name;
    for (const char* line : { "FOUND Pack-1", "FOUND Pack-2", "FOUND Pack-3", "FOUND Controller" })
        EXPECT_TRUE(single.WaitForLine(line)) << line;
    // The run's shared receiver hands the tool's announcements on.
    EXPECT_TRUE(run.WaitForLine("FOUND Controller"));

    // Desk announces every second on the segment the run listens to; two more rounds and it would be found.
    SleepMs(2500);
    // Only lines printed so far are looked at, so this check means something only after the wait
    // above.
    EXPECT_FALSE(run.HasLine("FOUND Desk"));
    for (const char* line : { "FOUND Pack-2", "FOUND Pack-3" })
        EXPECT_FALSE(run.HasLine(line)) << line;
}

// At 960 bytes a chunk, the most the engine itself serves in ServedFilesRepeatsAndUnknownAskers,
// the 51200 bytes take 54 chunks, the last of 320 bytes. The file therefore arrives whole only if
// many chunks are put together in the right places.
TEST_F(Discovery, FileServedByTheSimulatorArrivesWholeInSmallChunks)
{
    std::vector<uint8_t> bytes;
    // The process ID keeps test processes that run at the same time from writing to each other's
    // file.
    const std::string path = "/tmp/tvk" + std::to_string(getpid()) + "_served.bin";
    WriteRandomFile(path, 50 * 1024, bytes);

    const std::string empty = path + ".empty";
    // Opening for writing is enough to create the file with a length of 0.
    std::ofstream(empty, std::ios::binary).close();
    DevSimProcess device(*net, 1,
                         { "--name", "Desk", "--model", "0x21", "--system", "S", "--serve", "0x101:0:" + path,
                           "--serve", "0x101:1:" + empty, "--gps", "0x8000001=Desk One" });
    ASSERT_TRUE(device.WaitForLine("READY"));

    // The host holds its engine by the base type, so this second, non-owning pointer gives access
    // to the largest chunk size.
    ChunkEngine* engine = nullptr;
    EngineHost tool;
    {
        // The host is set up by hand because Start would not put a ChunkEngine in it. A socket
        // belongs to the namespace its thread is in when it is created, so Connect must run inside
        // this scope.
        TestNetwork::ScopedEnter enter(*net, 0);
        ListInterfacesWhenUp(tool.list);
        tool.engine = std::make_unique<ChunkEngine>("Controller");
        engine = static_cast<ChunkEngine*>(tool.engine.get());
        tool.engine->SetDiscoveryAddress(&tool.list, IPAddress("239.255.255.250"), 10201);
        ASSERT_TRUE(tool.engine->Connect());
    }
    DownloadResults results;
    // Declared after the host and the results, so it is destroyed before both of the objects it
    // was given.
    FileDownload download(tool.engine.get(), &results);
    tool.engine->SetFileTransferListener(&download);
    ListenerUnhook unhook { tool.engine.get() };

    ASSERT_TRUE(PollUntil([&] { return ! FindByName(*tool.engine, "Desk").isNull(); }));
    // The simulator serves only instances it knows.
    ASSERT_TRUE(device.WaitForLine("FOUND Controller"));
    const InstanceID id = FindByName(*tool.engine, "Desk");

    const uint32_t taskID = download.QueueTask(id, 0x101, 0);
    EXPECT_NE(taskID, 0u);
    EXPECT_EQ(download.QueueTask(id, 0x101, 0), 0u); // already queued
    ASSERT_TRUE(PollUntil([&] { return ! results.Get().empty(); }, 30000));
    const auto r = results.Get()[0];
    EXPECT_TRUE(r.success);
    EXPECT_EQ(r.data, bytes);
    // The upper limit alone would also hold if no chunk had been noted at all; the check for more
    // than 0 below rules that out.
    EXPECT_LE(engine->largest.load(), Engine::kMaxChunkBytes);
    EXPECT_GT(engine->largest.load(), 0);

    // An empty file completes with no data; a file the device does not publish fails by time-out.
    download.QueueTask(id, 0x101, 1);
    download.QueueTask(id, 0x101, 2);
    // The count includes the first download, so the empty file is result 1 and the missing one
    // result 2. The missing one comes last because it has to wait for its time-out.
    ASSERT_TRUE(PollUntil([&] { return results.Get().size() == 3; }, 15000));
    EXPECT_TRUE(results.Get()[1].success);
    EXPECT_TRUE(results.Get()[1].data.empty());
    EXPECT_FALSE(results.Get()[2].success);
    std::remove(empty.c_str());

    std::remove(path.c_str());
}

// Guards against a simulator that numbers its files by their order on the command line: the only
// file is given index 2 and must be found there and nowhere else.
TEST_F(Discovery, SimulatorServesEachFileUnderTheIndexItNames)
{
    std::vector<uint8_t> bytes;
    const std::string path = "/tmp/tvk" + std::to_string(getpid()) + "_indexed.bin";
    WriteRandomFile(path, 3000, bytes);
    DevSimProcess device(*net, 1,
                         { "--name", "Desk", "--model", "0x21", "--system", "S", "--serve", "0x101:2:" + path });
    ASSERT_TRUE(device.WaitForLine("READY"));

    EngineHost tool;
    ASSERT_TRUE(tool.Start(*net, 0, "Controller"));
    DownloadResults results;
    FileDownload download(tool.engine.get(), &results);
    tool.engine->SetFileTransferListener(&download);
    ListenerUnhook unhook { tool.engine.get() };
    ASSERT_TRUE(PollUntil([&] { return ! FindByName(*tool.engine, "Desk").isNull(); }));
    ASSERT_TRUE(device.WaitForLine("FOUND Controller"));
    const InstanceID id = FindByName(*tool.engine, "Desk");

    // Index 2 is the file; index 0 of the same purpose is nothing, even though it is the only file.
    download.QueueTask(id, 0x101, 2);
    download.QueueTask(id, 0x101, 0);
    ASSERT_TRUE(PollUntil([&] { return results.Get().size() == 2; }, 30000));
    EXPECT_TRUE(results.Get()[0].success);
    EXPECT_EQ(results.Get()[0].data, bytes);
    EXPECT_FALSE(results.Get()[1].success);
    std::remove(path.c_str());
}

TEST(DevSimCommandLine, HelpPrintsTheUsageAndSucceeds)
{
    // The error stream is merged into the pipe, so the usage text is found whichever stream it is
    // printed to.
    FILE* pipe = popen(DEVSIM_PATH " --help 2>&1", "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char chunk[256];
    while (size_t n = std::fread(chunk, 1, sizeof(chunk), pipe))
        output.append(chunk, n);
    const int status = pclose(pipe);
    // An exit code can be read from the status only if the process ended by itself, so this is
    // checked first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(output.find("usage: devsim --name NAME"), std::string::npos) << output;
    EXPECT_NE(output.find("--serve PURPOSE:INDEX:PATH"), std::string::npos) << output;

    // A mistake still fails, with the same usage.
    pipe = popen(DEVSIM_PATH " --bogus 1 2>&1", "r");
    ASSERT_NE(pipe, nullptr);
    // Reads the output to its end before closing; a process still writing into a closed pipe could
    // be ended by a signal instead of returning its own exit code.
    while (std::fread(chunk, 1, sizeof(chunk), pipe) > 0)
    {
    }
    const int bad = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(bad));
    EXPECT_EQ(WEXITSTATUS(bad), 2);
}

TEST_F(Discovery, SimulatorAnswersStringQueries)
{
    DevSimProcess device(*net, 1, { "--name", "Desk", "--model", "1", "--system", "S", "--gps", "0x8000001=Desk One" });
    ASSERT_TRUE(device.WaitForLine("READY"));
    EngineHost tool;
    ASSERT_TRUE(tool.Start(*net, 0, "Controller"));
    ASSERT_TRUE(PollUntil([&] { return ! FindByName(*tool.engine, "Desk").isNull(); }));
    ASSERT_TRUE(device.WaitForLine("FOUND Controller"));

    RemoteApp* app = tool.engine->App(FindByName(*tool.engine, "Desk"));
    ASSERT_NE(app, nullptr);
    // Comparing with a filled optional lets a missing answer and a wrong text both fail in one
    // check.
    EXPECT_EQ(QueryGeneralPurposeString(*app, 0x8000001, 10000), std::optional<std::string>("Desk One"));
}

// --- hostile file servers -----------------------------------------------------------------------

class HostileServer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_NAMESPACES();
        net = std::make_unique<TestNetwork>(2);
        ASSERT_TRUE(net->IsReady()) << net->GetError();
    }
    // A member, so that it outlives the download, a local of the test body that reports to it.
    DownloadResults results;
    std::unique_ptr<TestNetwork> net;
};

// Sends one peer's bad answers through the same engine and download, one kind after another. Each
// must end as a failure and leave both able to take the next task.
TEST_F(HostileServer, BadAnswersFailCleanly)
{
    enum Kind
    {
        WrongOffset,
        WrongFile,
        HugeFile,
        PastTheEnd,
        EndlessEmpty
    };
    const struct
    {
        const char* name;
        Kind kind;
    } cases[] = {
        { "wrong offset", WrongOffset },
        { "wrong file", WrongFile },
        { "huge file", HugeFile },
        { "chunk past the end", PastTheEnd },
        { "endless empty chunks", EndlessEmpty },
    };

    ScriptedPeer peer(*net, 1, "Hostile");
    EngineHost tool;
    ASSERT_TRUE(tool.Start(*net, 0, "Controller"));
    FileDownload download(tool.engine.get(), &results);
    tool.engine->SetFileTransferListener(&download);
    ListenerUnhook unhook { tool.engine.get() };
    ASSERT_TRUE(PollUntil([&] { return tool.engine->Knows(peer.GetID()); }));

    // Atomic because the test body changes it while the script reads it when a request arrives.
    std::atomic<int> kind { 0 };
    peer.SetScript([&](BaseMsg& request) {
        std::vector<std::unique_ptr<BaseMsg>> out;
        if (auto* q = dynamic_cast<MsgQueryFileInfo*>(&request))
        {
            auto r = std::make_unique<MsgFileInfoReply>();
            // The request's number is echoed even in bad answers, so they count as replies to the
            // query and have to be turned down for their content.
            r->m_QueryRequestNumber = q->m_RequestNumber;
            r->m_FileID = 0x44;
            // 0x7FFFFFFF announces 2147483647 bytes, the largest signed 32-bit number. In that
            // case the chunks are well formed, so the announced size is the only thing wrong.
            r->m_FileSize = kind == HugeFile ? 0x7FFFFFFFu : 4000u;
            out.push_back(std::move(r));
        }
        else if (auto* c = dynamic_cast<MsgQueryFileChunk*>(&request))
        {
            auto r = std::make_unique<MsgFileChunkReply>();
            r->m_QueryRequestNumber = c->m_RequestNumber;
            r->m_FileID = kind == WrongFile ? 0x45 : 0x44;
            r->m_Offset = kind == WrongOffset ? c->m_Offset + 7 : c->m_Offset;
            // Past the end, 960 bytes at the offset 3900 set below would reach 4860, which is 860
            // beyond the announced 4000. The empty chunk is right in file ID and offset but never
            // brings the download any further.
            const int length = kind == EndlessEmpty ? 0 : (kind == PastTheEnd ? 960 : 500);
            std::vector<uint8_t> bytes((size_t) length, 0x11);
            r->m_Data.append(bytes.data(), length);
            if (kind == PastTheEnd)
                r->m_Offset = 3900;
            out.push_back(std::move(r));
        }
        return out;
    });

    for (size_t i = 0; i < std::size(cases); ++i)
    {
        kind = cases[i].kind;
        const uint32_t queued = GetMillisecondCounter();
        // The case number serves as the index, which makes each task a different one. The wait for
        // result i + 1 keeps the kind from changing while a task is still running.
        download.QueueTask(peer.GetID(), 0x101, (uint32_t) i);
        ASSERT_TRUE(PollUntil([&] { return results.Get().size() == i + 1; }, 15000)) << cases[i].name;
        const auto r = results.Get()[i];
        EXPECT_FALSE(r.success) << cases[i].name;
        // Ended by the 2 s answer time-out (plus the tick that notices it), not left waiting: the bound is
        // generous so that a loaded machine cannot fail it.
        EXPECT_LT(r.atMs - queued, 12000u) << cases[i].name;
    }
}

// --- serving and dispatch -------------------------------------------------------------------------

namespace
{
// What the test keeps of one message the peer received; fields that its type does not have stay 0.
struct Seen
{
    int type;
    uint32_t fileID, size, offset;
    int dataLength;
};
} // namespace

// Here the engine is the server and a scripted peer asks. Covered are lookup by purpose and index,
// the limits of a chunk, files it does not have, repeated records and askers it does not know.
TEST_F(Discovery, ServedFilesRepeatsAndUnknownAskers)
{
    std::vector<uint8_t> big(2000, 0x42), small(10, 0x43);
    EngineHost tool;
    ASSERT_TRUE(tool.Start(*net, 0, "Controller"));
    // Both files share purpose 5, so 0x77 has index 0 and 0x78 index 1, in the order they are
    // added. The buffers are declared before the host and outlive its engine.
    tool.engine->SetFileInfo(5, 0x77, (uint32_t) big.size(), big.data());
    tool.engine->SetFileInfo(5, 0x78, (uint32_t) small.size(), small.data());

    ScriptedPeer peer(*net, 1, "Asker");
    std::mutex lock;
    std::vector<Seen> seen;
    // Records each message and returns an empty list, so the peer never answers and every entry
    // comes from something the engine sent.
    peer.SetScript([&](BaseMsg& m) {
        Seen s { m.GetType(), 0, 0, 0, 0 };
        if (auto* info = dynamic_cast<MsgFileInfoReply*>(&m))
        {
            s.fileID = info->m_FileID;
            s.size = info->m_FileSize;
        }
        if (auto* chunk = dynamic_cast<MsgFileChunkReply*>(&m))
        {
            s.fileID = chunk->m_FileID;
            s.offset = chunk->m_Offset;
            s.dataLength = chunk->m_Data.getSize();
        }
        std::lock_guard<std::mutex> l(lock);
        seen.push_back(s);
        return std::vector<std::unique_ptr<BaseMsg>>();
    });
    auto seenCount = [&] {
        std::lock_guard<std::mutex> l(lock);
        return seen.size();
    };
    // Needs at least one entry, so it is called only after a wait on seenCount has succeeded.
    auto last = [&] {
        std::lock_guard<std::mutex> l(lock);
        return seen.back();
    };
    const IPAddress toolAddress(net->GetAddress(0).c_str());
    ASSERT_TRUE(PollUntil([&] { return tool.engine->Knows(peer.GetID()); }));

    // Form 2 asks by purpose and index: purpose 5, index 1 must give file 0x78 with its 10 bytes.
    // Form 1, used by the stranger below, asks by file ID.
    MsgQueryFileInfo second;
    second.m_Form = 2;
    second.m_FirstParameter = 5;
    second.m_SecondParameter = 1;
    second.m_RequestNumber = 11;
    peer.SendTo(toolAddress, 10211, second);
    ASSERT_TRUE(PollUntil([&] { return seenCount() == 1; }));
    EXPECT_EQ(last().type, 15);
    EXPECT_EQ(last().fileID, 0x78u);
    EXPECT_EQ(last().size, 10u);

    // File 0x77 has 2000 bytes: from 1500 there are 500 left, from 2000 none, and from 0 the reply
    // is cut to 960. Offset 0xFFFFFF00 plus 960 wraps to 704 in 32 bits, so a limit check on that
    // sum would wrongly accept it.
    const struct
    {
        uint32_t fileID, offset;
        int expectedLength;
    } chunks[] = {
        { 0x77, 1500, 500 },
        { 0x77, 2000, 0 },
        { 0x77, 0xFFFFFF00u, 0 },
        { 0x77, 0, 960 },
    };
    for (const auto& c : chunks)
    {
        MsgQueryFileChunk q;
        q.m_FileID = c.fileID;
        q.m_Offset = c.offset;
        // Read before the query goes out; read afterwards, it might already include the answer and
        // the wait would never end.
        const size_t before = seenCount();
        peer.SendTo(toolAddress, 10211, q);
        ASSERT_TRUE(PollUntil([&] { return seenCount() == before + 1; })) << c.offset;
        EXPECT_EQ(last().type, 17);
        EXPECT_EQ(last().offset, c.offset);
        EXPECT_EQ(last().dataLength, c.expectedLength) << c.offset;
    }

    // Unknown and withdrawn files get no answer.
    const size_t before = seenCount();
    MsgQueryFileChunk unknown;
    unknown.m_FileID = 0x99;
    peer.SendTo(toolAddress, 10211, unknown);
    // Withdrawn before its query is sent, so that the query cannot meet the file while it is still
    // served.
    EXPECT_TRUE(tool.engine->RemoveFileInfo(0x77));
    MsgQueryFileChunk withdrawn;
    withdrawn.m_FileID = 0x77;
    peer.SendTo(toolAddress, 10211, withdrawn);

    // The same record twice is handled once.
    MsgTest twice;
    twice.m_First = 5150;
    // Both sends carry the number 900000, which marks the second as a repeat of the first. Without
    // it they would be two messages with equal content.
    peer.SendTo(toolAddress, 10211, twice, 900000);
    peer.SendTo(toolAddress, 10211, twice, 900000);
    ASSERT_TRUE(PollUntil([&] { return tool.engine->GotTest(5150); }));
    SleepMs(500);
    EXPECT_EQ(seenCount(), before);
    EXPECT_EQ(tool.engine->TestCount(5150), 1);

    // A stranger's query is handled but not answered: replies go only to known instances.
    ScriptedPeer stranger(*net, 1, "Stranger", 10230, false);
    std::atomic<int> strangerReplies { 0 };
    stranger.SetScript([&](BaseMsg&) {
        ++strangerReplies;
        return std::vector<std::unique_ptr<BaseMsg>>();
    });
    // File 0x78 is still served, so the missing answer is due to the asker and not to the file.
    MsgQueryFileInfo info;
    info.m_Form = 1;
    info.m_FirstParameter = 0x78;
    stranger.SendTo(toolAddress, 10211, info);
    SleepMs(700);
    EXPECT_EQ(strangerReplies.load(), 0);
}

TEST_F(Discovery, TakeControlBetweenTwoEngines)
{
    // Keeps each claim as "computer/user". The mutex is needed because claims are added while the
    // test body polls the list.
    struct Heard : SystemControllerElectionExtension::Listener
    {
        void SystemControllerElectionExtension_OnTakeControl(const String& computer, const String& user) override
        {
            std::lock_guard<std::mutex> l(m);
            claims.push_back(computer.std() + "/" + user.std());
        }
        std::vector<std::string> Get()
        {
            std::lock_guard<std::mutex> l(m);
            return claims;
        }
        std::mutex m;
        std::vector<std::string> claims;
    } heard;

    // Declared before the hosts, so they outlive the engines they are registered with.
    SystemControllerElectionExtension electionA, electionB;
    electionB.m_pListener = &heard;
    EngineHost a, b;
    // The false leaves the engine unconnected, so that the extensions can be registered before any
    // traffic. Each engine is connected by hand below, inside its own namespace.
    ASSERT_TRUE(a.Start(*net, 0, "Controller", 0, false));
    ASSERT_TRUE(b.Start(*net, 1, "Other", 0, false));
    a.engine->RegisterApplicationExtension(&electionA);
    b.engine->RegisterApplicationExtension(&electionB);
    {
        TestNetwork::ScopedEnter enter(*net, 0);
        ASSERT_TRUE(a.engine->Connect());
    }
    {
        TestNetwork::ScopedEnter enter(*net, 1);
        ASSERT_TRUE(b.engine->Connect());
    }
    electionB.SetControl("Studio A", "bhost", "bob", true);
    // Comes after SetControl, so that the descriptor is built with the claim in it.
    electionB._RebuildDescriptor();
    ASSERT_TRUE(PollUntil([&] {
        return a.engine->Knows(b.engine->GetIdentity().InstanceID)
               && b.engine->Knows(a.engine->GetIdentity().InstanceID);
    }));

    // A sees B's active claim in B's records and holds off.
    ASSERT_TRUE(PollUntil([&] {
        electionA.SetControl("studio a", "ahost", "ann", false);
        return electionA.GetHoldOff() > 0;
    }));

    SCEE_MsgTakeControl claim;
    claim.m_ControlName = "STUDIO A";
    claim.m_ComputerName = "ahost";
    claim.m_UserName = "ann";
    a.engine->GetPorts().SendMulticast(claim, true);
    ASSERT_TRUE(PollUntil([&] { return heard.Get().size() == 1; }));
    EXPECT_EQ(heard.Get()[0], "ahost/ann");

    // The same claim from an instance B never discovered is ignored.
    ScriptedPeer stranger(*net, 0, "Stranger", 10240, false);
    SCEE_MsgTakeControl strangerClaim;
    strangerClaim.m_ControlName = "Studio A";
    strangerClaim.m_ComputerName = "evil";
    strangerClaim.m_UserName = "mallory";
    // The control name is one B reacts to and the message goes straight to B's address, so only
    // the unknown sender is left as the reason to ignore it.
    stranger.SendTo(IPAddress(net->GetAddress(1).c_str()), 10211, strangerClaim);
    SleepMs(700);
    EXPECT_EQ(heard.Get().size(), 1u);
    electionB.m_pListener = nullptr;
}

// Both namespaces have two interfaces, and the tool loses its second while running. Its
// announcements on the first must go on without a gap long enough for the other side to notice.
TEST(DiscoveryFailures, OneInterfaceThatCannotSendDoesNotSilenceTheOthers)
{
    SKIP_WITHOUT_NAMESPACES();
    TestNetwork net(2, { "veth0", "veth1" });
    ASSERT_TRUE(net.IsReady()) << net.GetError();
    EngineHost tool, other;
    ASSERT_TRUE(tool.Start(net, 0, "Controller"));
    // With fewer than two ports, taking one link down would prove nothing about the other.
    ASSERT_EQ(tool.engine->GetPorts().GetPortCount(), 2);
    ASSERT_TRUE(other.Start(net, 1, "Other"));
    const InstanceID toolID = tool.engine->GetIdentity().InstanceID;
    ASSERT_TRUE(PollUntil([&] { return other.engine->Knows(toolID); }));

    // The tool's second interface goes down: its discovery sends fail from now on.
    ASSERT_TRUE(net.SetLinkUp(0, 1, false));
    // Two failures rather than one, so the engine is seen to try again after a send has failed.
    ASSERT_TRUE(PollUntil([&] { return tool.engine->GetDiscoverySendFailures() >= 2; }, 10000));

    // The first interface kept announcing: the other side never saw the tool fall silent.
    SleepMs(5000);
    for (auto& c : other.engine->StatusChanges())
    {
        if (c.id == toolID)
        {
            // The status values rise with the length of the silence, so anything below PS_Lost1st
            // means that the tool never counted as silent. The whole list is checked, because a
            // short loss that healed again would not show in the final Knows.
            EXPECT_LT((int) c.status, (int) PS_Lost1st) << "status " << (int) c.status;
        }
    }
    EXPECT_TRUE(other.engine->Knows(toolID));
}
