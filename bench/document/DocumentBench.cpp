// Loading and saving a document with every asset list at its limit through SystemFile, against RapidJSON
// parsing and writing the same bytes, memory to memory. The counter "x_rapidjson" is the document's time per
// operation over RapidJSON's time for the same text (load: parse; save: write of a parsed document; load +
// save: parse + write); "allocs" and "alloc_kb" are the heap allocations of one operation of ours. The file
// side (reading the file, the atomic write beside the target) is measured apart, in milliseconds.
// Loading documents made to be slow (names to repair, long reference lists) of 1,000 to 100,000 names: the
// counter "x_per_name_at_1000" is the time per name over the time per name of the same kind of document with
// 1,000 names, measured in the same run; it stays near 1 when loading takes linear time.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <utility>

#include <malloc.h>

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "bench/support/AllocationCounter.h"
#include "document/SystemFile.h"
#include "foundation/SharedTimerManager.h"
#include "foundation/ThrottledNotificationManager.h"
#include "tests/document/FixtureDocuments.h"
#include "tests/document/HostileDocuments.h"

namespace
{
/** What a document needs around it. */
struct Runtime
{
    // A message manager for the shared timers' thread to post to (nothing dispatches it).
    juce::ScopedJuceInitialiser_GUI juce;
    SharedTimerManager timers;
    ThrottledNotificationManager throttles;
};

struct Services
{
    Runtime runtime;
    juce::File folder { juce::File::createTempFile("document-bench") };
    juce::File file;
    std::string text;
    juce::MemoryBlock bytes;

    Services()
    {
        folder.createDirectory();
        file = folder.getChildFile("Full.rlns");

        // Every asset list at its limit, and several items of every per-device kind.
        auto document = documenttest::MakeLargeDocument(32);
        document->m_SystemName = "Full";
        while (document->AddNewAsset(DT_Control).isNotEmpty())
        {
        }
        while (document->AddNewAsset(DT_WirelessUser).isNotEmpty())
        {
        }
        while (document->AddNewAsset(DT_ProgramInput).isNotEmpty())
        {
        }
        while (document->AddNewAsset(DT_PublicAddress).isNotEmpty())
        {
        }
        for (int i = 0; i < 12; ++i)
            for (int type : { 77, 78, 80, 255 })
            {
                document->AddNewRole(type);
                document->AddNewIOSettingsFront(type);
            }
        for (int i = 0; i < 8; ++i)
        {
            document->AddNewIOSettingsBack(77);
            document->AddNewIOSettingsBack(80);
            document->AddNewInterconnectPatch(1 + i % 2);
        }
        document->SaveToJSONFile(file, false);
        text = file.loadFileAsString().toStdString();
        bytes.replaceAll(text.data(), text.size());
    }

    ~Services() { folder.deleteRecursively(); }
};

Services& GetServices()
{
    static Services services;
    return services;
}

/** Seconds per call of the function, over enough calls to be measurable. */
double SecondsPerCall(const std::function<void()>& function)
{
    function();
    const auto start = std::chrono::steady_clock::now();
    int calls = 0;
    do
    {
        function();
        ++calls;
    } while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(200));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / calls;
}

/** The best of three interleaved measures of each function: the ratio is taken from one run. */
std::pair<double, double> BestOfThree(const std::function<void()>& ours, const std::function<void()>& anchor)
{
    double best = 1e9, bestAnchor = 1e9;
    for (int i = 0; i < 3; ++i)
    {
        best = std::min(best, SecondsPerCall(ours));
        bestAnchor = std::min(bestAnchor, SecondsPerCall(anchor));
    }
    return { best, bestAnchor };
}

