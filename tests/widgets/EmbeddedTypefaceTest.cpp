/*
 * Compares typefaces that open their font bytes on demand with the ones JUCE makes from the same
 * bytes. JUCE's own face serves as the reference, so names, metrics, glyphs, outlines and drawn
 * pixels need no stored expectations. The other tests look at the time of opening: holding a face
 * in a font or asking its name leaves it closed, and measuring text opens it. Together they allow
 * the faces to be swapped in for JUCE's own without a change on screen.
 */
#include "tests/widgets/ToolkitFixture.h"
#include "widgets/look/EmbeddedTypeface.h"

#include "WidgetsResources.h"

using widgetstest::ToolkitTest;

namespace
{
// One font file in the program's resources, with the names to give its face. The data is pointed
// to, not copied.
struct EmbeddedFile
{
    const char* data;
    int size;
    const char* family;
    const char* style;
};

// The names are handed to the embedded face, while the reference reads its own from the bytes, so
// a wrong entry here fails the name checks. The light weight is part of its family name, with the
// style "Regular".
const EmbeddedFile kFiles[] = {
    { WidgetsResources::NotoSansSCRegular_otf, WidgetsResources::NotoSansSCRegular_otfSize, "Noto Sans SC", "Regular" },
    { WidgetsResources::NotoSansSCBold_otf, WidgetsResources::NotoSansSCBold_otfSize, "Noto Sans SC", "Bold" },
    { WidgetsResources::NotoSansSCLight_otf, WidgetsResources::NotoSansSCLight_otfSize, "Noto Sans SC Light",
      "Regular" },
    { WidgetsResources::NotoSansItalic_ttf, WidgetsResources::NotoSansItalic_ttfSize, "Noto Sans", "Italic" },
    { WidgetsResources::ComfortaaRegular_ttf, WidgetsResources::ComfortaaRegular_ttfSize, "Comfortaa", "Regular" },
    { WidgetsResources::PixelifySansMedium_ttf, WidgetsResources::PixelifySansMedium_ttfSize, "Pixelify Sans Medium",
      "Regular" },
};

// Latin, Latin-1 and beyond, Chinese, and characters none of the faces has (drawn through the fallback).
const juce::String kSample = juce::String::fromUTF8(
    "Ag Wy Tarvik 0123456789 !\"#%&'()*+,-./:;<=>?@[\\]^_`{|}~ \xC3\x84\xC3\xB6\xC3\x9F\xC3\xA9\xE2\x82\xAC "
    "\xE8\xAE\xBE\xE5\xA4\x87\xE9\x85\x8D\xE7\xBD\xAE \xE0\xB8\x81\xF0\x9F\x98\x80");

// Draws the sample on a transparent strip with its baseline at 30. Text that runs past the edge is
// cut off alike for both faces, so the comparison still holds.
juce::Image Draw(const juce::Typeface::Ptr& typeface, float height)
{
    juce::Image image(juce::Image::ARGB, 1400, 40, true);
    juce::Graphics g(image);
    g.setColour(juce::Colours::white);
    g.setFont(juce::Font(typeface).withHeight(height));
    g.drawSingleLineText(kSample, 2, 30);
    return image;
}
} // namespace

