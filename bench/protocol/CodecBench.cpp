// Encode + decode of the two messages the engine codes most, against a plain copy of the same
// bytes. The counter "x_memcpy" is the codec's time per message over the copy's time.

#include "protocol/CNMBaseMsg.h"
#include "protocol/CNMMessageFactory.h"
#include "protocol/CNMMessages.h"
#include "protocol/CNMMsgDiscovery.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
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
    std::vector<uint8_t> bytes(960, 0x5a);
    m->m_Data.append(bytes.data(), 960);
    m->m_FileID = 7;
    m->m_Offset = 960 * 4;
    return m;
}

double SecondsPerOp(const std::function<void()>& op, int count)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i)
        op();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / count;
}

void RunCodec(benchmark::State& state, std::unique_ptr<BaseMsg> (*make)())
{
    auto msg = make();
    msg->Serialize(7);
    const int32_t size = msg->GetCodedSize();
    std::vector<uint8_t> target((size_t) size);

    auto codecOp = [&] {
        msg->Serialize(7);
        int32_t position = 28;
        std::unique_ptr<BaseMsg> decoded(MessageFactory::Deserialize(msg->GetCodedBlock(), position, size - 28));
        benchmark::DoNotOptimize(decoded.get());
    };
    auto copyOp = [&] {
        std::memcpy(target.data(), msg->GetCodedBlock().getData(), (size_t) size);
        benchmark::ClobberMemory();
    };

    double codecSeconds = 0, copySeconds = 0;
    for (auto _ : state)
    {
        codecSeconds += SecondsPerOp(codecOp, 200);
        copySeconds += SecondsPerOp(copyOp, 200);
    }
    state.counters["bytes"] = size;
    state.counters["x_memcpy"] = copySeconds > 0 ? codecSeconds / copySeconds : 0;
}
} // namespace

static void BM_DiscoveryRecord(benchmark::State& state)
{
    RunCodec(state, &MakeDiscovery);
}
static void BM_FileChunkReply960(benchmark::State& state)
{
    RunCodec(state, &MakeChunkReply);
}

BENCHMARK(BM_DiscoveryRecord);
BENCHMARK(BM_FileChunkReply960);