void ReportRatio(benchmark::State& state, const std::function<void()>& ours, const std::function<void()>& anchor)
{
    const auto [seconds, anchorSeconds] = BestOfThree(ours, anchor);
    state.counters["x_rapidjson"] = seconds / anchorSeconds;
    state.counters["ms"] = seconds * 1000;
    state.counters["anchor_ms"] = anchorSeconds * 1000;
    const auto allocations = benchsupport::AllocationsPerCall(ours);
    state.counters["allocs"] = (double) allocations.calls;
    state.counters["alloc_kb"] = (double) allocations.bytes / 1024;
}

// RapidJSON with the flags the document's own parse uses (depth-safe, UTF-8 checked), so both parse alike.
constexpr unsigned documentParseFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag;

void ParseWithRapidJson(const std::string& text)
{
    rapidjson::Document json;
    json.Parse<documentParseFlags>(text.data(), text.size());
    benchmark::DoNotOptimize(json.IsObject());
}

void WriteWithRapidJson(const rapidjson::Document& json)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    json.Accept(writer);
    benchmark::DoNotOptimize(buffer.GetSize());
}

void ParseAndWriteWithRapidJson(const std::string& text)
{
    rapidjson::Document json;
    json.Parse<documentParseFlags>(text.data(), text.size());
    WriteWithRapidJson(json);
}

void BM_LoadDocument(benchmark::State& state)
{
    auto& services = GetServices();
    SystemFile::Ptr document = new SystemFile();
    for (auto _ : state)
        benchmark::DoNotOptimize(document->LoadFromJSONText(services.bytes));
    ReportRatio(
        state, [&] { document->LoadFromJSONText(services.bytes); }, [&] { ParseWithRapidJson(services.text); });
    state.counters["bytes"] = (double) services.text.size();
}
BENCHMARK(BM_LoadDocument)->Unit(benchmark::kMillisecond);

void BM_SaveDocument(benchmark::State& state)
{
    auto& services = GetServices();
    SystemFile::Ptr document = new SystemFile();
    document->LoadFromJSONText(services.bytes);
    juce::MemoryBlock out;
    for (auto _ : state)
        document->SaveToJSONString(out, false);
    rapidjson::Document json;
    json.Parse<documentParseFlags>(services.text.data(), services.text.size());
    ReportRatio(
        state, [&] { document->SaveToJSONString(out, false); }, [&] { WriteWithRapidJson(json); });
    state.counters["bytes"] = (double) out.getSize() - 1;
}
BENCHMARK(BM_SaveDocument)->Unit(benchmark::kMillisecond);

// The goal: a document loaded from its bytes and saved again, against RapidJSON parsing and writing them. One
// document loads and saves again and again, as the tool's current document does.
void BM_LoadAndSaveDocument(benchmark::State& state)
{
    auto& services = GetServices();
    SystemFile::Ptr document = new SystemFile();
    juce::MemoryBlock out;
    const auto loadAndSave = [&] {
        document->LoadFromJSONText(services.bytes);
        document->SaveToJSONString(out, false);
    };
    for (auto _ : state)
        loadAndSave();
    ReportRatio(state, loadAndSave, [&] { ParseAndWriteWithRapidJson(services.text); });
}
BENCHMARK(BM_LoadAndSaveDocument)->Unit(benchmark::kMillisecond);

// The file side: reading the file before the load, and the write to a temporary file with its rename after
// the save; "x_text" is the whole operation over its memory-to-memory part.
void BM_DocumentFiles(benchmark::State& state)
{
    auto& services = GetServices();
    SystemFile::Ptr document = new SystemFile();
    const auto out = services.folder.getChildFile("Full copy.rlns");
    juce::MemoryBlock block;
    for (auto _ : state)
        benchmark::DoNotOptimize(document->LoadFromJSONFile(services.file, false));

    const auto [loadFile, loadText] = BestOfThree([&] { document->LoadFromJSONFile(services.file, false); },
                                                  [&] { document->LoadFromJSONText(services.bytes); });
    const auto [saveFile, saveText] =
        BestOfThree([&] { document->SaveToJSONFile(out, false); }, [&] { document->SaveToJSONString(block, false); });
    state.counters["read_file_ms"] = (loadFile - loadText) * 1000;
    state.counters["load_x_text"] = loadFile / loadText;
    state.counters["atomic_write_ms"] = (saveFile - saveText) * 1000;
    state.counters["save_x_text"] = saveFile / saveText;
}
BENCHMARK(BM_DocumentFiles)->Unit(benchmark::kMillisecond);

