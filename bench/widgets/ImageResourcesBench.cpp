#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "widgets/look/ImageResources.h"

// Components ask the picture store for a fresh copy of a picture every time they (re)build a button or a row.
// The store parses each SVG document once; a copy of the parsed tree must stay far cheaper than parsing the
// document again (the baseline). PNG pictures share their pixels until a recolouring makes a private copy.

namespace
{
juce::String WarningDocument(ImageResources& store)
{
    return store.m_SVGCache.Find(ImageResources::IMG_Warning)->source;
}

void BM_ParseSvgBaseline(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ImageResources store;
    const juce::String document = WarningDocument(store);
    int id = 100000;
    for (auto _ : state)
    {
        store.m_SVGCache.SetSVGDoc(id, document);
        benchmark::DoNotOptimize(store.m_SVGCache.Find(id));
    }
}
BENCHMARK(BM_ParseSvgBaseline);

void BM_GetDrawableCopy(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ImageResources store;
    for (auto _ : state)
    {
        std::unique_ptr<KDrawable> drawable = store.GetDrawable(ImageResources::IMG_Warning);
        benchmark::DoNotOptimize(drawable.get());
    }
}
BENCHMARK(BM_GetDrawableCopy);

void BM_RecolourSvgCopy(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ImageResources store;
    std::unique_ptr<KDrawable> drawable = store.GetDrawable(ImageResources::IMG_Warning);
    bool flip = false;
    for (auto _ : state)
    {
        drawable->replaceColour(flip ? juce::Colour(0xFFBFD941) : juce::Colour(0xFF48B3B3));
        flip = ! flip;
    }
}
BENCHMARK(BM_RecolourSvgCopy);

void BM_RecolourPng(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ImageResources store;
    const int side = static_cast<int>(state.range(0));
    juce::Image image(juce::Image::ARGB, side, side, true);
    image.clear(image.getBounds(), juce::Colour(0xFF808080));
    store.SetPng(200000, image);
    std::unique_ptr<KDrawable> drawable = store.GetDrawable(200000);
    for (auto _ : state)
        drawable->replaceColour(juce::Colour(0xFF48B3B3));
    state.SetItemsProcessed(state.iterations() * side * side);
}
BENCHMARK(BM_RecolourPng)->Arg(32)->Arg(256);
} // namespace
