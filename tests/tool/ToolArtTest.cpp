// The tool's pictures: the committed PNG files against the SVG sources they are drawn from, the states the
// renderer draws, and a contact sheet of every picture for the eye (screenshots/tool/pictures-contact-sheet.png).
#include "tests/support/Screenshots.h"
#include "tests/support/TempFolder.h"
#include "tool/pages/art/ArtRenderer.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <set>

namespace
{
// Draws SVG sources through ArtRenderer and turns the results into pixel counts that the tests can
// bound. The picture list ties sources to committed files in both directions: each entry is drawn
// and compared with its PNG, and each PNG in the image folder must then be listed. The contact
// sheet bypasses the renderer: it loads the image folder's files directly, lays them out on one
// image and writes that as a PNG, so it checks only that the files load and how many there are.
const juce::File kArtFolder(TOOL_ART_DIR);
const juce::File kImageFolder(TOOL_IMAGES_DIR);
const juce::Colour kAccent(0xFF48B3B3);

/** The image as it comes back from a PNG file: semi-transparent pixels lose precision on the way. */
juce::Image ThroughPng(const juce::Image& image)
{
    // The committed picture has already been through a PNG file, so the drawn one is written and
    // read back in memory before the two are compared; otherwise rounding alone would count as a
    // difference.
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream(image, out);
    return juce::ImageFileFormat::loadFrom(out.getData(), out.getDataSize());
}

// Counts exact ARGB mismatches, so one level in one channel is enough. Only the area of the first
// image is walked: callers must make sure that both images are valid and of equal size, as extra
// pixels in the second would go unnoticed.
int CountDifferentPixels(const juce::Image& a, const juce::Image& b)
{
    int different = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y).getARGB() != b.getPixelAt(x, y).getARGB())
                ++different;
    return different;
}

// Counts opaque pixels whose channels each lie less than 8 levels from the colour. For the accent
// (72, 179, 179) that means red 65 to 79 and green and blue 172 to 186; translucent edge pixels
// are left out.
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
    // GoogleTest builds a new fixture for each test, so JUCE is started before the test body runs
    // and is shut down only after the body's images are gone.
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

    // Gathered for the reverse check at the end of the test. Being a set, it counts a name as 1
    // however often the list repeats it.
    std::set<juce::String> listed;
    for (const auto& picture : pictures)
    {
        listed.insert(picture.pngName);
        const juce::Image drawn = ArtRenderer::Render(kArtFolder.getChildFile("sources"), picture);
        ASSERT_TRUE(drawn.isValid()) << picture.sourceName;
        const juce::Image committed = juce::ImageFileFormat::loadFrom(kImageFolder.getChildFile(picture.pngName));
        ASSERT_TRUE(committed.isValid()) << picture.pngName << " is missing: run tarvik_render_art";
        // Validity and size come first because the pixel count relies on both. These assertions
        // end the test at once, while the pixel check below lets the loop go on and report every
        // outdated picture in one run.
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
            // Alpha is stored as a whole number while the product usually is not, so the tolerance
            // leaves room for rounding.
            EXPECT_NEAR(d.getAlpha(), n.getAlpha() * ArtRenderer::DimmedAlpha, 1.5) << x << "," << y;
            // Colour is compared only where the normal drawing is opaque; at low alpha the stored
            // colour is too coarse to compare closely.
            if (n.getAlpha() == 255)
            {
                ++opaque;
                EXPECT_NEAR(d.getRed(), n.getRed(), 3) << x << "," << y;
            }
        }
    // Guards the loop above: a blank drawing would pass its alpha check everywhere, since zero
    // times the factor is zero. The picture has 240 x 96 = 23040 pixels.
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
    // The accent count alone would pass if two states lit the same key, so all 66 pairs of the 12
    // images are compared. Indexes start at 0 and keys at 1, hence the + 1 in the message.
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
    // Each refused line has a single defect: an unknown state, a missing state, a lit state
    // without its key number, and a fourth field.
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
        // The error text is part of the contract: empty on success, filled on refusal. It is
        // declared inside the loop so that one case's message cannot leak into the next.
        EXPECT_EQ(error.isEmpty(), c.accepted) << c.text;
    }
    // A source that is not an SVG document with a size draws nothing.
    folder.WriteFile("sources/empty.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
    // Three different failures must give an invalid image: well-formed XML without a size, text
    // that is not XML, and a file that was never written.
    folder.WriteFile("sources/text.svg", "not a picture");
    const juce::File sources((folder / "sources").string());
    EXPECT_FALSE(ArtRenderer::Render(sources, { "x.png", "empty.svg", "normal" }).isValid());
    EXPECT_FALSE(ArtRenderer::Render(sources, { "x.png", "text.svg", "normal" }).isValid());
    EXPECT_FALSE(ArtRenderer::Render(sources, { "x.png", "missing.svg", "normal" }).isValid());
}