void BM_BuildNativeModel(benchmark::State& state)
{
    auto& services = GetServices();
    SystemFile::Ptr document = new SystemFile();
    document->LoadFromJSONFile(services.file, false);
    for (auto _ : state)
        document->BuildNativeDataModel(true);
}
BENCHMARK(BM_BuildNativeModel)->Unit(benchmark::kMillisecond);

/** The file of a hostile document, written once per kind and size. */
juce::File HostileFile(documenttest::Hostile kind, int count)
{
    const auto file =
        GetServices().folder.getChildFile("hostile-" + juce::String((int) kind) + "-" + juce::String(count) + ".rlns");
    if (! file.existsAsFile())
    {
        const auto text = documenttest::MakeHostileDocument(kind, count);
        file.replaceWithData(text.data(), text.size());
    }
    return file;
}

bool LoadOnce(const juce::File& file)
{
    SystemFile::Ptr document = new SystemFile();
    return document->LoadFromJSONFile(file, false);
}

void BM_LoadHostileNames(benchmark::State& state)
{
    const auto kind = (documenttest::Hostile) state.range(0);
    const auto count = (int) state.range(1);
    const auto file = HostileFile(kind, count);
    const auto anchor = HostileFile(kind, 1000);
    state.SetLabel(documenttest::HostileName(kind));
    if (! LoadOnce(file))
    {
        state.SkipWithError("the document is refused (larger than the file size limit?)");
        return;
    }

    for (auto _ : state)
        benchmark::DoNotOptimize(LoadOnce(file));

    const auto perNameAnchor = SecondsPerCall([&] { LoadOnce(anchor); }) / 1000;
    const auto perName = SecondsPerCall([&] { LoadOnce(file); }) / count;
    state.counters["x_per_name_at_1000"] = perName / perNameAnchor;
}

void HostileSizes(benchmark::internal::Benchmark* benchmark)
{
    using documenttest::Hostile;
    for (auto kind : { Hostile::EqualDirtyNames, Hostile::TakenNumbers, Hostile::LongGroup, Hostile::ManyUsers })
        for (int count : { 1000, 10000, 100000 })
            benchmark->Args({ (int) kind, count });
    // A role with its keys takes more room: 100,000 of them would pass the file size limit.
    for (int count : { 1000, 10000, 50000 })
        benchmark->Args({ (int) Hostile::KeyedRoles, count });
}
BENCHMARK(BM_LoadHostileNames)->Apply(HostileSizes)->Unit(benchmark::kMillisecond);
} // namespace

