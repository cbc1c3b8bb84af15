/*
 * Checks the header geometry that the layout manager computes, the sizes and sharing of the
 * registered pictures, and the texts and click reports of the on/off switches. The layout test
 * writes a window size into the fixture's layout object, calls _CalcLayout itself and compares the
 * resulting fields. The picture test goes through the image store id by id, SVG through its cache
 * and PNG through GetPng, and counts the ids so that its tables must cover the whole range. Only
 * the switch test needs the message loop to run.
 */
#include "tests/tool/ToolLookFixture.h"
#include "tool/pages/look/CF_OnOffButton.h"
#include "tool/pages/look/CF_TextButton.h"
#include "tool/pages/look/ToolImageIds.h"

#include <cmath>

using tooltest::ToolLookTest;

TEST_F(ToolLookTest, HeaderValuesAreZeroUntilTheFirstLayout)
{
    // Both accessors have to return the fixture's own layout, or the zeros below would say nothing
    // about the object they hand out.
    ASSERT_EQ(MyLookAndFeel::GetDefaultLayout(), &Layout());
    ASSERT_EQ(KLayoutManager::GetDefault(), &Layout());
    const MyLayoutManager& l = Layout();
    for (int value :
         { l.m_HeaderHeight, l.m_MenuButtonSize, l.m_LogoX, l.m_LogoTextWidth, l.m_PageStart, l.m_PageButtonWidth,
           l.m_HelpButtonX, l.m_HelpButtonSize, l.m_SaveButtonX, l.m_SaveButtonWidth, l.m_SaveButtonHeight })
        EXPECT_EQ(value, 0);
}

TEST_F(ToolLookTest, HeaderLayoutAtTheUsualWindowWidth)
{
    MyLayoutManager& l = Layout();
    // The size has to be in place before _CalcLayout works the header fields out from it.
    l.m_LayoutWidth = 1220;
    l.m_LayoutHeight = 800;
    l._CalcLayout();

    EXPECT_EQ(l.m_HeaderHeight, 42);
    EXPECT_EQ(l.m_MenuButtonSize, 42);
    EXPECT_EQ(l.m_PageButtonWidth, 110);
    EXPECT_EQ(l.m_PageStart, 339);
    // Five page buttons with four 2-pixel gaps end where the header's right half begins.
    EXPECT_EQ(l.m_PageStart + 5 * l.m_PageButtonWidth + 4 * 2, 897);

    // The logo font is the 36-pixel title face at the header's height; the logo text is measured in it.
    EXPECT_EQ(l.m_HeaderLogoFont.getTypefacePtr(), l.m_FontLogo.getTypefacePtr());
    EXPECT_FLOAT_EQ(l.m_HeaderLogoFont.getHeight(), 42.0f);
    EXPECT_FLOAT_EQ(l.m_FontLogo.getHeight(), 36.0f);
    const int textWidth = (int) std::ceil(l.m_HeaderLogoFont.getStringWidthFloat("KORVANE"));
    // The width depends on the font, so it is measured rather than written down. The lower bound
    // catches a font that measures next to nothing, which the comparison after it would let pass.
    EXPECT_GT(textWidth, 100);
    EXPECT_EQ(l.m_LogoTextWidth, textWidth);
    EXPECT_EQ(l.m_LogoX, 1220 - textWidth - 7);

    EXPECT_EQ(l.m_HelpButtonSize, 19);
    EXPECT_EQ(l.m_HelpButtonX, l.m_LogoX - 19 - 20);
    EXPECT_EQ(l.m_SaveButtonX, 62);
    EXPECT_EQ(l.m_SaveButtonWidth, 20);
    EXPECT_EQ(l.m_SaveButtonHeight, 20);

    // A narrower window moves the centred page buttons and the logo, nothing else.
    l.m_LayoutWidth = 800;
    l._CalcLayout();
    // Both starts lie 271 pixels left of the window's middle: 610 - 271 = 339 and 400 - 271 = 129.
    // Losing 420 pixels of width thus moves the buttons by 210.
    EXPECT_EQ(l.m_PageStart, 129);
    EXPECT_EQ(l.m_LogoX, 800 - textWidth - 7);
    EXPECT_EQ(l.m_SaveButtonX, 62);
}

