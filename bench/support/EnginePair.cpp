/*
 * Sets up two bare engines in separate test hosts and times one file pull between them. Start
 * creates each engine inside its own host's namespace and returns once both know each other; only
 * then can EnginePullSeconds queue the download. Completion arrives through a DownloadDone
 * listener, which the calling thread polls.
 */
#include "bench/support/EnginePair.h"

#include <chrono>

namespace benchsupport
{
BenchEngine::BenchEngine(const char* name)
{
    CNM::Identity id;
    id.InstanceName = name;
    // Random, so the two engines can tell each other apart and Start can look each one up by its
    // ID.
    id.InstanceID = CNM::InstanceID::CreateRandom();
    id.ManufacturerCode = 2;
    SetIdentity(id);
    GetRemoteApps().m_FullObjects = true;
}

bool EnginePair::Start(testsupport::TestNetwork& net, const void* data, uint32_t size)
{
    {
        testsupport::TestNetwork::ScopedEnter enter(net, 0);
        listA.Reset();
        server = std::make_unique<BenchEngine>("Server");
        server->SetDiscoveryAddress(&listA, CNM::IPAddress("239.255.255.250"), 10201);
        server->SetFileInfo(FileID, 0x55, size, static_cast<const uint8_t*>(data));
        server->Connect();
    }
    {
        testsupport::TestNetwork::ScopedEnter enter(net, 1);
        listB.Reset();
        puller = std::make_unique<BenchEngine>("Puller");
        puller->SetDiscoveryAddress(&listB, CNM::IPAddress("239.255.255.250"), 10201);
        puller->Connect();
    }
    const auto serverID = server->GetIdentity().InstanceID, pullerID = puller->GetIdentity().InstanceID;
    return WaitFor(
        [&] {
            return puller->GetRemoteApps().FindDevice(serverID) != nullptr
                   && server->GetRemoteApps().FindDevice(pullerID) != nullptr;
        },
        10000);
}

double EnginePullSeconds(testsupport::TestNetwork& net, const void* data, uint32_t size, uint32_t timeoutMs)
{
    EnginePair pair;
    if (! pair.Start(net, data, size))
        return 0;
    DownloadDone done;
    double seconds = 0;
    {
        CNM::FileDownload download(pair.puller.get(), &done);
        pair.puller->SetFileTransferListener(&download);
        const auto start = std::chrono::steady_clock::now();
        download.QueueTask(pair.server->GetIdentity().InstanceID, EnginePair::FileID, 0);
        // The listener sets its finished flag last, so ok already holds the outcome when the wait
        // ends.
        if (WaitFor([&] { return done.finished.load(); }, timeoutMs) && done.ok)
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // The engine must let go of the listener before the download is destroyed at the end of
        // this block.
        pair.puller->SetFileTransferListener(nullptr);
    }
    return seconds;
}
} // namespace benchsupport
