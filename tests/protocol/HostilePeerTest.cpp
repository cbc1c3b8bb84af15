// Peers that try to stall the engine: a TCP client that asks and never reads, a device whose
// reply stops halfway, connections that hold a few header bytes, frames that claim the most
// memory they may. Each runs in network namespaces against the device simulator or an engine.

#include "protocol/CNMFraming.h"
#include "protocol/CNMMsgDiscovery.h"
#include "protocol/CNMRemoteDeviceMessageQueue.h"
#include "protocol/CNMTCPServer.h"
#include "tests/protocol/DevSimProcess.h"
#include "tests/protocol/EngineTestSupport.h"
#include "tests/protocol/ScriptedPeer.h"

#include <algorithm>
#include <thread>
#include <unistd.h>

using namespace CNM;
using namespace nettest;
using testsupport::TestNetwork;

namespace
{
/** Notes the arrival times of the discovery records that one instance name sends, as a
    host of the test network hears them. */
class DiscoveryWatch
{
public:
    DiscoveryWatch(const TestNetwork& net, int host, std::string name) : m_Name(std::move(name))
    {
        TestNetwork::ScopedEnter enter(net, host);
        const IPAddress address(net.GetAddress(host).c_str());
        m_Socket = std::make_unique<DatagramSocket>(false);
        m_Socket->bindToPort(10201);
        m_Socket->joinMulticast(IPAddress("239.255.255.250"), address);
        m_Thread = std::thread([this] { _Run(); });
    }

    ~DiscoveryWatch()
    {
        m_Stop = true;
        m_Thread.join();
    }

    std::vector<uint32_t> Times()
    {
        std::lock_guard<std::mutex> l(m_Lock);
        return m_Times;
    }

    /** The longest silence between records heard from `from` on, up to now. */
    uint32_t LongestGapSince(uint32_t from)
    {
        uint32_t last = from, longest = 0;
        for (uint32_t t : Times())
            if ((int32_t) (t - from) >= 0)
            {
                longest = std::max(longest, t - last);
                last = t;
            }
        return std::max(longest, GetMillisecondCounter() - last);
    }

private:
    void _Run()
    {
        MemoryBlock buffer;
        while (! m_Stop)
        {
            if (m_Socket->waitUntilReady(true, 50) != 1)
                continue;
            buffer.reset(Framing::kMaxDatagram);
            IPAddress from;
            int port = 0;
            const int n = m_Socket->read(buffer.getData(), Framing::kMaxDatagram, from, port);
            if (n <= 0)
                continue;
            buffer.setSize(n);
            Framing::SplitDatagram(
                buffer, InstanceID(), nullptr, [](const char*) {},
                [this](BaseMsg* msg, const InstanceID&, uint32_t) {
                    auto* record = dynamic_cast<MsgDiscovery*>(msg);
                    if (record != nullptr && record->m_Identity.InstanceName == m_Name.c_str())
                    {
                        std::lock_guard<std::mutex> l(m_Lock);
                        m_Times.push_back(GetMillisecondCounter());
                    }
                });
        }
    }

    std::string m_Name;
    std::unique_ptr<DatagramSocket> m_Socket;
    std::atomic<bool> m_Stop { false };
    std::mutex m_Lock;
    std::vector<uint32_t> m_Times;
    std::thread m_Thread;
};

std::vector<uint8_t> Frame(BaseMsg& msg)
{
    EXPECT_TRUE(Framing::CodeFrame(msg));
    const auto& b = msg.GetCodedBlock();
    return std::vector<uint8_t>(b.getData(), b.getData() + b.getSize());
}

/** A TCP connection opened from inside a test host. */
std::unique_ptr<StreamingSocket> ConnectFrom(const TestNetwork& net, int host, int toHost, int port = 10210)
{
    TestNetwork::ScopedEnter enter(net, host);
    auto socket = std::make_unique<StreamingSocket>();
    if (! socket->connect(IPAddress(net.GetAddress(toHost).c_str()), port, 2000))
        return nullptr;
    return socket;
}

/** Asks for the version over a new connection; true when the answer came. */
bool VersionAnswered(const TestNetwork& net, int host, int toHost)
{
    auto client = ConnectFrom(net, host, toHost);
    if (client == nullptr)
        return false;
    MsgQueryVersionInfo query(77);
    const auto frame = Frame(query);
    if (client->write(frame.data(), (int) frame.size()) != (int) frame.size()
        || client->waitUntilReady(true, 3000) != 1)
        return false;
    MemoryBlock buffer;
    std::unique_ptr<BaseMsg> reply;
    return Framing::ReadFrame(*client, buffer, {}, reply) == Framing::kFrameOK && reply->GetType() == 22
           && reply->m_RequestNumber == 77;
}

/** Records the outcome of the queue's TCP exchanges and which pops were failures. */
class QueueOutcomes : public RemoteDeviceMessageQueueDebugListener
{
public:
    void OnRemoteDeviceMessageQueue_Clear() override {}
    void OnRemoteDeviceMessageQueue_Cleanup(ReferenceCountedObjectPointer<RemoteApp>) override {}
    void OnRemoteDeviceMessageQueue_Push(QueueItemPtr, int) override {}
    void OnRemoteDeviceMessageQueue_Pop(QueueItemPtr, int, bool failed) override { Add(failed ? "pop failed" : "pop"); }
    void OnRemoteDeviceMessageQueue_Retry(QueueItemPtr, int) override {}
    void OnRemoteDeviceMessageQueue_UDPSent(QueueItemPtr, bool ok) override { Add(ok ? "udp" : "udp failed"); }
    void OnRemoteDeviceMessageQueue_TCPSent(QueueItemPtr, bool ok) override { Add(ok ? "tcp" : "tcp failed"); }
    void OnRemoteDeviceMessageQueue_Change(QueueItemPtr) override {}