// A fresh document for every load and save, as the tool's open path and its file lists make one per file, on
// the bench's file and on generated files of 2,000 and 5,000 roles (about 1.5 and 3.3 MB). The anchor is
// RapidJSON with its default flags parsing and writing the same text. "x_rapidjson" is the time over the
// anchor's; "peak_mb" and "anchor_peak_mb" are how far the peak resident memory grows over two loads and
// saves, each measured in a new process of this program (see PeakGrowthMb); "x_peak" their ratio. Goal: both
// ratios at most 2. The kernel keeps a process's resident count per CPU and adds it up in batches, so below
// a megabyte or so the peak it reports (VmHWM) can miss a good part of the growth. The measuring process
// therefore keeps every page malloc takes (no trim, no mmap of its own for large blocks, ours and the
// anchor's alike), so that the resident size only grows and its peak is where it ends, and reads that size
// from the page tables themselves (smaps_rollup), exactly, before and after: "peak_mb", "anchor_peak_mb" and
// "x_peak". The kernel's batched figure stays beside it as "hwm_peak_mb", "anchor_hwm_peak_mb" and
// "x_hwm_peak"; "heap_peak_mb", "anchor_heap_peak_mb" and "x_heap_peak" are the growth of the heap's own
// high-water mark.
namespace
{
struct SizedFile
{
    std::string text;
    juce::MemoryBlock bytes;
    juce::File file;
};

/** The bench's file (roles 0) or a document with that many roles besides its lists at their limits. */
const SizedFile& FileWithRoles(int roles)
{
    static std::map<int, SizedFile> files;
    auto& file = files[roles];
    if (! file.text.empty())
        return file;
    if (roles == 0)
    {
        file.text = GetServices().text;
    }
    else
    {
        SystemFile::Ptr document = new SystemFile();
        document->LoadFromJSONText(GetServices().bytes);
        const int types[] = { 77, 78, 80, 255 };
        const auto count = [&] {
            int n = 0;
            for (auto* list : document->GetRoleLists())
                n += list->GetCount();
            return n;
        };
        // Roles as a real system holds them: most keys talk to a partyline.
        for (int i = count(); i < roles; ++i)
        {
            const int type = types[i % 4];
            document->AddNewRole(type);
            auto* list = document->GetRoleList(type);
            int n = 0;
            for (auto* keySet : list->GetItem(list->GetCount() - 1)->m_KeySets)
                for (auto* key : keySet->GetKeys())
                    if (n++ % 3 == 0)
                        key->SetChannelIdentity(DT_Channel, "Channel|" + juce::String(1 + (i + n) % 32));
        }
        juce::MemoryBlock out;
        document->SaveToJSONString(out, true);
        file.text.assign(static_cast<const char*>(out.getData()), out.getSize() - 1);
    }
    file.bytes.replaceAll(file.text.data(), file.text.size());
    file.file = GetServices().folder.getChildFile("roles-" + juce::String(roles) + ".rlns");
    file.file.replaceWithData(file.text.data(), file.text.size());
    return file;
}

void FreshLoadAndSave(const juce::MemoryBlock& bytes)
{
    SystemFile::Ptr document = new SystemFile();
    document->LoadFromJSONText(bytes);
    juce::MemoryBlock out;
    document->SaveToJSONString(out, false);
    benchmark::DoNotOptimize(out.getSize());
}

void RapidJsonDefaultLoadAndSave(const std::string& text)
{
    rapidjson::Document json;
    json.Parse(text.data(), text.size());
    WriteWithRapidJson(json);
}

constexpr const char* peakOption = "--document-peak=";

/** How far the peak resident memory grows over two loads and saves of the file, in megabytes: ours or the
    anchor's. A new process of this program measures it: a process that has run the benches before keeps
    resident heap that it reuses, which hides most of an operation's growth; and the memory a document keeps
    for the next one (see DocumentJSONMemory) counts, as the tool holds it from its first load on. */
struct PeakGrowth
{
    double residentMb = -1, hwmMb = -1, heapMb = -1;
};

PeakGrowth PeakGrowthMb(bool anchor, const juce::File& file)
{
    juce::ChildProcess child;
    const juce::StringArray arguments {
        juce::File::getSpecialLocation(juce::File::currentExecutableFile).getFullPathName(),
        juce::String(peakOption) + (anchor ? "anchor:" : "ours:") + file.getFullPathName()
    };
    if (! child.start(arguments, juce::ChildProcess::wantStdOut))
        return {};
    const auto output = juce::StringArray::fromTokens(child.readAllProcessOutput().trim(), false);
    if (child.getExitCode() != 0 || output.size() != 3)
        return {};
    return { output[0].getDoubleValue(), output[1].getDoubleValue(), output[2].getDoubleValue() };
}

/** A field of /proc/self/status (batched counts) or /proc/self/smaps_rollup (counted in the page tables). */
long ProcKb(const char* path, const char* field)
{
    std::ifstream status(path);
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::atol(line.c_str() + std::strlen(field));
    return -1;
}

long StatusKb(const char* field)
{
    return ProcKb("/proc/self/status", field);
}

long ExactResidentKb()
{
    return ProcKb("/proc/self/smaps_rollup", "Rss:");
}

/** The child side of PeakGrowthMb: prints the growth in megabytes, resident (exact and batched) and heap. */
int MeasurePeak(const std::string& what)
{
    // Every page malloc takes stays resident, so the exact resident size at the end is its peak.
    mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024); // the most glibc allows: a document file is at most 8 MB
    benchsupport::TrackHeap();
    const auto colon = what.find(':');
    const bool anchor = what.substr(0, colon) == "anchor";
    const juce::File file(what.substr(colon + 1));
    const Runtime runtime;
    juce::MemoryBlock bytes;
    if (! file.loadFileAsData(bytes))
        return 1;
    const std::string text(static_cast<const char*>(bytes.getData()), bytes.getSize());

