// File transfer across a veth pair between two network namespaces (needs root), against the
// bare link: a plain blocking sendto/recvfrom request/response loop of 960-byte datagrams moving the
// same number of bytes over the same pair, written here with the system's sockets (not ours).
// The pull is timed from the file-information reply to the end: exactly the chunk round trips the loop
// makes. The wait before it (from queueing to the file-information reply) is reported apart as
// "start_wait_ms"; "whole_pull_ms" is the best time from queueing to the end.
// The counter "link_share" is the loop's time over the pull's time (1 = as fast as the bare link; goal at least
// 0.8), "whole_link_share" the same over the whole pull, wait included (goal at least 0.7); "x_link" is the
// inverse of link_share. Also the cost of handling one discovery record from a known instance.

#include "bench/support/EnginePair.h"
#include "protocol/CNMEngine.h"
#include "protocol/CNMFileDownload.h"
#include "protocol/CNMFraming.h"
#include "protocol/CNMMessageFactory.h"
#include "protocol/CNMMsgDiscovery.h"
#include "protocol/CNMTime.h"
#include "protocol/CNMUDPSession.h"
#include "tests/support/NetNamespace.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

using namespace CNM;
using testsupport::TestNetwork;

namespace
{
/** A blocking UDP socket bound to the address and port, or -1. */
int PlainSocket(const std::string& address, int port)
{
    const int handle = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_port = htons((uint16_t) port);
    inet_pton(AF_INET, address.c_str(), &a.sin_addr);
    if (handle >= 0 && bind(handle, (sockaddr*) &a, sizeof(a)) != 0)
    {
        close(handle);
        return -1;
    }
    // A lost datagram ends the loop instead of hanging it.
    timeval timeout { 1, 0 };
    setsockopt(handle, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    return handle;
}

double LinkLoopSeconds(TestNetwork& net, int roundTrips)
{
    int server = -1, client = -1;
    {
        TestNetwork::ScopedEnter enter(net, 0);
        server = PlainSocket(net.GetAddress(0), 10300);
    }
    {
        TestNetwork::ScopedEnter enter(net, 1);
        client = PlainSocket(net.GetAddress(1), 10301);
    }
    if (server < 0 || client < 0)
        return 0;

    std::atomic<bool> stop { false };
    std::thread responder([&] {
        std::vector<uint8_t> buffer(2048), reply(960 + 48, 0x5a);
        while (! stop)
        {
            sockaddr_in from {};
            socklen_t length = sizeof(from);
            if (recvfrom(server, buffer.data(), buffer.size(), 0, (sockaddr*) &from, &length) > 0)
                sendto(server, reply.data(), reply.size(), 0, (sockaddr*) &from, length);
        }
    });

    sockaddr_in to {};
    to.sin_family = AF_INET;
    to.sin_port = htons(10300);
    inet_pton(AF_INET, net.GetAddress(0).c_str(), &to.sin_addr);
    std::vector<uint8_t> request(48, 1), buffer(2048);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < roundTrips; ++i)
    {
        sendto(client, request.data(), request.size(), 0, (sockaddr*) &to, sizeof(to));
        if (recvfrom(client, buffer.data(), buffer.size(), 0, nullptr, nullptr) <= 0)
            break;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    stop = true;
    shutdown(server, SHUT_RDWR); // ends the responder's wait at once
    responder.join();
    close(server);
    close(client);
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
    benchsupport::EnginePair pair;
    if (! pair.Start(net, file.data(), size))
    {
        state.SkipWithError("the engines did not discover each other");
        return;
    }
    const InstanceID serverID = pair.server->GetIdentity().InstanceID;

    benchsupport::DownloadDone done;
    FileDownload download(pair.puller.get(), &done);
    pair.puller->SetFileTransferListener(&download);
    // Each pull is followed by one loop, so both see the same load on a busy machine; the best of each.
    const int roundTrips = (int) ((size + 959) / 960);
    double pullSeconds = 1e9, startWaitSeconds = 1e9, wholeSeconds = 1e9, linkSeconds = 1e9;
    for (auto _ : state)
    {
        done.finished = false;
        const auto start = std::chrono::steady_clock::now();
        download.QueueTask(serverID, benchsupport::EnginePair::FileID, 0);
        if (! benchsupport::WaitFor([&] { return done.finished.load(); }, 600000) || ! done.ok)
        {
            state.SkipWithError("the pull failed");
            break;
        }
        const auto end = done.finishedAt.load();
        const auto chunksFrom = pair.puller->infoReplyAt.load();
        pullSeconds = std::min(pullSeconds, std::chrono::duration<double>(end - chunksFrom).count());
        startWaitSeconds = std::min(startWaitSeconds, std::chrono::duration<double>(chunksFrom - start).count());
        wholeSeconds = std::min(wholeSeconds, std::chrono::duration<double>(end - start).count());
        const double loop = LinkLoopSeconds(net, roundTrips);
        if (loop > 0)
            linkSeconds = std::min(linkSeconds, loop);
    }
    pair.puller->SetFileTransferListener(nullptr);

    state.counters["MB_per_s"] = 4.0 / pullSeconds;
    state.counters["link_MB_per_s"] = 4.0 / linkSeconds;
    state.counters["link_share"] = linkSeconds / pullSeconds;
    state.counters["x_link"] = pullSeconds / linkSeconds;
    state.counters["start_wait_ms"] = startWaitSeconds * 1000;
    state.counters["whole_pull_ms"] = wholeSeconds * 1000;
    state.counters["whole_link_share"] = linkSeconds / wholeSeconds;
}
BENCHMARK(BM_PullFile4MBAcrossVeth)->Unit(benchmark::kMillisecond)->Iterations(5);

static void BM_HandleDiscoveryRecord(benchmark::State& state)
{
    benchsupport::BenchEngine engine("Controller");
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