TEST_F(ToolLookTest, EveryToolPictureIsRegisteredDecodesAndHasItsSize)
{
    struct Case
    {
        // Both ends of the id range are included: 4102 to 4104 stands for three pictures of one
        // size.
        int first, last, width, height;
    };
    // SVG documents: their own width and height.
    const Case svgs[] = {
        { 4097, 4098, 21, 16 },  { 4099, 4099, 17, 16 }, { 4100, 4100, 21, 15 },  { 4101, 4101, 19, 18 },
        { 4102, 4104, 16, 16 },  { 4105, 4107, 24, 24 }, { 4108, 4123, 25, 25 },  { 4124, 4124, 83, 27 },
        { 4125, 4125, 235, 27 }, { 4126, 4126, 80, 30 }, { 4127, 4127, 235, 27 }, { 4128, 4128, 256, 32 },
        { 4129, 4130, 25, 25 },
    };
    const Case pngs[] = {
        { 12289, 12291, 240, 96 }, { 12292, 12304, 512, 96 }, { 12305, 12312, 240, 96 }, { 12313, 12324, 470, 54 },
        { 12325, 12325, 182, 92 }, { 12326, 12329, 240, 96 }, { 12330, 12331, 96, 66 },  { 12332, 12332, 48, 40 },
    };
    auto& images = m_LookAndFeel->GetImageResources();
    int svgCount = 0;
    for (const Case& c : svgs)
    {
        for (int id = c.first; id <= c.last; ++id, ++svgCount)
        {
            const auto* item = images.m_SVGCache.Find(id);
            ASSERT_NE(item, nullptr) << id;
            ASSERT_NE(item->drawable, nullptr) << id;
            auto xml = juce::parseXML(item->source);
            ASSERT_NE(xml, nullptr) << id;
            EXPECT_EQ(xml->getIntAttribute("width"), c.width) << id;
            EXPECT_EQ(xml->getIntAttribute("height"), c.height) << id;
            // Something to see.
            EXPECT_FALSE(item->drawable->getDrawableBounds().isEmpty()) << id;
            // The recolouring replaces the palette grey every icon is drawn in.
            EXPECT_EQ(item->colour, juce::Colour(0xFFB3B3B3)) << id;
        }
    }
    // The rows above add up to 34 SVG ids, 4097 to 4130. A picture added to the id range without a
    // row here makes the counts differ.
    EXPECT_EQ(svgCount, IMG_LastToolSvg - IMG_FirstToolSvg + 1);

    int pngCount = 0;
    for (const Case& c : pngs)
    {
        for (int id = c.first; id <= c.last; ++id, ++pngCount)
        {
            const juce::Image image = images.GetPng(id);
            ASSERT_TRUE(image.isValid()) << id;
            EXPECT_EQ(image.getWidth(), c.width) << id;
            EXPECT_EQ(image.getHeight(), c.height) << id;
        }
    }
    EXPECT_EQ(pngCount, IMG_LastToolPng - IMG_FirstToolPng + 1);

    // Three pictures are the same as three others.
    for (int i = 0; i < 3; ++i)
    {
        // Pairs 12292 with 12299, 12293 with 12300 and 12294 with 12301.
        const juce::Image a = images.GetPng(12292 + i), b = images.GetPng(12299 + i);
        const juce::Image::BitmapData da(a, juce::Image::BitmapData::readOnly),
            db(b, juce::Image::BitmapData::readOnly);
        // The addresses of the pixels are compared, not their values, so two copies decoded
        // separately would fail even if they looked alike.
        EXPECT_EQ(da.data, db.data) << 12299 + i;
    }

    // The picture of a device of another kind: decoded once, shared afterwards.
    const juce::Image generic = MyLookAndFeel::GetGenericDevicePicture();
    ASSERT_TRUE(generic.isValid());
    EXPECT_EQ(generic.getWidth(), 150);
    EXPECT_EQ(generic.getHeight(), 150);
    const juce::Image again = MyLookAndFeel::GetGenericDevicePicture();
    EXPECT_EQ(juce::Image::BitmapData(generic, juce::Image::BitmapData::readOnly).data,
              juce::Image::BitmapData(again, juce::Image::BitmapData::readOnly).data);

    // The toolkit's own pictures stay.
    EXPECT_NE(images.m_SVGCache.Find(ImageResources::IMG_Help), nullptr);
    EXPECT_NE(images.GetDrawable(IMG_TakeOver), nullptr);
}

TEST_F(ToolLookTest, FactorySwitchesShowTheTranslatedOnAndOffTexts)
{
    CF_OnOffButton onOff("Mute", 5);
    EXPECT_EQ(onOff.GetOnText(), "ON");
    EXPECT_EQ(onOff.GetOffText(), "OFF");

    CF_TextButton text("Clear");
    EXPECT_EQ(text.GetCaption(), "Clear");

    // The grid cell's switch carries the same texts and reports a click to the page's callback.
    struct Callback : EditionCallback
    {
        void OnChange(EditionCallbackSource* source) override { sources.push_back(source); }
        std::vector<EditionCallbackSource*> sources;
    } callback;
    CF_OnOffButtonGridCell cell(&callback, "Mute", 5);
    EXPECT_EQ(cell.GetButton().GetOnText(), "ON");
    EXPECT_EQ(cell.GetButton().GetOffText(), "OFF");
    // Called directly in place of a mouse click. The argument is null, so the handler cannot rely
    // on it.
    cell.buttonClicked(nullptr);
    // Gives a report sent through the message loop time to arrive before the count is checked.
    m_Loop.RunFor(100);
    ASSERT_EQ(callback.sources.size(), 1u);
    EXPECT_EQ(callback.sources[0], &cell);
}
