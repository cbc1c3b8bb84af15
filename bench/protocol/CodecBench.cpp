// Encode + decode of the two messages the engine codes most, each against an anchor measured in the same run:
// a 960-byte chunk reply against a plain copy of its coded bytes ("x_memcpy"), a discovery record against
// allocating and copying its five texts, the least that decoding it must do ("x_strings"). "allocs" counts the
// heap allocations of one encode + decode. The chunk reply is coded the way the engine answers a chunk query,
// from the served file's bytes into a TCP frame, and decoded behind the frame header as a receiver reads it;
// "Answer" also makes and drops the reply around each encode, as the engine does per query.

#include "bench/support/AllocationCounter.h"
#include "protocol/CNMBaseMsg.h"
#include "protocol/CNMFraming.h"
#include "protocol/CNMMessageFactory.h"
#include "protocol/CNMMessages.h"
#include "protocol/CNMMsgDiscovery.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace CNM;

namespace
{
std::unique_ptr<BaseMsg> MakeDiscovery()
{
    auto m = std::make_unique<MsgDiscovery>();
    m->m_Identity.InstanceID = InstanceID::CreateRandom();
    m->m_Identity.ApplicationKind = 3;
    m->m_Identity.InstanceName = "Controller";
    m->m_Identity.ManufacturerName = "Korvane";
    m->m_Identity.ModelName = "Tarvik";
    m->m_Identity.ManufacturerCode = 2;
    m->m_Identity.ModelCode = 8;
    m->m_Address = IPAddress("10.0.0.7");
    m->m_TcpPort = 10210;
    return m;
}

std::unique_ptr<BaseMsg> MakeChunkReply()
{
    auto m = std::make_unique<MsgFileChunkReply>();
    m->m_FileID = 7;
    m->m_Offset = 960 * 4;
    return m;
}

/** Codes a discovery record behind a UDP record's seven header words. */
bool CodeDiscovery(BaseMsg& msg)
{
    return msg.Serialize(7);
}

/** Codes a chunk reply as the engine answers a chunk query: straight from the served file's bytes into a TCP
    frame. */
bool CodeServedChunk(BaseMsg& msg)
{
    static const std::vector<uint8_t> served(960 * 8, (uint8_t) 0x5a);
    auto& reply = static_cast<MsgFileChunkReply&>(msg);
    return reply.CodeFrameFrom(served.data() + reply.m_Offset, 960);
}

// Runs long enough (a millisecond or so) that a timer tick or a migration does not decide the best one.
constexpr int kOpsPerRun = 20000;

double SecondsPerOp(const std::function<void()>& op, int count)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i)
        op();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / count;
}

/** code writes the message and headerBytes precede its payload; both are constants so that the loop calls them
    directly, as the engine does. With freshPerOp each encode codes a message just made and drops it after the
    decode, as the engine does with the reply to each query. */
template <bool (*code)(BaseMsg&), int32_t headerBytes, bool freshPerOp>
void RunCodec(benchmark::State& state, std::unique_ptr<BaseMsg> (*make)(), const char* anchorName,
              const std::function<std::function<void()>(BaseMsg&)>& makeAnchor)
{
    auto msg = make();
    if (! code(*msg))
    {
        state.SkipWithError("the message does not code");
        return;
    }
    const int32_t size = msg->GetCodedSize();

    auto codecOp = [&] {
        std::unique_ptr<BaseMsg> fresh = freshPerOp ? make() : nullptr;
        BaseMsg& sent = freshPerOp ? *fresh : *msg;
        code(sent);
        int32_t position = headerBytes;
        std::unique_ptr<BaseMsg> decoded(
            MessageFactory::Deserialize(sent.GetCodedBlock(), position, sent.GetCodedSize() - headerBytes));
        benchmark::DoNotOptimize(decoded.get());
    };
    const auto anchorOp = makeAnchor(*msg);

    double codecSeconds = 1e9, anchorSeconds = 1e9;
    for (auto _ : state)
    {
        codecSeconds = std::min(codecSeconds, SecondsPerOp(codecOp, kOpsPerRun));
        anchorSeconds = std::min(anchorSeconds, SecondsPerOp(anchorOp, kOpsPerRun));
    }
    state.counters["bytes"] = size;
    state.counters["ns"] = codecSeconds * 1e9;
    state.counters[anchorName] = codecSeconds / anchorSeconds;
    state.counters["allocs"] = (double) benchsupport::AllocationsPerCall(codecOp, 100).calls;
}

std::function<void()> CopyAnchor(BaseMsg& msg)
{
    auto target = std::make_shared<std::vector<uint8_t>>((size_t) msg.GetCodedSize());
    return [&msg, target] {
        std::memcpy(target->data(), msg.GetCodedBlock().getData(), target->size());
        benchmark::ClobberMemory();
    };
}

std::function<void()> StringsAnchor(BaseMsg& msg)
{
    auto& discovery = static_cast<MsgDiscovery&>(msg);
    const auto& id = discovery.m_Identity;
    auto texts = std::make_shared<std::vector<std::string>>(
        std::vector<std::string> { discovery.m_Address.toString().std(), id.InstanceName.std(), id.SystemName.std(),
                                   id.ManufacturerName.std(), id.ModelName.std() });
    return [texts] {
        for (const auto& text : *texts)
        {
            std::unique_ptr<char[]> copy(new char[text.size() + 1]);
            std::memcpy(copy.get(), text.c_str(), text.size() + 1);
            benchmark::DoNotOptimize(copy.get());
        }
    };
}
} // namespace

static void BM_DiscoveryRecord(benchmark::State& state)
{
    RunCodec<&CodeDiscovery, Framing::kUDPHeaderSize, false>(state, &MakeDiscovery, "x_strings", &StringsAnchor);
}
static void BM_FileChunkReply960(benchmark::State& state)
{
    RunCodec<&CodeServedChunk, Framing::kTCPHeaderSize, false>(state, &MakeChunkReply, "x_memcpy", &CopyAnchor);
}
// The same with the reply made and dropped around each encode, as the engine answers each query.
static void BM_FileChunkAnswer960(benchmark::State& state)
{
    RunCodec<&CodeServedChunk, Framing::kTCPHeaderSize, true>(state, &MakeChunkReply, "x_memcpy", &CopyAnchor);
}

BENCHMARK(BM_DiscoveryRecord)->Iterations(9);
BENCHMARK(BM_FileChunkReply960)->Iterations(9);
BENCHMARK(BM_FileChunkAnswer960)->Iterations(9);
