// Reading and writing a large system document through the native model, against RapidJSON
// parsing and writing the same bytes. The counter "x_rapidjson" is the model's time per
// document over RapidJSON's time for the same text; "allocs" and "alloc_kb" are the heap
// allocations of one read + write of the model, "save_allocs" and "save_alloc_kb" those of the
// write alone (the save path: the model into a new document, then its text).

#include <chrono>
#include <functional>
#include <string>

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "bench/support/AllocationCounter.h"
#include "model/native/DM_IOSettingRear.h"
#include "model/native/EDM_ExtendedRLNSystem.h"

namespace
{

// Every asset list at the limit the document enforces, and generous lists of the rest.
constexpr int numPartylines = 32, numTalkToMany = 2, numPublicAddresses = 4, numControls = 32;
// numPerDeviceKind must stay below numPartylines: beltpack i takes partylines i and i + 1 without
// wrapping, so 16 beltpacks reach index 16 of the 32.
constexpr int numProgramSources = 4, numUsers = 32, numPerDeviceKind = 16, numInterconnects = 8;

template <typename Config>
void configureKey(DM_KeySetConfig& key, DM_Channel* channel)
{
    // The key owns the new config, while the config gets the channel as a raw pointer: the channel
    // itself stays owned by the system's list.
    key.channelConfig = std::make_unique<Config>(channel);
    key.talkMode = 1;
}

// Fills a model in order of reference, channels, program sources and users before the roles and IO
// settings that point at them, then writes it through RapidJSON to compact text. That text is the
// input of both sides of the comparison.
std::string largeDocument()
{
    EDM_ExtendedRLNSystem system;
    system.localCleanup();
    system.configName = "Benchmark";

    // Raw pointers for the later lists to refer to. The partylines are heap objects owned by
    // system.channels, so the pointers stay valid when that vector grows, but only as long as the
    // entries stay in it.
    std::vector<DM_Partyline*> partylines;
    for (int i = 0; i < numPartylines; ++i)
    {
        // The index fills the low byte of the address: i = 5 gives 0xEF010005. The program sources
        // below start at 0xEF020000, so the two ranges don't overlap.
        auto pl = std::make_unique<DM_Partyline>("Channel|" + std::to_string(i + 1),
                                                 KIP::FromIP32(0xEF010000u | (juce::uint8) i));
        // Taken before the move below, which leaves pl null.
        partylines.push_back(pl.get());
        system.channels.push_back(std::move(pl));
    }
    for (int i = 0; i < numTalkToMany; ++i)
    {
        auto ttm = std::make_unique<DM_TalkToMultiplePartylines>("TTM " + std::to_string(i + 1));
        ttm->partylines.assign(partylines.begin(), partylines.begin() + 8);
        system.channels.push_back(std::move(ttm));
    }
    for (int i = 0; i < numPublicAddresses; ++i)
        system.channels.push_back(std::make_unique<DM_PublicAddress>("PA " + std::to_string(i + 1), "v=0\r\ns=PA"));
    for (int i = 0; i < numControls; ++i)
        system.channels.push_back(std::make_unique<DM_ControlOutput>("Control|" + std::to_string(i + 1), 1));
    system.channels.push_back(std::make_unique<DM_Channel>(DM_CT_MicKill, "Mic Kill"));

    for (int i = 0; i < numProgramSources; ++i)
        system.programSources.push_back(std::make_unique<DM_KorvaneDeviceProgramSource>(
            "Program|" + std::to_string(i + 1), KIP::FromIP32(0xEF020000u | (juce::uint8) i), (uint32_t) i));
    system.KWLANConfig.usingKWLAN = true;
    system.KWLANConfig.userManagement = DM_KUM_Strict;
    for (int i = 0; i < numUsers; ++i)
        system.KWLANConfig.users.push_back(
            std::make_unique<DM_KWLANUser>(DM_KWLANUser { "User " + std::to_string(i + 1), "0123456789abcdef" }));

    for (int i = 0; i < numPerDeviceKind; ++i)
    {
        const auto n = std::to_string(i + 1);
        auto spst = std::make_unique<DM_Role_SPST>("Station " + n);
        // Key k of station i gets partyline (k + i) modulo 32, so neighbouring keys and stations
        // differ and the index never leaves the list: k = 20 at i = 15 gives 35 % 32 = 3.
        for (auto* keySet : { &spst->mainTwoWayKeySet, &spst->mainOneWayKeySet, &spst->alternateOneWayKeySet })
            for (size_t k = 0; k < keySet->keys.size(); ++k)
                configureKey<DM_PartylineConfig>(keySet->keys[k], partylines[(k + (size_t) i) % partylines.size()]);
        spst->programSource = system.programSources[0].get();
        system.roles.push_back(std::move(spst));

        auto bp = std::make_unique<DM_Role_BP>("Beltpack " + n);
        configureKey<DM_PartylineConfig>(bp->mainKeySet.left, partylines[(size_t) i]);
        configureKey<DM_PartylineConfig>(bp->mainKeySet.right, partylines[(size_t) i + 1]);
        system.roles.push_back(std::move(bp));

        auto kwlan = std::make_unique<DM_Role_KWLAN>("Phone " + n);
        configureKey<DM_PartylineConfig>(kwlan->mainKeySet.keys[0], partylines[(size_t) i]);
        // Every phone role refers to every user, 16 * 32 = 512 references in the whole document.
        for (auto& user : system.KWLANConfig.users)
            kwlan->users.push_back(user.get());
        system.roles.push_back(std::move(kwlan));

        system.roles.push_back(std::make_unique<DM_Role_WMBP>("Wall " + n));

        system.IOSettings.push_back(std::make_unique<DM_IOSetting_SPST_Front>("Station IO " + n));
        auto back = std::make_unique<DM_IOSetting_SPST_Back>("Station IO " + n);
        for (auto& gpo : back->gpos)
            gpo.channels.assign(partylines.begin(), partylines.begin() + 4);
        for (auto& itf : back->interfaces)
            itf.partylines.assign(partylines.begin(), partylines.begin() + 4);
        system.IOSettings.push_back(std::move(back));
        system.IOSettings.push_back(std::make_unique<DM_IOSetting_BP>("Beltpack IO " + n));
        system.IOSettings.push_back(std::make_unique<DM_IOSetting_KWLAN>("Phone IO " + n));
        system.IOSettings.push_back(std::make_unique<DM_IOSetting_WMBP_Front>("Wall IO " + n));
        system.IOSettings.push_back(std::make_unique<DM_IOSetting_WMBP_Back>("Wall IO " + n));
    }
    for (int i = 0; i < numInterconnects; ++i)
    {
        auto vantor = std::make_unique<DM_Interconnect_Vantor>("Vantor " + std::to_string(i + 1));
        // The entry number indexes the partylines directly, so numEntries may not exceed
        // numPartylines.
        for (size_t e = 0; e < DM_InterconnectPatch::numEntries; ++e)
        {
            vantor->inChannels[e].type = DM_ICT_Partyline;
            vantor->inChannels[e].channel = partylines[e];
        }
        system.interConnects.push_back(std::move(vantor));
        system.interConnects.push_back(std::make_unique<DM_Interconnect_Oltrix>("Oltrix " + std::to_string(i + 1)));
    }
    // Walks the kinds by number, both ends included, and adds one default for each.
    for (uint32_t kind = DM_DK_SPST; kind <= DM_DK_WMBP; ++kind)
        system.deviceDefaults.push_back(DM_DeviceDefault::create(kind));

    // Starts as an empty object, because a default-constructed Document is null and RapidJSON adds
    // members only to an object.
    rapidjson::Document doc(rapidjson::kObjectType);
    system.writeTo(doc, doc.GetAllocator());
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    doc.Accept(writer);
    // Copied into the returned string before the buffer is destroyed.
    return buffer.GetString();
}

// The mean over count calls, with no unmeasured call first, so a cold first call counts too. The
// count must be above 0, as it is the divisor.
double secondsPerOp(const std::function<void()>& op, int count)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i)
        op();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / count;
}

