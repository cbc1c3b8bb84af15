// File transfer across a veth pair between two network namespaces (needs root), against the
// bare link: a request/response loop of 960-byte datagrams moving the same number of bytes.
// The counter "x_link" is the pull's time over the loop's time. Also the cost of handling one
// discovery record from a known instance.

#include "protocol/CNMEngine.h"
#include "protocol/CNMFileDownload.h"
#include "protocol/CNMFraming.h"
#include "protocol/CNMMessageFactory.h"
#include "protocol/CNMMsgDiscovery.h"
#include "protocol/CNMTime.h"
#include "protocol/CNMUDPSession.h"
#include "tests/support/NetNamespace.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

using namespace CNM;
using testsupport::TestNetwork;

namespace
{
class BenchEngine : public Engine
{
public:
    explicit BenchEngine(const char* name)
    {
        Identity id;
        id.InstanceName = name;
        id.InstanceID = InstanceID::CreateRandom();
        id.ManufacturerCode = 2;
        SetIdentity(id);
        GetRemoteApps().m_FullObjects = true;
    }
    ~BenchEngine() override { Shutdown(); }
    void OnConnect() override {}
    void OnDisconnect() override {}
};

class Done : public FileDownload::Listener
{
public:
    void OnFileDownloadDone(FileDownload::Task*, bool success) override
    {
        ok = success;
        finished = true;
    }
    std::atomic<bool> finished { false }, ok { false };
};

template <class P>
bool WaitFor(P p, uint32_t timeoutMs)
{
    const uint32_t start = GetMillisecondCounter();
    while (! p())
    {
        if (GetMillisecondCounter() - start > timeoutMs)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

double LinkLoopSeconds(TestNetwork& net, int roundTrips)
{
    const IPAddress serverAddress(net.GetAddress(0).c_str()), clientAddress(net.GetAddress(1).c_str());
    std::unique_ptr<DatagramSocket> server, client;
    {
        TestNetwork::ScopedEnter enter(net, 0);
        server = std::make_unique<DatagramSocket>(false);
        server->bindToPort(10300, serverAddress);
    }
    {
        TestNetwork::ScopedEnter enter(net, 1);
        client = std::make_unique<DatagramSocket>(false);
        client->bindToPort(10301, clientAddress);
    }
    std::atomic<bool> stop { false };
    std::thread responder([&] {
        std::vector<uint8_t> buffer(2048), reply(960 + 48, 0x5a);
        while (! stop)
        {
            if (server->waitUntilReady(true, 50) != 1)
                continue;
            IPAddress from;
            int port = 0;
            if (server->read(buffer.data(), 2048, from, port) > 0)
                server->write(from, port, reply.data(), (int) reply.size());
        }
    });

    std::vector<uint8_t> request(48, 1), buffer(2048);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < roundTrips; ++i)
    {
        client->write(serverAddress, 10300, request.data(), (int) request.size());
        if (client->waitUntilReady(true, 1000) != 1)
            break;
        IPAddress from;
        int port = 0;
        client->read(buffer.data(), 2048, from, port);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    stop = true;
    responder.join();
    return seconds;
}
} // namespace

static void BM_PullFile4MBAcrossVeth(benchmark::State& state)
{
    std::string reason;
    if (! TestNetwork::CanCreate(reason))
    {
        state.SkipWithError(reason.c_str());
        return;
    }
    TestNetwork net(2);
    if (! net.IsReady())
    {
        state.SkipWithError(net.GetError().c_str());
        return;
    }

    const uint32_t size = 4u * 1024u * 1024u;
    std::vector<uint8_t> file(size, 0x33);
    NetworkInterfaceList listA, listB;
    std::unique_ptr<BenchEngine> server, puller;
    {
        TestNetwork::ScopedEnter enter(net, 0);
        listA.Reset();
        server = std::make_unique<BenchEngine>("Server");
        server->SetDiscoveryAddress(&listA, IPAddress("239.255.255.250"), 10201);
        server->SetFileInfo(0x101, 0x55, size, file.data());
        server->Connect();
    }
    {
        TestNetwork::ScopedEnter enter(net, 1);
        listB.Reset();
        puller = std::make_unique<BenchEngine>("Puller");
        puller->SetDiscoveryAddress(&listB, IPAddress("239.255.255.250"), 10201);
        puller->Connect();
    }
    const InstanceID serverID = server->GetIdentity().InstanceID, pullerID = puller->GetIdentity().InstanceID;
    if (! WaitFor(
            [&] {
                return puller->GetRemoteApps().FindDevice(serverID) != nullptr
                       && server->GetRemoteApps().FindDevice(pullerID) != nullptr;
            },
            10000))
    {
        state.SkipWithError("the engines did not discover each other");
        return;
    }

    Done done;
    FileDownload download(puller.get(), &done);
    puller->SetFileTransferListener(&download);
    double pullSeconds = 0;
    for (auto _ : state)
    {
        done.finished = false;
        const auto start = std::chrono::steady_clock::now();
        download.QueueTask(serverID, 0x101, 0);
        if (! WaitFor([&] { return done.finished.load(); }, 600000) || ! done.ok)
        {
            state.SkipWithError("the pull failed");
            break;
        }
        pullSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    puller->SetFileTransferListener(nullptr);

    const int roundTrips = (int) ((size + 959) / 960);
    const double linkSeconds = LinkLoopSeconds(net, roundTrips);
    state.counters["MB_per_s"] = pullSeconds > 0 ? state.iterations() * 4.0 / pullSeconds : 0;
    state.counters["x_link"] = linkSeconds > 0 ? (pullSeconds / (double) state.iterations()) / linkSeconds : 0;
}
BENCHMARK(BM_PullFile4MBAcrossVeth)->Unit(benchmark::kMillisecond)->Iterations(2);

static void BM_HandleDiscoveryRecord(benchmark::State& state)
{
    BenchEngine engine("Controller");
    MsgDiscovery record;
    record.m_Identity.InstanceID = InstanceID::CreateRandom();
    record.m_Identity.InstanceName = "Desk";
    record.m_Identity.ModelName = "Device";
    record.m_Address = IPAddress("10.77.1.2");
    record.m_TcpPort = 10210;
    Framing::CodeRecord(record, 1, record.m_Identity.InstanceID);
    const MemoryBlock& coded = record.GetCodedBlock();

    NetworkInterface itf;
    itf.m_Address = IPAddress("10.77.1.1");
    itf.m_Mask = IPAddress("255.255.255.0");
    itf.m_Network = IPAddress("10.77.1.0");

    uint32_t sequence = 2;
    for (auto _ : state)
    {
        // Decode and dispatch, as a receive thread does for each record.
        int32_t position = 28;
        std::unique_ptr<BaseMsg> msg(MessageFactory::Deserialize(coded, position, coded.getSize() - 28));
        UDPSession session(itf.m_Address, &engine, nullptr, record.m_Identity.InstanceID, sequence++);
        engine.OnIncomingMessage(&itf, &session, msg.get());
    }
}
BENCHMARK(BM_HandleDiscoveryRecord);
