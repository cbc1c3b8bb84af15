// Loading and saving a document with every asset list at its limit through SystemFile, against RapidJSON
// parsing and writing the same bytes. The counter "x_rapidjson" is the document's time per operation over
// RapidJSON's time for the same text.
// Loading documents made to be slow (names to repair, long reference lists) of 1,000 to 100,000 names: the
// counter "x_per_name_at_1000" is the time per name over the time per name of the same kind of document with
// 1,000 names, measured in the same run; it stays near 1 when loading takes linear time.
#include <chrono>
#include <functional>
#include <string>

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "document/SystemFile.h"
#include "foundation/SharedTimerManager.h"
#include "foundation/ThrottledNotificationManager.h"
#include "tests/document/FixtureDocuments.h"
#include "tests/document/HostileDocuments.h"

namespace
{
struct Services
{
    // A message manager for the shared timers' thread to post to (nothing dispatches it).
    juce::ScopedJuceInitialiser_GUI juce;
    SharedTimerManager timers;
    ThrottledNotificationManager throttles;
    juce::File folder { juce::File::createTempFile("document-bench") };
    juce::File file;
    std::string text;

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
    const auto start = std::chrono::steady_clock::now();
    int calls = 0;
    do
    {
        function();
        ++calls;
    } while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(200));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / calls;
}

void ParseWithRapidJson(const std::string& text)
{
    rapidjson::Document json;
    json.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    benchmark::DoNotOptimize(json.IsObject());
}

void WriteWithRapidJson(const std::string& text)
{
    rapidjson::Document json;
    json.Parse(text.data(), text.size());
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    json.Accept(writer);
    benchmark::DoNotOptimize(buffer.GetSize());
}

void BM_LoadDocument(benchmark::State& state)
{
    auto& services = GetServices();
    for (auto _ : state)
    {
        SystemFile::Ptr document = new SystemFile();
        benchmark::DoNotOptimize(document->LoadFromJSONFile(services.file, false));
    }
    const auto baseline = SecondsPerCall([&] { ParseWithRapidJson(services.text); });
    const auto ours = SecondsPerCall([&] {
        SystemFile::Ptr document = new SystemFile();
        document->LoadFromJSONFile(services.file, false);
    });
    state.counters["x_rapidjson"] = ours / baseline;
    state.counters["bytes"] = (double) services.text.size();
}
BENCHMARK(BM_LoadDocument)->Unit(benchmark::kMillisecond);

void BM_SaveDocument(benchmark::State& state)
{
    auto& services = GetServices();
    SystemFile::Ptr document = new SystemFile();
    document->LoadFromJSONFile(services.file, false);
    const auto out = services.folder.getChildFile("Full copy.rlns");
    for (auto _ : state)
        benchmark::DoNotOptimize(document->SaveToJSONFile(out, false));
    const auto baseline = SecondsPerCall([&] {
        WriteWithRapidJson(services.text);
        out.replaceWithData(services.text.data(), services.text.size());
    });
    const auto ours = SecondsPerCall([&] { document->SaveToJSONFile(out, false); });
    state.counters["x_rapidjson"] = ours / baseline;
}
BENCHMARK(BM_SaveDocument)->Unit(benchmark::kMillisecond);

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
