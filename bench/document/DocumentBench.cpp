// Loading and saving a document with every asset list at its limit through SystemFile, against RapidJSON
// parsing and writing the same bytes. The counter "x_rapidjson" is the document's time per operation over
// RapidJSON's time for the same text.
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
        while (document->AddNewAsset(DT_Control).isNotEmpty()) {}
        while (document->AddNewAsset(DT_WirelessUser).isNotEmpty()) {}
        while (document->AddNewAsset(DT_ProgramInput).isNotEmpty()) {}
        while (document->AddNewAsset(DT_PublicAddress).isNotEmpty()) {}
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
} // namespace