std::string writeCompact(const rapidjson::Value& value)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return buffer.GetString();
}

void BM_LargeDocument(benchmark::State& state)
{
    const auto text = largeDocument();
    // Parsed once, outside the timing: modelOp starts from these JSON values, so its time holds no
    // text parsing, while the baseline parses the text on every call.
    rapidjson::Document parsed;
    parsed.Parse(text.c_str(), text.size());
    // One model serves all reads, so each read after the first meets a model that is already
    // filled. saveOp later writes whatever the last modelOp left here.
    EDM_ExtendedRLNSystem system;

    // The model's part: the parsed document into the model, and the model into a new document.
    auto modelOp = [&] {
        system.readFrom(DM_FandorRLNSystem::maskAll, parsed);
        rapidjson::Document out(rapidjson::kObjectType);
        system.writeTo(out, out.GetAllocator());
        benchmark::DoNotOptimize(out.MemberCount());
    };
    // The baseline: RapidJSON parsing and writing the same bytes.
    auto rapidjsonOp = [&] {
        rapidjson::Document doc;
        doc.Parse(text.c_str(), text.size());
        auto written = writeCompact(doc);
        benchmark::DoNotOptimize(written.size());
    };

    double modelSeconds = 0, rapidjsonSeconds = 0;
    // One iteration runs five operations of each side in turn, so a slow spell of the machine
    // tends to hit both. The time the library reports covers all ten; the comparison is in the
    // counter.
    for (auto _ : state)
    {
        modelSeconds += secondsPerOp(modelOp, 5);
        rapidjsonSeconds += secondsPerOp(rapidjsonOp, 5);
    }
    // Unlike modelOp this also produces the text, so its allocations include the writer's buffer
    // and the string, and subtracting them from "allocs" does not give the read's share.
    auto saveOp = [&] {
        rapidjson::Document out(rapidjson::kObjectType);
        system.writeTo(out, out.GetAllocator());
        benchmark::DoNotOptimize(writeCompact(out).size());
    };
    const auto allocations = benchsupport::AllocationsPerCall(modelOp);
    const auto saveAllocations = benchsupport::AllocationsPerCall(saveOp);
    state.counters["allocs"] = (double) allocations.calls;
    state.counters["alloc_kb"] = (double) allocations.bytes / 1024;
    state.counters["save_allocs"] = (double) saveAllocations.calls;
    state.counters["save_alloc_kb"] = (double) saveAllocations.bytes / 1024;
    state.counters["bytes"] = (double) text.size();
    // Both sums cover the same number of iterations, which therefore cancels out: three iterations
    // at 2 ms against 4 ms give 6 / 12 = 0.5. With no time measured the counter is 0 instead of a
    // division by zero.
    state.counters["x_rapidjson"] = rapidjsonSeconds > 0 ? modelSeconds / rapidjsonSeconds : 0;
}

} // namespace

// The iteration count is left to the library, which may call the function several times to find
// it; each call builds the document again before its timed loop.
BENCHMARK(BM_LargeDocument)->Unit(benchmark::kMillisecond);
