#include "tests/tool/ToolLookFixture.h"
#include "tool/pages/look/CF_OnOffButton.h"
#include "tool/pages/look/CF_TextButton.h"
#include "tool/pages/look/ToolImageIds.h"

#include <cmath>

using tooltest::ToolLookTest;

TEST_F(ToolLookTest, HeaderValuesAreZeroUntilTheFirstLayout)
{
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
    EXPECT_EQ(l.m_PageStart, 129);
    EXPECT_EQ(l.m_LogoX, 800 - textWidth - 7);
    EXPECT_EQ(l.m_SaveButtonX, 62);
}

TEST_F(ToolLookTest, EveryToolPictureIsRegisteredAtItsSize)
{
    struct Case
    {
        int first, last, width, height;
    };
    const Case pngs[] = {
        { 12289, 12291, 240, 96 }, { 12292, 12304, 512, 96 }, { 12305, 12312, 240, 96 }, { 12313, 12324, 470, 54 },
        { 12325, 12325, 182, 92 }, { 12326, 12329, 240, 96 }, { 12330, 12331, 96, 66 },  { 12332, 12332, 48, 40 },
    };
    auto& images = m_LookAndFeel->GetImageResources();
    for (const Case& c : pngs)
    {
        for (int id = c.first; id <= c.last; ++id)
        {
            const juce::Image image = images.GetPng(id);
            ASSERT_TRUE(image.isValid()) << id;
            EXPECT_EQ(image.getWidth(), c.width) << id;
            EXPECT_EQ(image.getHeight(), c.height) << id;
        }
    }
    // Three pictures are the same as three others.
    for (int i = 0; i < 3; ++i)
    {
        const juce::Image a = images.GetPng(12292 + i), b = images.GetPng(12299 + i);
        const juce::Image::BitmapData da(a, juce::Image::BitmapData::readOnly),
            db(b, juce::Image::BitmapData::readOnly);
        EXPECT_EQ(da.data, db.data) << 12299 + i;
    }

    struct Svg
    {
        int id, width, height;
    };
    const Svg svgs[] = { { IMG_DevicesPage, 21, 16 },
                         { IMG_ConfigurationPage, 17, 16 },
                         { IMG_RolesPage, 21, 15 },
                         { IMG_OnlineSystems, 19, 18 },
                         { IMG_Save, 16, 16 },
                         { IMG_TrashFilled, 24, 24 },
                         { IMG_PartylineFilled, 25, 25 },
                         { IMG_WirelessClientOutline, 25, 25 },
                         { IMG_BeltpackBanner, 83, 27 },
                         { IMG_SpeakerStationBanner, 235, 27 },
                         { IMG_ApplicationLogo, 80, 30 },
                         { IMG_InterconnectBanner, 256, 32 },
                         { IMG_TakeOver, 25, 25 },
                         { IMG_GlobalSettings, 25, 25 } };
    for (int id = IMG_FirstToolSvg; id <= IMG_LastToolSvg; ++id)
    {
        const auto* item = images.m_SVGCache.Find(id);
        ASSERT_NE(item, nullptr) << id;
        EXPECT_NE(item->drawable, nullptr) << id;
    }
    for (const Svg& s : svgs)
    {
        const auto* item = images.m_SVGCache.Find(s.id);
        ASSERT_NE(item, nullptr);
        auto xml = juce::parseXML(item->source);
        ASSERT_NE(xml, nullptr) << s.id;
        EXPECT_EQ(xml->getIntAttribute("width"), s.width) << s.id;
        EXPECT_EQ(xml->getIntAttribute("height"), s.height) << s.id;
    }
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
    cell.buttonClicked(nullptr);
    m_Loop.RunFor(100);
    ASSERT_EQ(callback.sources.size(), 1u);
    EXPECT_EQ(callback.sources[0], &cell);
}
