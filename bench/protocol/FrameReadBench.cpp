// Reading TCP frames with time limits and a frame budget, against reading the same frames with
// plain blocking reads and decoding them. Both read from a socket pair filled beforehand. The
// counter "x_untimed" is the time-limited reader's time over the plain reader's time.

#include "protocol/CNMFrameBudget.h"
#include "protocol/CNMFraming.h"
#include "protocol/CNMMessageFactory.h"
#include "protocol/CNMMessages.h"
#include "protocol/CNMSockets.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace CNM;

namespace
{
std::vector<uint8_t> ChunkReplyFrames(int count, int chunkBytes)
{
    std::vector<uint8_t> all;
    for (int i = 0; i < count; ++i)
    {
        MsgFileChunkReply reply;
        std::vector<uint8_t> bytes((size_t) chunkBytes, 0x5a);
        reply.m_Data.append(bytes.data(), chunkBytes);
        reply.m_Offset = (uint32_t) (i * chunkBytes);
        Framing::CodeFrame(reply);
        const auto& b = reply.GetCodedBlock();
        all.insert(all.end(), b.getData(), b.getData() + b.getSize());
    }
    return all;
}

/** The reader as it was: blocking reads of the header and the whole payload, then decoding. */
bool ReadFrameUntimed(int handle, MemoryBlock& buffer, const CriticalSection& lock, std::unique_ptr<BaseMsg>& msg)
{
    buffer.reset(1024);
    if (SocketHelpers::readSocket(handle, buffer.getData(), 8, true, lock) != 8)
        return false;
    const uint8_t* h = buffer.getData();
    const uint32_t length =
        (uint32_t) h[4] | ((uint32_t) h[5] << 8) | ((uint32_t) h[6] << 16) | ((uint32_t) h[7] << 24);
    if (! buffer.ensureCapacity(8 + (int32_t) length))
        return false;
    if (SocketHelpers::readSocket(handle, buffer.getData() + 8, (int) length, true, lock) != (int) length)
        return false;
    buffer.setSize(8 + (int32_t) length);
    int32_t position = 8;
    msg.reset(MessageFactory::Deserialize(buffer, position, (int32_t) length));
    return msg != nullptr;
}

void RunFrames(benchmark::State& state, int count, int chunkBytes)
{
    const auto bytes = ChunkReplyFrames(count, chunkBytes);
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0)
    {
        state.SkipWithError("no socket pair");
        return;
    }
    const int bufferSize = 8 * 1024 * 1024;
    setsockopt(ends[0], SOL_SOCKET, SO_RCVBUF, &bufferSize, sizeof(bufferSize));
    setsockopt(ends[1], SOL_SOCKET, SO_SNDBUF, &bufferSize, sizeof(bufferSize));
    StreamingSocket reader(IPAddress(), 0, ends[0]);
    CriticalSection lock;
    FrameBudget budget(2 * (8 + (int64_t) Framing::kMaxTCPPayload));

    // The writer fills the pair from its own thread, so frames larger than its buffer also fit.
    auto pass = [&](const std::function<bool(MemoryBlock&, std::unique_ptr<BaseMsg>&)>& readOne) {
        std::thread writer([&] { send(ends[1], bytes.data(), bytes.size(), MSG_NOSIGNAL); });
        MemoryBlock buffer(64);
        std::unique_ptr<BaseMsg> msg;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < count; ++i)
            if (! readOne(buffer, msg))
                state.SkipWithError("a frame failed");
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        writer.join();
        return seconds;
    };

    double timed = 0, untimed = 0;
    for (auto _ : state)
    {
        timed += pass([&](MemoryBlock& buffer, std::unique_ptr<BaseMsg>& msg) {
            FrameBudget::Hold hold(budget);
            return Framing::ReadFrame(reader, buffer, {}, msg, Framing::kFrameTimeoutMs, &hold) == Framing::kFrameOK;
        });
        untimed += pass([&](MemoryBlock& buffer, std::unique_ptr<BaseMsg>& msg) {
            return ReadFrameUntimed(reader.getHandle(), buffer, lock, msg);
        });
    }
    close(ends[1]);
    state.counters["frames"] = count;
    state.counters["x_untimed"] = untimed > 0 ? timed / untimed : 0;
}
} // namespace

static void BM_ChunkReplyFrames960(benchmark::State& state)
{
    RunFrames(state, 256, 960);
}
static void BM_LargestFrameOnce(benchmark::State& state)
{
    RunFrames(state, 1, 0x3FFFFF - 64);
}

BENCHMARK(BM_ChunkReplyFrames960);
BENCHMARK(BM_LargestFrameOnce);
