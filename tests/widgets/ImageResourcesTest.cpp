/*
 * Checks how pictures are stored under ids and handed out for drawing. SVG text goes into
 * SVGDrawableCache, which keeps the source, the parsed drawable and a main colour for each id,
 * while PNGs are held as images that may be decoded on first request. GetDrawable wraps either
 * kind in a KDrawable that can be recoloured without changing the store, and KPicture looks its
 * image up by id when it paints. Most tests fill a store or cache of their own; those that go
 * through LookAndFeel() use the one shared with the widgets.
 */
#include "tests/widgets/ToolkitFixture.h"
#include "widgets/look/ImageResources.h"
#include "widgets/look/KPicture.h"

#include <cstring>

using widgetstest::ToolkitTest;

namespace
{
/** Draws a picture at its own size, untransformed, so pixel positions match the component's. */
juce::Image Paint(KDrawable& drawable)
{
    return widgetstest::Render(drawable);
}

// Its 10 x 10 size differs from the PNGs that replace it below, so a test can tell from the width
// which picture it got.
const char* const kSquareSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">
  <rect fill="#e6e6e6" x="0" y="0" width="10" height="10"/></svg>)";
} // namespace

TEST_F(ToolkitTest, GetDrawableAnswersNullOnlyForIdsBelowOne)
{
    ImageResources store;
    EXPECT_EQ(store.GetDrawable(0), nullptr);
    EXPECT_EQ(store.GetDrawable(-5), nullptr);

    // An unknown id still gives a KDrawable, with nothing inside and opaque black as its colour.
    // Callers therefore need a null check on the wrapper only for ids below 1, but must check the
    // inner drawable.
    auto unknown = store.GetDrawable(9999);
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown->GetDrawable(), nullptr);
    EXPECT_EQ(unknown->GetCurrentColour().getARGB(), 0xFF000000u);
    EXPECT_FALSE(store.GetPng(9999).isValid());
}

TEST_F(ToolkitTest, ToolkitPicturesCarryTheirMainColours)
{
    ImageResources store;
    struct Case
    {
        int id;
        juce::uint32 colour;
        int width, height; // the document's declared size; 0 when it declares none
    };
    const Case cases[] = {
        { 2, 0xFF2C3638, 25, 24 },  { 3, 0xFFE6E6E6, 25, 25 },    { 4, 0xFFE6E6E6, 25, 25 },
        { 5, 0xFFE6E6E6, 25, 25 },  { 6, 0xFFE6E6E6, 8, 5 },      { 7, 0xFFE6E6E6, 8, 5 },
        { 8, 0xFFE0436B, 50, 50 },  { 9, 0xFFE6E6E6, 19, 19 },    { 10, 0xFF8A9699, 50, 50 },
        { 11, 0xFF000000, 0, 0 },   { 12, 0xFF000000, 100, 100 }, { 13, 0xFFE6E6E6, 25, 25 },
        { 14, 0xFFE6E6E6, 25, 25 }, { 15, 0xFFE6E6E6, 23, 27 },   { 16, 0xFFBFD941, 52, 47 },
        { 2049, 0xFF000000, 0, 0 },
    };
    for (const Case& c : cases)
    {
        // Looked up in the cache first, to check the stored item itself before the KDrawable made
        // from it.
        const SVGDrawableCache::Item* item = store.m_SVGCache.Find(c.id);
        ASSERT_NE(item, nullptr) << c.id;
        ASSERT_NE(item->drawable, nullptr) << c.id;
        EXPECT_EQ(item->colour.getARGB(), c.colour) << c.id;
        if (c.width > 0)
        {
            // The declared size is read from the SVG text, because the component is sized to what
            // is drawn and can be smaller than the document.
            auto svg = juce::parseXML(item->source);
            ASSERT_NE(svg, nullptr);
            EXPECT_EQ(svg->getIntAttribute("width"), c.width) << c.id;
            EXPECT_EQ(svg->getIntAttribute("height"), c.height) << c.id;
        }
        // The wrapper starts with the main colour found in the SVG, which is the colour a later
        // recolouring replaces.
        auto drawable = store.GetDrawable(c.id);
        EXPECT_EQ(drawable->GetCurrentColour().getARGB(), c.colour) << c.id;
        EXPECT_GT(drawable->getWidth(), 0) << c.id;
    }

    const juce::Image mouse = store.GetPng(ImageResources::IMG_MouseCursor);
    ASSERT_TRUE(mouse.isValid());
    EXPECT_EQ(mouse.getWidth(), 21);
    EXPECT_EQ(mouse.getHeight(), 32);
    // Transparent black, unlike the opaque black reported for an unknown id.
    EXPECT_EQ(store.GetDrawable(8193)->GetCurrentColour().getARGB(), 0x00000000u);
}

