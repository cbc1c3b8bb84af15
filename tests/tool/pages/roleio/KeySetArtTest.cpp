// The front-panel pictures of the KEY SETS page: every committed PNG file is what its SVG source draws in its
// state, every PNG has a line in the picture list, and the page key lights only in the alternate view.
#include "tool/pages/art/ArtRenderer.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
const juce::File kArtFolder(KEYSET_ART_DIR);

/** The image as it comes back from a PNG file: semi-transparent pixels lose precision on the way. */
juce::Image ThroughPng(const juce::Image& image)
{
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream(image, out);
    return juce::ImageFileFormat::loadFrom(out.getData(), out.getDataSize());
}

int CountDifferentPixels(const juce::Image& a, const juce::Image& b)
{
    int different = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y).getARGB() != b.getPixelAt(x, y).getARGB())
                ++different;
    return different;
}

class KeySetArt : public ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI m_Gui;
};

TEST_F(KeySetArt, EveryCommittedPictureIsWhatItsSourceDraws)
{
    juce::Array<ArtRenderer::Picture> pictures;
    juce::String error;
    ASSERT_TRUE(ArtRenderer::ReadPictureList(kArtFolder.getChildFile("pictures.txt"), pictures, error)) << error;

    std::set<juce::String> listed;
    for (const auto& picture : pictures)
    {
        listed.insert(picture.pngName);
        const juce::Image drawn = ArtRenderer::Render(kArtFolder.getChildFile("sources"), picture);
        ASSERT_TRUE(drawn.isValid()) << picture.sourceName;
        const auto file = kArtFolder.getChildFile("images").getChildFile(picture.pngName);
        const juce::Image committed = juce::ImageFileFormat::loadFrom(file);
        ASSERT_TRUE(committed.isValid()) << picture.pngName << " is missing: run tarvik_render_art";
        ASSERT_EQ(committed.getBounds(), drawn.getBounds()) << picture.pngName;
        EXPECT_EQ(CountDifferentPixels(ThroughPng(drawn), committed), 0)
            << picture.pngName << " no longer matches " << picture.sourceName << ": run tarvik_render_art";
    }
    for (const auto& file : kArtFolder.getChildFile("images").findChildFiles(juce::File::findFiles, false, "*.png"))
        EXPECT_EQ(listed.count(file.getFileName()), 1u) << file.getFileName() << " has no source in pictures.txt";
}

TEST_F(KeySetArt, TheAlternateViewLightsThePageKey)
{
    const auto sources = kArtFolder.getChildFile("sources");
    const juce::Colour accent(0xff48b3b3);
    // Page key centres, in picture pixels: beltpack (on its 253 x 127 grid scaled), desktop, speaker station.
    struct Case
    {
        const char* source;
        juce::Point<int> spot;
    };
    const Case cases[] = { { "keyset_beltpack.svg", { 327, 26 } },
                           { "keyset_wallmount.svg", { 286, 148 } },
                           { "keyset_speaker_station.svg", { 1387, 99 } } };
    for (const auto& c : cases)
    {
        const auto main = ArtRenderer::Render(sources, { "x.png", c.source, "normal" });
        const auto alternate = ArtRenderer::Render(sources, { "x.png", c.source, "lit-1" });
        ASSERT_TRUE(main.isValid() && alternate.isValid()) << c.source;
        EXPECT_NE(main.getPixelAt(c.spot.x, c.spot.y), accent) << c.source;
        EXPECT_EQ(alternate.getPixelAt(c.spot.x, c.spot.y), accent) << c.source;
    }
}
} // namespace