    std::vector<std::string> Get()
    {
        std::lock_guard<std::mutex> l(m);
        return events;
    }

private:
    void Add(const char* what)
    {
        std::lock_guard<std::mutex> l(m);
        events.push_back(what);
    }
    std::mutex m;
    std::vector<std::string> events;
};

/** The resident memory of this process in bytes. */
int64_t ResidentBytes()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r"))
    {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return (int64_t) resident * sysconf(_SC_PAGESIZE);
}

/** Forty made-up instances announced from one socket on a host of the test network, each with an id of its own. */
class FloodSender
{
public:
    FloodSender(TestNetwork& net, int host) : m_Address(net.GetAddress(host).c_str()), m_Identities(40)
    {
        for (size_t i = 0; i < m_Identities.size(); ++i)
        {
            m_Identities[i].InstanceID = InstanceID::CreateRandom();
            m_Identities[i].InstanceName = ("Flood" + std::to_string(i)).c_str();
            m_Identities[i].ManufacturerCode = 2;
            m_Identities[i].ModelCode = 77;
        }
        TestNetwork::ScopedEnter enter(net, host);
        m_Socket = std::make_unique<DatagramSocket>(false);
        m_Ready = m_Socket->bindToPort(0, m_Address);
        m_Socket->setMulticastInterface(m_Address);
    }

    bool IsReady() const { return m_Ready; }
    const std::vector<Identity>& GetIdentities() const { return m_Identities; }

    void AnnounceAll()
    {
        for (const auto& identity : m_Identities)
        {
            MsgDiscovery record;
            record.m_Identity = identity;
            record.m_Address = m_Address;
            record.m_TcpPort = 10210;
            Framing::CodeRecord(record, ++m_Sequence, identity.InstanceID);
            m_Socket->write(IPAddress("239.255.255.250"), 10201, record.GetCodedBlock().getData(),
                            record.GetCodedSize());
        }
    }

private:
    const IPAddress m_Address;
    std::vector<Identity> m_Identities;
    std::unique_ptr<DatagramSocket> m_Socket;
    bool m_Ready = false;
    uint32_t m_Sequence = 1;
};
} // namespace

class HostilePeers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_NAMESPACES();
        net = std::make_unique<TestNetwork>(2);
        ASSERT_TRUE(net->IsReady()) << net->GetError();
    }
    // Outlives the engines of a test body, which report to it until they are destroyed.
    QueueOutcomes outcomes;
    std::unique_ptr<TestNetwork> net;
};