TEST_F(ToolkitTest, CancelCrossIsSizedToItsEdgesAndRecolours)
{
    auto cross = LookAndFeel().GetImageResources().GetDrawable(ImageResources::IMG_Cancel);
    ASSERT_NE(cross, nullptr);
    EXPECT_EQ(cross->getPosition(), juce::Point<int>(0, 0));
    EXPECT_EQ(cross->GetCurrentColour().getARGB(), 0xFF2C3638u);

    // The component reaches the right and bottom edges of the cross: the painted cross touches its last
    // column and row and leaves nothing outside.
    juce::Image image = Paint(*cross);
    // The rectangle around the pixels of the cross's own colour; if the component were cut too
    // small or too large, this would not meet its edges.
    const juce::Rectangle<int> drawn = widgetstest::BoundsOfColour(image, juce::Colour(0xFF2C3638), 40);
    ASSERT_FALSE(drawn.isEmpty());
    // Right and bottom are exclusive, so a full fit equals the width and height; one pixel of
    // slack is allowed. The limits of 25 and 24 further down keep the component within the
    // document's size.
    EXPECT_GE(drawn.getRight(), cross->getWidth() - 1);
    EXPECT_GE(drawn.getBottom(), cross->getHeight() - 1);
    EXPECT_LE(cross->getWidth(), 25);
    EXPECT_LE(cross->getHeight(), 24);

    // Two recolourings in a row: the second has to replace the white left by the first, not the
    // original colour, so the current colour must be updated each time. No white may remain
    // afterwards.
    cross->replaceColour(juce::Colours::white);
    EXPECT_FALSE(widgetstest::BoundsOfColour(Paint(*cross), juce::Colours::white, 0).isEmpty());
    cross->replaceColour(juce::Colour(0xFF48B3B3));
    image = Paint(*cross);
    EXPECT_FALSE(widgetstest::BoundsOfColour(image, juce::Colour(0xFF48B3B3), 0).isEmpty());
    EXPECT_TRUE(widgetstest::BoundsOfColour(image, juce::Colours::white, 0).isEmpty());
    EXPECT_EQ(cross->GetCurrentColour().getARGB(), 0xFF48B3B3u);
}