namespace
{
/** One picture of the sheet: an SVG drawable or a PNG image, and its label. */
struct SheetItem
{
    juce::String label;
    // Set for an SVG and null for a PNG; DrawContactSheet chooses how to draw by this pointer.
    std::shared_ptr<juce::Drawable> drawable;
    juce::Image image;
    int width = 0, height = 0;
};

/** Every picture at 100 % and at 200 % beside it, labelled, in rows on the tiles' dark background. */
juce::Image DrawContactSheet(const juce::Array<SheetItem>& items, juce::Colour background, juce::Colour text)
{
    const int sheetWidth = 1800, gap = 16, labelHeight = 16;
    struct Placed
    {
        const SheetItem* item;
        int x, y;
    };
    // Places everything before drawing, because the sheet's height is known only once the last row
    // is filled. The pointers refer to elements of the caller's array.
    std::vector<Placed> placed;
    int x = gap, y = gap, rowHeight = 0;
    for (const auto& item : items)
    {
        // Holds the picture, an 8 pixel gap and the picture at double size, under the label. A 24
        // x 24 picture needs 3 * 24 + 8 = 80 by 16 + 48 = 64 pixels, so 18 such cells fit in a
        // row; 60 is the least width, to leave room for the label.
        const int cellWidth = juce::jmax(3 * item.width + 8, 60), cellHeight = labelHeight + 2 * item.height;
        if (x + cellWidth > sheetWidth - gap)
        {
            x = gap;
            y += rowHeight + gap;
            rowHeight = 0;
        }
        placed.push_back({ &item, x, y });
        x += cellWidth + gap;
        rowHeight = juce::jmax(rowHeight, cellHeight);
    }
    // The last row is never closed by a wrap, so its height is added here.
    juce::Image sheet(juce::Image::RGB, sheetWidth, y + rowHeight + gap, true);
    juce::Graphics g(sheet);
    g.fillAll(background);
    g.setFont(13.0f);
    for (const auto& p : placed)
    {
        const SheetItem& item = *p.item;
        g.setColour(text);
        g.drawText(item.label, p.x, p.y, 3 * item.width + 60, labelHeight - 2, juce::Justification::centredLeft);
        const int top = p.y + labelHeight, x2 = p.x + item.width + 8;
        if (item.drawable != nullptr)
        {
            item.drawable->drawAt(g, (float) p.x, (float) top, 1.0f);
            // Scales first and moves second; the other way round, the offset would be doubled too.
            item.drawable->draw(g, 1.0f, juce::AffineTransform::scale(2.0f).translated((float) x2, (float) top));
        }
        else
        {
            g.drawImageAt(item.image, p.x, top);
            g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
            g.drawImage(item.image,
                        juce::Rectangle<float>((float) x2, (float) top, 2.0f * item.width, 2.0f * item.height));
        }
    }
    return sheet;
}
} // namespace

TEST_F(ToolArt, ContactSheetOfEveryPicture)
{
    // The files the image store embeds, by the id that starts each name; the generic device picture last.
    juce::Array<SheetItem> items;
    auto files = kImageFolder.findChildFiles(juce::File::findFiles, false, "*.svg;*.png");
    std::sort(files.begin(), files.end(), [](const juce::File& a, const juce::File& b) {
        // A name without leading digits reads as 0 and is treated as INT_MAX, which puts it last.
        // Comparing numbers also puts 9 before 10, which comparing text would not.
        const int ia = a.getFileName().getIntValue(), ib = b.getFileName().getIntValue();
        return (ia == 0 ? INT_MAX : ia) < (ib == 0 ? INT_MAX : ib);
    });
    for (const auto& file : files)
    {
        const int id = file.getFileName().getIntValue();
        const juce::String label = id > 0 ? juce::String(id) : file.getFileNameWithoutExtension();
        if (file.hasFileExtension("svg"))
        {
            auto xml = juce::parseXML(file);
            ASSERT_NE(xml, nullptr) << file.getFileName();
            std::shared_ptr<juce::Drawable> drawable = juce::Drawable::createFromSVG(*xml);
            ASSERT_NE(drawable, nullptr) << file.getFileName();
            items.add({ label, drawable, {}, xml->getIntAttribute("width"), xml->getIntAttribute("height") });
        }
        else
        {
            const juce::Image image = juce::ImageFileFormat::loadFrom(file);
            ASSERT_TRUE(image.isValid()) << file.getFileName();
            items.add({ label, nullptr, image, image.getWidth(), image.getHeight() });
        }
    }
    // 76 in total, so adding or removing a picture means changing this sum. A mismatch still lets
    // the sheet be drawn.
    EXPECT_EQ(items.size(), 34 + 41 + 1) << "SVG icons, PNG pictures (three ids share theirs), generic picture";

    // The tiles' background and the widgets' text grey of the palette.
    const juce::Image sheet = DrawContactSheet(items, juce::Colour(0xFF333C40), juce::Colour(0xFF8A9699));
    const auto file = testsupport::ScreenshotFolder("tool").getChildFile("pictures-contact-sheet.png");
    // JUCE's FileOutputStream continues at the end of an existing file, so without this the new
    // PNG would land behind the old one's bytes.
    file.deleteFile();
    juce::FileOutputStream out(file);
    ASSERT_TRUE(out.openedOk()) << file.getFullPathName();
    EXPECT_TRUE(juce::PNGImageFormat().writeImageToStream(sheet, out));
}