TEST_F(HostilePeers, AClientThatNeverReadsItsRepliesDoesNotSilenceDiscovery)
{
    DevSimProcess device(*net, 1, { "--name", "Desk", "--model", "0x21", "--system", "S" });
    ASSERT_TRUE(device.WaitForLine("READY"));
    DiscoveryWatch watch(*net, 0, "Desk");
    ASSERT_TRUE(PollUntil([&] { return watch.Times().size() >= 2; }));

    // Thousands of pipelined version queries in one go, over and over, never reading a reply.
    std::vector<uint8_t> batch;
    for (uint32_t i = 1; i <= 4096; ++i)
    {
        MsgQueryVersionInfo query(i);
        const auto frame = Frame(query);
        batch.insert(batch.end(), frame.begin(), frame.end());
    }
    const uint32_t attackStart = GetMillisecondCounter();
    int sessionsEnded = 0;
    while (GetMillisecondCounter() - attackStart < 10000)
    {
        auto client = ConnectFrom(*net, 0, 1);
        ASSERT_NE(client, nullptr);
        const uint32_t opened = GetMillisecondCounter();
        size_t offset = 0;
        bool ended = false;
        // A generous bound: the server ends a session whose replies make no progress.
        while (! ended && GetMillisecondCounter() - opened < 20000)
        {
            const int n = client->trySend(batch.data() + offset, (int) (batch.size() - offset));
            if (n < 0)
                ended = true;
            else if (n == 0)
                SleepMs(5);
            offset = (offset + (size_t) std::max(n, 0)) % batch.size();
        }
        ASSERT_TRUE(ended) << "the server kept a session whose peer never reads";
        ++sessionsEnded;
    }
    EXPECT_GE(sessionsEnded, 1);

    // Discovery kept its one-second cadence throughout (the bound only catches a stall).
    EXPECT_LT(watch.LongestGapSince(attackStart), 4000u);
    EXPECT_TRUE(VersionAnswered(*net, 0, 1));
}

TEST_F(HostilePeers, FortyPeersHoldingHeaderBytesDoNotLockOutANewClient)
{
    DevSimProcess device(*net, 1, { "--name", "Desk", "--model", "0x21", "--system", "S" });
    ASSERT_TRUE(device.WaitForLine("READY"));
    DiscoveryWatch watch(*net, 0, "Desk");
    ASSERT_TRUE(PollUntil([&] { return watch.Times().size() >= 1; }));

    const uint8_t sevenBytes[] = { 0xD2, 0xC2, 0xB2, 0xA2, 0x10, 0x00, 0x00 };
    std::vector<std::unique_ptr<StreamingSocket>> holders;
    for (int i = 0; i < 40; ++i)
    {
        auto c = ConnectFrom(*net, 0, 1);
        ASSERT_NE(c, nullptr);
        ASSERT_EQ(c->write(sevenBytes, (int) sizeof(sevenBytes)), (int) sizeof(sevenBytes));
        holders.push_back(std::move(c));
    }
    const uint32_t start = GetMillisecondCounter();

    // A new client is served while the forty still hold their connections open.
    EXPECT_TRUE(PollUntil([&] { return VersionAnswered(*net, 0, 1); }, 30000));
    EXPECT_LT(watch.LongestGapSince(start), 4000u);

    // Unfinished frames end their sessions (refused ones were closed at once): each holder
    // finds its connection over, by the end of the stream or a reset.
    int closed = 0;
    for (auto& h : holders)
    {
        uint8_t b;
        closed += h->waitUntilReady(true, 10000) != 0 && h->read(&b, 1, false, 1000) <= 0 ? 1 : 0;
    }
    EXPECT_EQ(closed, 40);
}

TEST_F(HostilePeers, SessionsHoldBoundedMemoryWhateverTheFramesClaim)
{
    EngineHost tool;
    ASSERT_TRUE(tool.Start(*net, 1, "Controller"));
    auto port = tool.engine->GetPorts().GetPort(0);
    ASSERT_NE(port, nullptr);
    TCPServer* server = port->m_pServer.get();

    // Thirty peers each send most of the largest frame and then wait.
    const uint32_t length = Framing::kMaxTCPPayload;
    std::vector<uint8_t> frame {
        0xD2, 0xC2, 0xB2, 0xA2, (uint8_t) length, (uint8_t) (length >> 8), (uint8_t) (length >> 16), 0
    };
    frame.resize(8 + (size_t) length * 7 / 8, 0x5A);
    struct Peer
    {
        std::unique_ptr<StreamingSocket> socket;
        size_t sent = 0;
    };
    std::vector<Peer> peers;
    for (int i = 0; i < 30; ++i)
    {
        auto c = ConnectFrom(*net, 0, 1);
        ASSERT_NE(c, nullptr);
        peers.push_back({ std::move(c), 0 });
    }
    const int64_t before = ResidentBytes();
    int64_t peak = before, heldPeak = 0;
    const uint32_t start = GetMillisecondCounter();
    while (GetMillisecondCounter() - start < 3000)
    {
        bool progress = false;
        for (auto& p : peers)
            if (p.sent < frame.size())
            {
                const int n =
                    p.socket->trySend(frame.data() + p.sent, (int) std::min<size_t>(frame.size() - p.sent, 256 * 1024));
                if (n > 0)
                {
                    p.sent += (size_t) n;
                    progress = true;
                }
            }
        peak = std::max(peak, ResidentBytes());
        heldPeak = std::max(heldPeak, server->GetFrameBytesHeld());
        if (! progress)
            SleepMs(20);
    }
    EXPECT_LE(heldPeak, TCPServer::kFrameBudgetBytes);
    // All thirty would be over 100 MB; two frames' worth plus slack is what may be held.
    EXPECT_LT(peak - before, (int64_t) 48 * 1024 * 1024);

    // Once they give up, nothing stays reserved and a new client is served.
    peers.clear();
    EXPECT_TRUE(PollUntil([&] { return server->GetFrameBytesHeld() == 0; }, 20000));
    EXPECT_TRUE(VersionAnswered(*net, 0, 1));
}

