// The tool's pictures: the committed PNG files against the SVG sources they are drawn from, and the states the
// renderer draws.
#include "tests/support/TempFolder.h"
#include "tool/pages/art/ArtRenderer.h"

#include <cstdlib>
#include <set>

namespace
{
const juce::File kArtFolder(TOOL_ART_DIR);
const juce::File kImageFolder(TOOL_IMAGES_DIR);
const juce::Colour kAccent(0xFF48B3B3);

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

int CountPixelsNear(const juce::Image& image, juce::Colour colour)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const juce::Colour p = image.getPixelAt(x, y);
            if (p.getAlpha() == 255 && std::abs(p.getRed() - colour.getRed()) < 8
                && std::abs(p.getGreen() - colour.getGreen()) < 8 && std::abs(p.getBlue() - colour.getBlue()) < 8)
                ++count;
        }
    return count;
}

/** Drawing needs the toolkit's GUI side, as the renderer program starts it. */
class ToolArt : public ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI m_Gui;
};

juce::Image RenderSource(const juce::String& source, const juce::String& state)
{
    return ArtRenderer::Render(kArtFolder.getChildFile("sources"), { "unused.png", source, state });
}
} // namespace

TEST_F(ToolArt, EveryCommittedPictureIsWhatItsSourceDraws)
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
        const juce::Image committed = juce::ImageFileFormat::loadFrom(kImageFolder.getChildFile(picture.pngName));
        ASSERT_TRUE(committed.isValid()) << picture.pngName << " is missing: run tarvik_render_art";
        ASSERT_EQ(committed.getBounds(), drawn.getBounds()) << picture.pngName;
        EXPECT_EQ(CountDifferentPixels(ThroughPng(drawn), committed), 0)
            << picture.pngName << " no longer matches " << picture.sourceName << " (" << picture.state
            << "): run tarvik_render_art";
    }

    // No PNG picture of the tool is left without a source.
    for (const auto& file : kImageFolder.findChildFiles(juce::File::findFiles, false, "*.png"))
        EXPECT_EQ(listed.count(file.getFileName()), 1u) << file.getFileName() << " has no source in pictures.txt";
}

TEST_F(ToolArt, StatesShowOneDrawingDimmedSelectedOrWithOneKeyLit)
{
    const juce::Image normal = RenderSource("beltpack.svg", "normal");
    const juce::Image dimmed = RenderSource("beltpack.svg", "dimmed");
    const juce::Image selected = RenderSource("beltpack.svg", "selected");
    ASSERT_TRUE(normal.isValid() && dimmed.isValid() && selected.isValid());
    EXPECT_EQ(normal.getBounds(), juce::Rectangle<int>(0, 0, 240, 96));

    // Dimmed: the same pixels at a lower alpha.
    int opaque = 0;
    for (int y = 0; y < normal.getHeight(); ++y)
        for (int x = 0; x < normal.getWidth(); ++x)
        {
            const juce::Colour n = normal.getPixelAt(x, y), d = dimmed.getPixelAt(x, y);
            EXPECT_NEAR(d.getAlpha(), n.getAlpha() * ArtRenderer::DimmedAlpha, 1.5) << x << "," << y;
            if (n.getAlpha() == 255)
            {
                ++opaque;
                EXPECT_NEAR(d.getRed(), n.getRed(), 3) << x << "," << y;
            }
        }
    EXPECT_GT(opaque, 2000);

    // The accent belongs to the selected state only.
    EXPECT_EQ(CountPixelsNear(normal, kAccent), 0);
    EXPECT_GT(CountPixelsNear(selected, kAccent), 200);

    // Each lit state lights its own key, and none lights without being asked.
    const juce::Image plain = RenderSource("speaker_station_keys.svg", "normal");
    EXPECT_EQ(CountPixelsNear(plain, kAccent), 0);
    juce::Array<juce::Image> lit;
    for (int key = 1; key <= 12; ++key)
    {
        lit.add(RenderSource("speaker_station_keys.svg", "lit-" + juce::String(key)));
        EXPECT_GT(CountPixelsNear(lit.getLast(), kAccent), 20) << key;
    }
    for (int a = 0; a < lit.size(); ++a)
        for (int b = a + 1; b < lit.size(); ++b)
            EXPECT_GT(CountDifferentPixels(lit[a], lit[b]), 0) << a + 1 << " and " << b + 1;
}

TEST_F(ToolArt, APictureListWithAnUnknownStateOrAMissingFieldIsRefused)
{
    testsupport::TempFolder folder;
    struct Case
    {
        const char* text;
        bool accepted;
    };
    const Case cases[] = {
        { "# comment only\n\n1_a.png a.svg normal   # trailing comment\n2_b.png b.svg lit-12\n", true },
        { "1_a.png a.svg shiny\n", false },
        { "1_a.png a.svg\n", false },
        { "1_a.png a.svg lit-\n", false },
        { "1_a.png a.svg normal extra\n", false },
    };
    for (const Case& c : cases)
    {
        const juce::File list(folder.WriteFile("pictures.txt", c.text).string());
        juce::Array<ArtRenderer::Picture> pictures;
        juce::String error;
        EXPECT_EQ(ArtRenderer::ReadPictureList(list, pictures, error), c.accepted) << c.text;
        EXPECT_EQ(error.isEmpty(), c.accepted) << c.text;
    }
    // A source that is not an SVG document with a size draws nothing.
    folder.WriteFile("sources/empty.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
    folder.WriteFile("sources/text.svg", "not a picture");
    const juce::File sources((folder / "sources").string());
    EXPECT_FALSE(ArtRenderer::Render(sources, { "x.png", "empty.svg", "normal" }).isValid());
    EXPECT_FALSE(ArtRenderer::Render(sources, { "x.png", "text.svg", "normal" }).isValid());
    EXPECT_FALSE(ArtRenderer::Render(sources, { "x.png", "missing.svg", "normal" }).isValid());
}
