/*
 * Checks how KLabel chooses its font, sizes itself and draws. A label uses the layout manager's
 * m_FontBold until setFont gives it a font of its own, and its text is laid out into glyphs that
 * stay as they are until the arrangement is built again. The tests measure either that glyph
 * arrangement or the pixels of a rendered image.
 */
#include "tests/widgets/ToolkitFixture.h"
#include "widgets/look/KLabel.h"

#include <cmath>

using widgetstest::ToolkitTest;

TEST_F(ToolkitTest, LabelDefaults)
{
    KLabel label;
    EXPECT_EQ(label.colourID, CPID_WidgetContent_Fg);
    EXPECT_TRUE(label.useDefaultFont);
    EXPECT_FALSE(label.drawFrame);
    EXPECT_EQ(label.justification, juce::Justification(juce::Justification::centredLeft));
    EXPECT_EQ(label.font, Layout().m_FontBold);
    bool self = true, children = true;
    label.getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    EXPECT_FALSE(children);
}

TEST_F(ToolkitTest, LabelSizesItselfToItsText)
{
    KLabel empty;
    empty.setTopLeftPosition(4, 5);
    empty.AdjustWidth(25);
    // With no text the width is just the 2 pixels added to the text width, and the position set
    // earlier survives.
    EXPECT_EQ(empty.getBounds(), juce::Rectangle<int>(4, 5, 2, 25));
    EXPECT_TRUE(widgetstest::BoundsOfColour(widgetstest::Render(empty), juce::Colour(0xFF8A9699), 60).isEmpty());

    KLabel label("Device name");
    label.AdjustWidth(30);
    EXPECT_EQ(label.getWidth(), (int) std::ceil(Layout().m_FontBold.getStringWidthFloat("Device name")) + 2);

    KLabel wrapped("one two three four five six seven eight");
    wrapped.AdjustHeight(80);
    EXPECT_EQ(wrapped.getWidth(), 80);
    // The text cannot fit 80 pixels on one line, so it has to wrap; more than 51 pixels means over
    // three lines of 17.
    EXPECT_GT(wrapped.getHeight(), 3 * 17);
}

TEST_F(ToolkitTest, LabelOwnFontShrinksToTheMaximumWidth)
{
    KLabel label("A caption that is rather long");
    label.setSize(400, 30);
    juce::Font big = Layout().m_FontRegular;
    big.setHeight(30.0f);
    label.setFont(big, 150);
    EXPECT_FALSE(label.useDefaultFont);
    EXPECT_LE((int) label.font.getStringWidthFloat(label.text), 150);
    EXPECT_LT(label.font.getHeight(), 30.0f);
    EXPECT_GT(label.font.getHeight(), 5.0f);

    // A maximum of 0 sets no limit, so the font keeps its 30 pixels.
    label.setFont(big, 0);
    EXPECT_FLOAT_EQ(label.font.getHeight(), 30.0f);
}

TEST_F(ToolkitTest, LabelFollowsTheLayoutManagersFontUntilItHasItsOwn)
{
    KLabel label("Follow");
    label.setSize(300, 40);
    const float before = label.glyphs.getBoundingBox(0, -1, false).getHeight();
    Layout().m_FontBold.setHeight(30.0f);
    // Changing the height of a juce::Font notifies nobody, so the glyphs have to be arranged again
    // before they are measured.
    label._SetArrangement(300);
    // From 17.5 to 30 is a factor of about 1.7, which leaves room above 1.4 for rounding.
    EXPECT_GT(label.glyphs.getBoundingBox(0, -1, false).getHeight(), before * 1.4f);
    Layout()._UpdateFonts();
}

TEST_F(ToolkitTest, LabelDrawsCentredInItsColourWithAnOptionalFrame)
{
    KLabel label("Centred");
    label.setSize(200, 60);
    label.colourID = CPID_White;
    juce::Image image = widgetstest::Render(label);
    const juce::Rectangle<int> ink = widgetstest::BoundsOfColour(image, juce::Colours::white, 60);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_NEAR(ink.getCentreY(), 30, 2);
    EXPECT_LE(ink.getX(), 3);
    EXPECT_EQ(widgetstest::PixelAt(image, 1, 1) >> 24, 0u);

    label.drawFrame = true;
    image = widgetstest::Render(label);
    EXPECT_EQ(widgetstest::PixelAt(image, 1, 30), 0xFFFFFFFFu);
    // 198 is the last column but one of 200, the mirror image of column 1.
    EXPECT_EQ(widgetstest::PixelAt(image, 198, 30), 0xFFFFFFFFu);
}