TEST_F(HostilePeers, AReplyThatStopsHalfwayDoesNotHoldTheRequestQueue)
{
    ScriptedPeer peer(*net, 1, "Half");
    EngineHost tool;
    ASSERT_TRUE(tool.Start(*net, 0, "Controller"));
    ASSERT_TRUE(PollUntil([&] { return tool.engine->Knows(peer.GetID()); }));
    RemoteApp* app = tool.engine->App(peer.GetID());
    ASSERT_NE(app, nullptr);
    tool.engine->GetRemoteApps().GetQueue().SetDebugListener(&outcomes);

    // The device accepts, reads the query, sends five bytes of a frame header and stalls.
    std::unique_ptr<StreamingSocket> listener;
    {
        TestNetwork::ScopedEnter enter(*net, 1);
        listener = std::make_unique<StreamingSocket>();
        ASSERT_TRUE(listener->createListener(IPAddress(net->GetAddress(1).c_str()), 10210));
    }
    std::atomic<bool> release { false };
    std::thread device([&] {
        IPAddress from;
        const int handle = listener->acceptConnection(10000, from);
        if (handle < 0)
            return;
        StreamingSocket connection(from, 10210, handle);
        MemoryBlock buffer;
        std::unique_ptr<BaseMsg> query;
        if (Framing::ReadFrame(connection, buffer, {}, query) != Framing::kFrameOK)
            return;
        const uint8_t fiveBytes[] = { 0xD2, 0xC2, 0xB2, 0xA2, 0x40 };
        connection.write(fiveBytes, 5);
        while (! release)
            SleepMs(10);
    });

    const int udpBefore = peer.RequestsSeen();
    EXPECT_NE(app->QueryGeneralPurposeString_Async(RemoteDeviceMessageQueue::kTCPStringID), 0u);
    EXPECT_NE(app->QueryGeneralPurposeString_Async(0x8000001), 0u);
    const uint32_t queued = GetMillisecondCounter();

    // The next request goes out once the stalled reply is given up (the bound catches a hang).
    const bool nextSent = PollUntil([&] { return peer.RequestsSeen() > udpBefore; }, 5000);
    const uint32_t took = GetMillisecondCounter() - queued;
    release = true;
    device.join();
    EXPECT_TRUE(nextSent);
    EXPECT_LT(took, 5000u);
    const auto events = outcomes.Get();
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events[0], "tcp failed");
    EXPECT_EQ(events[1], "pop failed");
    EXPECT_EQ(events[2], "udp");
    tool.engine->GetRemoteApps().GetQueue().SetDebugListener(nullptr);
}

TEST_F(HostilePeers, AFloodOfMadeUpInstancesIsCappedAndTheRoomComesBackWhenTheyLeave)
{
    EngineHost tool;
    ASSERT_TRUE(tool.Start(*net, 0, "Controller"));
    auto& apps = tool.engine->GetRemoteApps();
    apps.m_MaxApps = 8;
    // Short presence thresholds, so that the flood is forgotten quickly once it stops.
    apps.m_FirstThresholdMs = 300;
    apps.m_SecondThresholdMs = 600;

    FloodSender flood(*net, 1);
    ASSERT_TRUE(flood.IsReady());

    int most = 0;
    ASSERT_TRUE(PollUntil([&] {
        flood.AnnounceAll();
        most = std::max(most, apps.GetCount());
        return tool.engine->refusedApps.load() >= 32 && apps.GetCount() == 8;
    }));
    EXPECT_LE(most, 8);
    EXPECT_EQ(tool.engine->newApps.load(), 8);

    // Once the flood is silent its instances are lost, and a real peer is followed again.
    ASSERT_TRUE(PollUntil([&] { return apps.GetCount() == 0; }, 20000));
    ScriptedPeer peer(*net, 1, "Real");
    EXPECT_TRUE(PollUntil([&] { return tool.engine->Knows(peer.GetID()); }));
}

