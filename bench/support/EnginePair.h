#pragma once

#include "protocol/CNMEngine.h"
#include "protocol/CNMFileDownload.h"
#include "protocol/CNMTime.h"
#include "tests/support/NetNamespace.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>

/** The anchor of the transfer benchmarks: the engine's own pull of a file between two test hosts. */
namespace benchsupport
{
/** A bare protocol engine that builds full remote-application objects, as the tool's engine does. */
class BenchEngine : public CNM::Engine
{
public:
    explicit BenchEngine(const char* name);
    ~BenchEngine() override { Shutdown(); }
    void OnConnect() override {}
    void OnDisconnect() override {}
    void OnFileInfoReply(const CNM::InstanceID&, uint32_t, uint32_t) override
    {
        infoReplyAt = std::chrono::steady_clock::now();
    }
    /** When the last file-information reply came; the chunk queries start there. */
    std::atomic<std::chrono::steady_clock::time_point> infoReplyAt {};
};

class DownloadDone : public CNM::FileDownload::Listener
{
public:
    void OnFileDownloadDone(CNM::FileDownload::Task*, bool success) override
    {
        finishedAt = std::chrono::steady_clock::now();
        ok = success;
        finished = true;
    }
    std::atomic<bool> finished { false }, ok { false };
    std::atomic<std::chrono::steady_clock::time_point> finishedAt {};
};

template <class Predicate>
bool WaitFor(Predicate predicate, uint32_t timeoutMs)
{
    const uint32_t start = CNM::GetMillisecondCounter();
    while (! predicate())
    {
        if (CNM::GetMillisecondCounter() - start > timeoutMs)
            return false;
        CNM::SleepMs(1);
    }
    return true;
}

/** A server engine in host 0 serving the bytes under the file id, and a puller in host 1. */
struct EnginePair
{
    static constexpr uint32_t FileID = 0x101;

    /** Connects both and waits until each has discovered the other; false when they did not. The bytes must
        outlive the pair. */
    bool Start(testsupport::TestNetwork& net, const void* data, uint32_t size);

    CNM::NetworkInterfaceList listA, listB;
    std::unique_ptr<BenchEngine> server, puller;
};

/** Seconds for one pull of the bytes from host 0 to host 1 by the bare engines, or 0 on failure. */
double EnginePullSeconds(testsupport::TestNetwork& net, const void* data, uint32_t size, uint32_t timeoutMs);
} // namespace benchsupport