    // What every process has set up before its first document (the lazily made tables included).
    {
        SystemFile::Ptr document = new SystemFile();
        juce::MemoryBlock empty;
        document->SaveToJSONString(empty, true);
        empty.setSize(empty.getSize() - 1);
        document->LoadFromJSONText(empty);
    }
    RapidJsonDefaultLoadAndSave("{}");
    malloc_trim(0); // what the set-up freed is given back, so that taking it again counts

    // Resets the peak to the present resident size.
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = StatusKb("VmRSS:");
    const long exactBefore = ExactResidentKb();
    benchsupport::ResetHeapPeak();
    for (int i = 0; i < 2; ++i)
    {
        if (anchor)
            RapidJsonDefaultLoadAndSave(text);
        else
            FreshLoadAndSave(bytes);
    }
    const auto heapGrowth = benchsupport::HeapPeakGrowth();
    const long exactAfter = ExactResidentKb();
    std::printf("%.3f %.3f %.3f\n", (double) (exactAfter - exactBefore) / 1024.0,
                (double) (StatusKb("VmHWM:") - before) / 1024.0, (double) heapGrowth / (1024.0 * 1024.0));
    return 0;
}

void BM_FreshDocumentLoadAndSave(benchmark::State& state)
{
    const auto& file = FileWithRoles((int) state.range(0));
    for (auto _ : state)
        FreshLoadAndSave(file.bytes);
    const auto [seconds, anchorSeconds] =
        BestOfThree([&] { FreshLoadAndSave(file.bytes); }, [&] { RapidJsonDefaultLoadAndSave(file.text); });
    state.counters["x_rapidjson"] = seconds / anchorSeconds;
    state.counters["ms"] = seconds * 1000;
    state.counters["anchor_ms"] = anchorSeconds * 1000;
    state.counters["bytes"] = (double) file.text.size();
    const auto peak = PeakGrowthMb(false, file.file);
    const auto anchorPeak = PeakGrowthMb(true, file.file);
    state.counters["peak_mb"] = peak.residentMb;
    state.counters["anchor_peak_mb"] = anchorPeak.residentMb;
    state.counters["x_peak"] = peak.residentMb / anchorPeak.residentMb;
    state.counters["hwm_peak_mb"] = peak.hwmMb;
    state.counters["anchor_hwm_peak_mb"] = anchorPeak.hwmMb;
    state.counters["x_hwm_peak"] = peak.hwmMb / anchorPeak.hwmMb;
    state.counters["heap_peak_mb"] = peak.heapMb;
    state.counters["anchor_heap_peak_mb"] = anchorPeak.heapMb;
    state.counters["x_heap_peak"] = peak.heapMb / anchorPeak.heapMb;
}
BENCHMARK(BM_FreshDocumentLoadAndSave)->ArgName("roles")->Arg(0)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], peakOption, std::strlen(peakOption)) == 0)
            return MeasurePeak(argv[i] + std::strlen(peakOption));

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