TEST_F(HostilePeers, AFloodFromOneAddressGivesWayToARealPeerFromAnother)
{
    net = std::make_unique<TestNetwork>(3);
    ASSERT_TRUE(net->IsReady()) << net->GetError();
    EngineHost tool;
    ASSERT_TRUE(tool.Start(*net, 0, "Controller"));
    auto& apps = tool.engine->GetRemoteApps();
    apps.m_MaxApps = 8;

    FloodSender flood(*net, 1);
    ASSERT_TRUE(flood.IsReady());
    ASSERT_TRUE(PollUntil([&] {
        flood.AnnounceAll();
        return apps.GetCount() == 8 && tool.engine->refusedApps.load() >= 32;
    }));

    // The flood goes on; a real peer from another host is followed all the same, in place of one flood instance.
    ScriptedPeer peer(*net, 2, "Real");
    int most = 0;
    EXPECT_TRUE(PollUntil([&] {
        flood.AnnounceAll();
        most = std::max(most, apps.GetCount());
        return tool.engine->Knows(peer.GetID());
    }));
    EXPECT_LE(most, 8);
    EXPECT_TRUE(std::any_of(flood.GetIdentities().begin(), flood.GetIdentities().end(),
                            [&](const Identity& f) { return tool.engine->WasLost(f.InstanceID); }));

    // The flood's newcomers do not push the real peer out again.
    const int refused = tool.engine->refusedApps.load();
    ASSERT_TRUE(PollUntil([&] {
        flood.AnnounceAll();
        return tool.engine->refusedApps.load() >= refused + 64;
    }));
    EXPECT_TRUE(tool.engine->Knows(peer.GetID()));
    EXPECT_EQ(apps.GetCount(), 8);
}

TEST(FairShare, TheAddressHoldingMostGivesWayOnlyWhenItHoldsMoreThanTheNewcomersWould)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<const char*, int>> held; // sending address, applications followed from it
        const char* newcomer;
        const char* victim; // null: the newcomer is refused
    };
    const Case cases[] = {
        { "a flood, a newcomer from elsewhere", { { "10.9.0.1", 8 } }, "10.9.0.2", "10.9.0.1" },
        { "a flood, a newcomer from the flood", { { "10.9.0.1", 8 } }, "10.9.0.1", nullptr },
        { "the newcomer's address would hold more", { { "10.9.0.1", 4 }, { "10.9.0.2", 4 } }, "10.9.0.2", nullptr },
        { "the newcomer's address would hold as many", { { "10.9.0.1", 4 }, { "10.9.0.2", 3 } }, "10.9.0.2", nullptr },
        { "one more than the newcomer's would hold", { { "10.9.0.1", 5 }, { "10.9.0.2", 3 } }, "10.9.0.2", "10.9.0.1" },
        { "the largest of three gives way",
          { { "10.9.0.1", 2 }, { "10.9.0.3", 5 }, { "10.9.0.2", 1 } },
          "10.9.0.2",
          "10.9.0.3" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        RemoteAppCollection apps(nullptr);
        uint8_t next = 1;
        for (const auto& [address, count] : c.held)
            for (int i = 0; i < count; ++i)
            {
                Identity identity;
                identity.InstanceID = InstanceID::CreateRandom();
                auto* app = new BaseRemoteApp(4, identity, "20:00:00:00:00:" + std::to_string(next++),
                                              IPAddress(address), 10210, nullptr, &apps);
                app->m_SourceAddress = IPAddress(address);
                bool inserted = false;
                apps.InsertSorted(app, inserted);
                ASSERT_TRUE(inserted);
            }
        const auto victim = apps.PickFairShareVictim(IPAddress(c.newcomer));
        if (c.victim == nullptr)
        {
            EXPECT_EQ(victim, nullptr);
            continue;
        }
        ASSERT_NE(victim, nullptr);
        EXPECT_TRUE(victim->m_SourceAddress == IPAddress(c.victim));
        // Once it is gone, its address counts one less.
        ASSERT_TRUE(apps.Remove(victim.get()));
        EXPECT_EQ(apps.GetCount(), [&] {
            int n = 0;
            for (const auto& held : c.held)
                n += held.second;
            return n - 1;
        }());
    }
}