TEST_F(ToolkitTest, MainColourComesFromTheFirstFill)
{
    struct Case
    {
        const char* svg;
        juce::uint32 colour;
    };
    // A fill attribute wins over a style, even a style that comes earlier: the third case gives
    // blue, not green. Among attributes the first counts, a style is used when there is no
    // attribute, and without either the colour is opaque black. The digits of "#12ab" are read as
    // one hexadecimal number, 0x12AB, and made opaque, which gives 0xFF0012AB.
    const Case cases[] = {
        { R"(<svg width="4" height="4"><rect fill="#e6e6e6" width="4" height="4"/><rect fill="#112233" width="1" height="1"/></svg>)",
          0xFFE6E6E6 },
        { R"(<svg width="4" height="4"><rect style="fill:#FF0000" width="4" height="4"/></svg>)", 0xFFFF0000 },
        { R"(<svg width="4" height="4"><rect style="fill:#00FF00" width="4" height="4"/><rect fill="#0000FF" width="1" height="1"/></svg>)",
          0xFF0000FF },
        { R"(<svg width="4" height="4"><rect width="4" height="4"/></svg>)", 0xFF000000 },
        { R"(<svg width="4" height="4"><rect fill="#12ab" width="4" height="4"/></svg>)", 0xFF0012AB },
    };
    for (const Case& c : cases)
    {
        // A new cache for each case, so id 1 can be used again without leftovers.
        SVGDrawableCache cache;
        cache.SetSVGDoc(1, juce::String(c.svg));
        ASSERT_NE(cache.Find(1), nullptr);
        EXPECT_NE(cache.Find(1)->drawable, nullptr) << c.svg;
        EXPECT_EQ(cache.Find(1)->colour.getARGB(), c.colour) << c.svg;
    }
}

TEST_F(ToolkitTest, TextThatIsNotSvgKeepsAnEmptyItem)
{
    ImageResources store;
    // Text that is not XML, XML whose root is not an SVG, and no text at all.
    const char* const texts[] = { "not xml at all", "<html><body/></html>", "" };
    for (const char* text : texts)
    {
        // Setting the same id again replaces its item, so each round sees its own text.
        store.m_SVGCache.SetSVGDoc(300, juce::String(text));
        const SVGDrawableCache::Item* item = store.m_SVGCache.Find(300);
        ASSERT_NE(item, nullptr) << text;
        EXPECT_EQ(item->drawable, nullptr) << text;
        auto drawable = store.GetDrawable(300);
        ASSERT_NE(drawable, nullptr);
        EXPECT_EQ(drawable->GetDrawable(), nullptr);
        // The id is known but has no drawable, and its colour is transparent black; an id that was
        // never set reports opaque black instead.
        EXPECT_EQ(drawable->GetCurrentColour().getARGB(), 0x00000000u);
        drawable->replaceColour(juce::Colours::red); // nothing to recolour
        EXPECT_EQ(drawable->GetCurrentColour().getARGB(), 0x00000000u);
    }
}

TEST_F(ToolkitTest, SvgBytesStopAtTheFirstZeroAndMapHighBytesToLatin1)
{
    SVGDrawableCache cache;
    // The single byte E9 is é in Latin-1 and is not valid UTF-8 on its own. It must become the
    // character U+00E9, written as the two bytes C3 A9 in the check below.
    const char bytes[] = "<svg width=\"3\" height=\"3\"><title>caf\xE9</title><rect fill=\"#010203\" width=\"3\" "
                         "height=\"3\"/></svg>\0trailing";
    // sizeof counts the bytes after the embedded zero as well, so it is the cache that has to stop
    // at the zero.
    cache.SetSVGDoc(1, bytes, sizeof(bytes));
    ASSERT_NE(cache.Find(1), nullptr);
    EXPECT_FALSE(cache.Find(1)->source.contains("trailing"));
    EXPECT_TRUE(cache.Find(1)->source.contains(juce::String(juce::CharPointer_UTF8("caf\xC3\xA9"))));
    EXPECT_EQ(cache.Find(1)->colour.getARGB(), 0xFF010203u);

    // A size that cuts the text short ends it there.
    cache.SetSVGDoc(2, bytes, 10);
    // The first ten characters are kept as they are. The item exists although this text can no
    // longer be parsed.
    EXPECT_EQ(cache.Find(2)->source, "<svg width");

    // A null pointer counts as empty text whatever size comes with it, and the id still gets an
    // item.
    cache.SetSVGDoc(3, nullptr, 20);
    EXPECT_TRUE(cache.Find(3)->source.isEmpty());
    // The zero is the first byte, so nothing is kept although the size says 4.
    cache.SetSVGDoc(4, "\0abc", 4);
    EXPECT_TRUE(cache.Find(4)->source.isEmpty());
}

TEST_F(ToolkitTest, PngTakesOverAnIdAndAnSvgDoesNotTakeItBack)
{
    ImageResources store;
    store.m_SVGCache.SetSVGDoc(500, juce::String(kSquareSvg));
    juce::Image image(juce::Image::ARGB, 6, 4, true);
    image.clear(image.getBounds(), juce::Colour(0xFF808080));
    store.SetPng(500, image);

    // Registering the PNG removes the SVG item of the same id, so the two kinds do not compete.
    EXPECT_EQ(store.m_SVGCache.Find(500), nullptr);
    auto drawable = store.GetDrawable(500);
    ASSERT_NE(drawable, nullptr);
    EXPECT_NE(dynamic_cast<juce::DrawableImage*>(drawable->GetDrawable()), nullptr);
    EXPECT_EQ(drawable->getWidth(), 6);
    EXPECT_EQ(drawable->getHeight(), 4);

    // The reverse does not hold: with a PNG registered, GetDrawable keeps answering with the image
    // even after an SVG is set for the id.
    store.m_SVGCache.SetSVGDoc(500, juce::String(kSquareSvg));
    EXPECT_NE(dynamic_cast<juce::DrawableImage*>(store.GetDrawable(500)->GetDrawable()), nullptr);
    EXPECT_EQ(store.GetPng(500).getWidth(), 6);
}

TEST_F(ToolkitTest, RecolouringAPngKeepsWhiteHighlightsAndTheStoredImage)
{
    ImageResources& store = LookAndFeel().GetImageResources();
    const juce::Image registered = store.GetPng(ImageResources::IMG_MouseCursor);
    // A juce::Image is a shared handle, so `registered` refers to the store's own pixels. Only a
    // deep copy can show at the end whether recolouring changed them.
    const juce::Image original = registered.createCopy();

    auto mouse = store.GetDrawable(ImageResources::IMG_MouseCursor);
    mouse->replaceColour(juce::Colour(0xFFFF0000));
    auto* drawableImage = dynamic_cast<juce::DrawableImage*>(mouse->GetDrawable());
    ASSERT_NE(drawableImage, nullptr);
    const juce::Image recoloured = drawableImage->getImage();

    int keptWhite = 0, tinted = 0;
    for (int y = 0; y < original.getHeight(); ++y)
    {
        for (int x = 0; x < original.getWidth(); ++x)
        {
            const juce::Colour before = original.getPixelAt(x, y);
            const juce::Colour after = recoloured.getPixelAt(x, y);
            EXPECT_EQ(after.getAlpha(), before.getAlpha());
            // Opaque pure white counts as a highlight and must come through unchanged.
            if (before.getAlpha() == 255 && before.getARGB() == 0xFFFFFFFF)
            {
                EXPECT_EQ(after.getARGB(), 0xFFFFFFFFu);
                ++keptWhite;
            }
            else if (before.getAlpha() > 0 && before.getAlpha() < 250)
            {
                EXPECT_GT(after.getRed(), after.getGreen()) << x << "," << y;
                ++tinted;
            }
        }
    }
    // The checks in the loop depend on the pixels found, so make sure that both kinds occurred;
    // otherwise the test could pass without testing anything.
    EXPECT_GT(keptWhite, 0);
    EXPECT_GT(tinted, 0);

    // The store's picture did not change.
    for (int y = 0; y < original.getHeight(); ++y)
        for (int x = 0; x < original.getWidth(); ++x)
            ASSERT_EQ(registered.getPixelAt(x, y).getARGB(), original.getPixelAt(x, y).getARGB());
}

TEST_F(ToolkitTest, GreyPngTakesTheColourWhereverItIsVisibleAndCopiesDiffer)
{
    ImageResources store;
    juce::Image grey(juce::Image::ARGB, 8, 8, true);
    // Three bands: rows 0 to 3 opaque, rows 4 and 5 half transparent, rows 6 and 7 left clear. The
    // checks below sample them at y = 1, 5 and 7.
    grey.clear({ 0, 0, 8, 4 }, juce::Colour(0xFF808080));
    grey.clear({ 0, 4, 8, 2 }, juce::Colour(0x80808080));
    store.SetPng(600, grey);

    // Two drawables of one id, recoloured differently: each needs its own pixels, or the second
    // colour would show in the first.
    auto red = store.GetDrawable(600);
    auto blue = store.GetDrawable(600);
    red->replaceColour(juce::Colour(0xFFFF0000));
    blue->replaceColour(juce::Colour(0xFF0000FF));
    EXPECT_EQ(red->GetCurrentColour().getARGB(), 0xFFFF0000u);

    const juce::Image redImage = dynamic_cast<juce::DrawableImage*>(red->GetDrawable())->getImage();
    const juce::Image blueImage = dynamic_cast<juce::DrawableImage*>(blue->GetDrawable())->getImage();
    EXPECT_EQ(redImage.getPixelAt(1, 1).getARGB(), 0xFFFF0000u);
    EXPECT_EQ(blueImage.getPixelAt(1, 1).getARGB(), 0xFF0000FFu);
    EXPECT_EQ(redImage.getPixelAt(1, 5).getAlpha(), 0x80);
    EXPECT_GT(redImage.getPixelAt(1, 5).getRed(), 0x80); // the colour bytes are written unpremultiplied
    EXPECT_EQ(redImage.getPixelAt(1, 7).getAlpha(), 0);
    // The store still holds the grey original, so recolouring worked on a copy.
    EXPECT_EQ(store.GetPng(600).getPixelAt(1, 1).getARGB(), 0xFF808080u);
}

TEST_F(ToolkitTest, UndecodablePngRegistersANullImage)
{
    ImageResources store;
    const char garbage[] = "definitely not a png";
    // The id counts as registered even though decoding fails, so GetDrawable returns a
    // DrawableImage around a null image, and recolouring has to cope with having no pixels.
    store.SetPng(700, garbage, sizeof(garbage));
    EXPECT_FALSE(store.GetPng(700).isValid());
    auto drawable = store.GetDrawable(700);
    ASSERT_NE(drawable, nullptr);
    drawable->replaceColour(juce::Colours::red);
    EXPECT_FALSE(dynamic_cast<juce::DrawableImage*>(drawable->GetDrawable())->getImage().isValid());
    // The colour is recorded although there was nothing to paint, unlike an SVG item without a
    // drawable, which keeps its transparent colour.
    EXPECT_EQ(drawable->GetCurrentColour().getARGB(), 0xFFFF0000u);

    // An image without alpha changes no pixel but still takes the colour as its current one.
    juce::Image rgb(juce::Image::RGB, 2, 2, true);
    rgb.clear(rgb.getBounds(), juce::Colour(0xFF808080));
    store.SetPng(701, rgb);
    auto opaque = store.GetDrawable(701);
    opaque->replaceColour(juce::Colours::red);
    EXPECT_EQ(dynamic_cast<juce::DrawableImage*>(opaque->GetDrawable())->getImage().getPixelAt(0, 0).getARGB(),
              0xFF808080u);
    EXPECT_EQ(opaque->GetCurrentColour().getARGB(), 0xFFFF0000u);
}

TEST_F(ToolkitTest, DrawableLetsClicksThrough)
{
    auto drawable = LookAndFeel().GetImageResources().GetDrawable(ImageResources::IMG_Plus);
    // Both start as true, so the false values below must come from the drawable.
    bool self = true, children = true;
    drawable->getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    EXPECT_FALSE(children);
}

TEST_F(ToolkitTest, EmbeddedPngsDecodeWhenFirstAskedForAndTwinsSharePixels)
{
    // A 3x2 PNG made here, kept for the store's life as the program's own data is.
    juce::Image source(juce::Image::ARGB, 3, 2, true);
    // One coloured pixel on a clear image, enough to show later that the right bytes were decoded.
    source.setPixelAt(1, 1, juce::Colour(0xFF102030));
    juce::MemoryOutputStream png;
    ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(source, png));

    // Declared after `png`, so the store is destroyed first and the encoded bytes outlast it.
    ImageResources store(ImageResources::Content::Empty);
    store.m_SVGCache.SetSVGDoc(800, juce::String(kSquareSvg));
    // Only the encoded bytes are registered here; the image is made when someone asks for it.
    store.SetEmbeddedPng(800, png.getData(), png.getDataSize());
    store.SetPngSameAs(801, 800);
    EXPECT_EQ(store.m_SVGCache.Find(800), nullptr); // the PNG replaced the SVG, as an eager one does

    // The twin asked first decodes the original once; both show the same pixels.
    const juce::Image twin = store.GetPng(801), original = store.GetPng(800);
    ASSERT_TRUE(original.isValid());
    EXPECT_EQ(original.getWidth(), 3);
    EXPECT_EQ(original.getPixelAt(1, 1).getARGB(), 0xFF102030u);
    // Compares the addresses of the pixel data, not the colours: equal addresses mean that both
    // ids share one decoded image rather than two equal ones.
    const juce::Image::BitmapData a(original, juce::Image::BitmapData::readOnly),
        b(twin, juce::Image::BitmapData::readOnly);
    EXPECT_EQ(a.data, b.data);
    auto drawable = store.GetDrawable(801);
    ASSERT_NE(drawable, nullptr);
    EXPECT_NE(dynamic_cast<juce::DrawableImage*>(drawable->GetDrawable()), nullptr);

    // Two ids named as each other's twins end with no picture instead of asking each other for ever; a picture
    // set later replaces a pending one, and Clear drops what is pending.
    store.SetPngSameAs(900, 901);
    // Closes the circle 900 to 901 to 900. The lookup has to notice that it is back at an id it is
    // already resolving, and give an invalid image.
    store.SetPngSameAs(901, 900);
    EXPECT_FALSE(store.GetPng(900).isValid());
    store.SetEmbeddedPng(902, png.getData(), png.getDataSize());
    store.SetPng(902, juce::Image(juce::Image::ARGB, 5, 5, true));
    // The pending PNG is 3 pixels wide, so a width of 5 shows that the later picture won.
    EXPECT_EQ(store.GetPng(902).getWidth(), 5);
    store.SetEmbeddedPng(903, png.getData(), png.getDataSize());
    // Id 903 was never asked for, so it is still undecoded when Clear runs and must not turn up
    // afterwards.
    store.Clear();
    EXPECT_FALSE(store.GetPng(903).isValid());
}

TEST_F(ToolkitTest, PictureFetchesItsPngWhenPaintedAndSharesTheStoresPixels)
{
    juce::Image source(juce::Image::ARGB, 4, 4, true);
    source.clear(source.getBounds(), juce::Colour(0xFF204080));
    juce::MemoryOutputStream png;
    ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(source, png));

    // Made before its picture is in the store: what it shows is what the store holds when it is painted.
    KPicture picture(12001, juce::RectanglePlacement::stretchToFit);
    picture.setSize(8, 8);
    // Fully transparent: an id without a picture leaves the component unpainted.
    EXPECT_EQ(widgetstest::PixelAt(widgetstest::Render(picture), 4, 4), 0u);

    // The store that KPicture reads from; a local ImageResources would not be seen by it.
    auto& store = LookAndFeel().GetImageResources();
    store.SetEmbeddedPng(12001, png.getData(), png.getDataSize());
    // The same component shows the picture without being told of the change, because it asks the
    // store again when painted. The 4 x 4 source is stretched over 8 x 8, so the middle pixel has
    // the plain colour.
    EXPECT_EQ(widgetstest::PixelAt(widgetstest::Render(picture), 4, 4), 0xFF204080u);

    // One decoded copy serves the store and every picture showing it.
    KPicture other(12001);
    // Equal data addresses again, this time across two components and the store, so showing a
    // picture more often costs no further pixel memory.
    const juce::Image::BitmapData a(picture.GetImage(), juce::Image::BitmapData::readOnly),
        b(other.GetImage(), juce::Image::BitmapData::readOnly),
        c(store.GetPng(12001), juce::Image::BitmapData::readOnly);
    EXPECT_EQ(a.data, b.data);
    EXPECT_EQ(a.data, c.data);

    // An unknown id paints nothing and never fails.
    picture.SetImageID(12002);
    EXPECT_EQ(picture.GetImageID(), 12002);
    EXPECT_EQ(widgetstest::PixelAt(widgetstest::Render(picture), 4, 4), 0u);
}

TEST_F(ToolkitTest, SvgIsParsedWhenFirstLookedUp)
{
    SVGDrawableCache cache;
    cache.SetSVGDoc(1, juce::String(kSquareSvg));
    // The item is looked at only after Find, since that is the call by which parsing must be done;
    // SetSVGDoc alone does not promise a drawable or a colour.
    const auto* item = cache.Find(1);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->parsed);
    EXPECT_NE(item->drawable, nullptr);
    EXPECT_EQ(item->colour.getARGB(), 0xFFE6E6E6u);
    // A second lookup returns the same item at the same address, so the parsed result is kept and
    // not built again.
    EXPECT_EQ(cache.Find(1), item);
}
