// Every picture of the tool's image store at 100 % and 200 %, labelled with its id, on the tiles' dark
// background: screenshots/tool/pictures-contact-sheet.png, for the eye.
#include "tests/support/Screenshots.h"
#include "tests/tool/ToolLookFixture.h"
#include "tool/pages/look/ToolImageIds.h"

using tooltest::ToolLookTest;

namespace
{
/** One picture of the sheet: an SVG drawable or a PNG image, and its label. */
struct SheetItem
{
    juce::String label;
    // Borrowed from the image store, which must outlive the item. When it is null, image is drawn
    // instead.
    const juce::Drawable* drawable = nullptr;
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
    // Placing comes before drawing because the sheet's height is known only after the last row has
    // been filled.
    std::vector<Placed> placed;
    int x = gap, y = gap, rowHeight = 0;
    for (const auto& item : items)
    {
        // Room for the picture, an 8-pixel gap and the doubled picture. A 240 by 96 picture takes
        // 3 * 240 + 8 = 728 by 16 + 192 = 208 pixels, so cells start at 16 and 760, and a third at
        // 1504 would pass 1784 and wraps.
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
    // y is still the top of the last row, so that row's height is added here; an empty list gives
    // a sheet 32 pixels high.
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
            // Scaling comes first and the shift second, so the shift to x2 is not doubled as well.
            item.drawable->draw(g, 1.0f, juce::AffineTransform::scale(2.0f).translated((float) x2, (float) top));
        }
        else
        {
            g.drawImageAt(item.image, p.x, top);
            // Only the enlarged copy is resampled; the one at 100 % is drawn pixel for pixel.
            g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
            g.drawImage(item.image,
                        juce::Rectangle<float>((float) x2, (float) top, 2.0f * item.width, 2.0f * item.height));
        }
    }
    return sheet;
}
} // namespace

TEST_F(ToolLookTest, ContactSheetOfEveryPicture)
{
    auto& images = m_LookAndFeel->GetImageResources();
    juce::Array<SheetItem> items;
    // The range has to be without gaps: an id with no drawable ends the test.
    for (int id = IMG_FirstToolSvg; id <= IMG_LastToolSvg; ++id)
    {
        const auto* svg = images.m_SVGCache.Find(id);
        ASSERT_TRUE(svg != nullptr && svg->drawable != nullptr) << id;
        // The size comes from the document's own attributes, because a drawable's bounds cover
        // only the shapes in it.
        auto xml = juce::parseXML(svg->source);
        ASSERT_NE(xml, nullptr) << id;
        items.add({ juce::String(id),
                    svg->drawable.get(),
                    {},
                    xml->getIntAttribute("width"),
                    xml->getIntAttribute("height") });
    }
    for (int id = IMG_FirstToolPng; id <= IMG_LastToolPng; ++id)
    {
        const juce::Image image = images.GetPng(id);
        ASSERT_TRUE(image.isValid()) << id;
        items.add({ juce::String(id), nullptr, image, image.getWidth(), image.getHeight() });
    }
    const juce::Image generic = MyLookAndFeel::GetGenericDevicePicture();
    ASSERT_TRUE(generic.isValid());
    items.add({ "generic device", nullptr, generic, generic.getWidth(), generic.getHeight() });

    const juce::Image sheet = DrawContactSheet(items, m_LookAndFeel->findColour(CPID_WidgetOptionContent_Bkg0),
                                               m_LookAndFeel->findColour(CPID_WidgetContent_Fg));
    const auto file = testsupport::ScreenshotFolder("tool").getChildFile("pictures-contact-sheet.png");
    // juce::FileOutputStream appends to an existing file, so an old sheet would stay in front of
    // the new one and still be what a reader shows.
    file.deleteFile();
    juce::FileOutputStream out(file);
    ASSERT_TRUE(out.openedOk()) << file.getFullPathName();
    EXPECT_TRUE(juce::PNGImageFormat().writeImageToStream(sheet, out));
}