TEST_F(ToolkitTest, EmbeddedFacesGiveWhatJuceOwnFacesGiveForTheSameBytes)
{
    for (const EmbeddedFile& file : kFiles)
    {
        SCOPED_TRACE(juce::String(file.family) + " " + file.style);
        juce::Typeface::Ptr embedded(new EmbeddedTypeface(file.data, (size_t) file.size, file.family, file.style));
        const juce::Typeface::Ptr reference = juce::Typeface::createSystemTypefaceFor(file.data, (size_t) file.size);

        // These come from the table for the embedded face and must agree with the file.
        EXPECT_EQ(embedded->getName(), reference->getName());
        EXPECT_EQ(embedded->getStyle(), reference->getStyle());
        // Compared exactly, without a tolerance: a small difference in a metric would already move
        // text in a layout.
        EXPECT_EQ(embedded->getAscent(), reference->getAscent());
        EXPECT_EQ(embedded->getDescent(), reference->getDescent());
        EXPECT_EQ(embedded->getHeightToPointsFactor(), reference->getHeightToPointsFactor());
        EXPECT_EQ(embedded->getStringWidth(kSample), reference->getStringWidth(kSample));

        juce::Array<int> glyphs, referenceGlyphs;
        juce::Array<float> offsets, referenceOffsets;
        embedded->getGlyphPositions(kSample, glyphs, offsets);
        reference->getGlyphPositions(kSample, referenceGlyphs, referenceOffsets);
        EXPECT_EQ(glyphs, referenceGlyphs);
        EXPECT_EQ(offsets, referenceOffsets);
        // Goes through the reference's glyphs, so both faces are asked for the same numbers even
        // if the lists above differed.
        for (const int glyph : referenceGlyphs)
        {
            juce::Path outline, referenceOutline;
            // The return values must agree too, as a glyph without an outline has to be reported
            // the same way by both.
            EXPECT_EQ(embedded->getOutlineForGlyph(glyph, outline),
                      reference->getOutlineForGlyph(glyph, referenceOutline));
            EXPECT_EQ(outline.toString(), referenceOutline.toString()) << "glyph " << glyph;
        }

        // Drawn, pixel for pixel, at a small and a large size.
        for (const float height : { 11.0f, 17.5f, 36.0f })
        {
            const juce::Image drawn = Draw(embedded, height), expected = Draw(reference, height);
            // The pixels are counted first and checked once, which gives one message per size
            // rather than up to 1400 * 40 = 56000.
            int differing = 0;
            for (int y = 0; y < drawn.getHeight(); ++y)
                for (int x = 0; x < drawn.getWidth(); ++x)
                    differing += drawn.getPixelAt(x, y) != expected.getPixelAt(x, y) ? 1 : 0;
            EXPECT_EQ(differing, 0) << "at height " << height;
        }
    }
}

TEST_F(ToolkitTest, EmbeddedFaceOpensOnlyWhenTextNeedsIt)
{
    const EmbeddedFile& file = kFiles[0];
    // Kept under its own type so that IsOpen can be asked, while the font shares the same object
    // as a plain typeface.
    juce::ReferenceCountedObjectPtr<EmbeddedTypeface> face(
        new EmbeddedTypeface(file.data, (size_t) file.size, file.family, file.style));
    juce::Font font { juce::Typeface::Ptr(face.get()) };
    font.setHeight(20.0f);
    // The name was given to the constructor, so it can be answered without reading the font.
    EXPECT_EQ(font.getTypefaceName(), "Noto Sans SC");
    EXPECT_FALSE(face->IsOpen());

    // A width needs the glyphs' advances, so this is the call that opens the face.
    EXPECT_GT(font.getStringWidthFloat("Tarvik"), 0.0f);
    EXPECT_TRUE(face->IsOpen());

    // Bytes that are no font: nothing opens, nothing is drawn, nothing breaks.
    const char garbage[] = "no font at all";
    // sizeof counts the closing zero as well, so the face gets 15 bytes.
    juce::Typeface::Ptr broken(new EmbeddedTypeface(garbage, sizeof(garbage), "Broken", "Regular"));
    juce::Path outline;
    EXPECT_FALSE(dynamic_cast<EmbeddedTypeface&>(*broken).IsOpen());
    // Asks for an outline to force an attempt to open. The face must stay closed after it and
    // still know its name.
    broken->getOutlineForGlyph('A', outline);
    EXPECT_FALSE(dynamic_cast<EmbeddedTypeface&>(*broken).IsOpen());
    EXPECT_EQ(broken->getName(), "Broken");
}

TEST_F(ToolkitTest, LookAndFeelFacesStayClosedUntilUsed)
{
    // A new toolkit, as at start: the layout's fonts hold the faces, but none is read before text is measured.
    auto toolkit = std::make_unique<widgetstest::Toolkit>();
    auto& lf = toolkit->m_LookAndFeel;
    for (int slot = 0; slot < KLookAndFeel::TF_Count; ++slot)
    {
        auto* face = dynamic_cast<EmbeddedTypeface*>(lf.GetTypeface((KLookAndFeel::TypefaceSlot) slot).get());
        // Ends the test if a slot holds another kind of typeface, because the next line uses the
        // pointer.
        ASSERT_NE(face, nullptr) << slot;
        EXPECT_FALSE(face->IsOpen()) << slot;
    }
    // Measuring with the bold font opens the bold face alone. The light one staying closed shows
    // that each slot is opened for itself.
    toolkit->m_Layout.m_FontBold.getStringWidthFloat("SELECT DEVICES");
    EXPECT_TRUE(dynamic_cast<EmbeddedTypeface&>(*lf.GetTypeface(KLookAndFeel::TF_Bold)).IsOpen());
    EXPECT_FALSE(dynamic_cast<EmbeddedTypeface&>(*lf.GetTypeface(KLookAndFeel::TF_Light)).IsOpen());
}
