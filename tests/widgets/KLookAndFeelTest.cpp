/*
 * Checks the look-and-feel in two ways: by asking it for fonts, sizes and options, and by
 * rendering components or single popup items and reading the pixels back. Popup items are painted
 * straight through drawPopupMenuItem onto a transparent image, so whatever is not transparent
 * afterwards was drawn by the item. Several expected positions follow from the same insets that
 * the size functions use, so drawing and measuring have to change together. The slide switch width
 * is state shared between components, which makes the order of drawing matter there.
 */
#include "tests/widgets/ToolkitFixture.h"
#include "tests/support/TempFolder.h"

using widgetstest::ToolkitTest;

namespace
{
// Paints one popup item onto a transparent image of its own size. The image is at least 1 pixel
// high because an image cannot have a height of 0, while the item still receives the height that
// was asked for.
juce::Image PaintPopupItem(KLookAndFeel& lf, const juce::String& text, int w, int h, bool separator = false,
                           bool active = true, bool highlighted = false, bool ticked = false)
{
    juce::Image image(juce::Image::ARGB, w, juce::jmax(1, h), true);
    juce::Graphics g(image);
    lf.drawPopupMenuItem(g, { 0, 0, w, h }, separator, active, highlighted, ticked, false, text, {}, nullptr, nullptr);
    return image;
}

/** Bounds of every pixel that is not transparent. */
juce::Rectangle<int> InkBounds(const juce::Image& image)
{
    // An alpha above 100 is needed to count, so the faint pixels at the edge of smoothed glyphs do
    // not widen the bounds.
    juce::RectangleList<int> ink;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt(x, y).getAlpha() > 100)
                ink.addWithoutMerging({ x, y, 1, 1 });
    // With no pixel collected the bounds are empty, which is how the tests recognise that nothing
    // was drawn.
    return ink.getBounds();
}
} // namespace

TEST_F(ToolkitTest, FontRequestsMapOntoTheEmbeddedFaces)
{
    KLookAndFeel& lf = LookAndFeel();
    struct Case
    {
        const char* name;
        const char* style;
        KLookAndFeel::TypefaceSlot slot;
    };
    // For the Light family "Bold" leads to the semi-bold face, but only in this exact spelling:
    // "bold" stays light. For other families the case does not matter, bold wins over italic in
    // "Bold Italic", and "Bolder" does not count as bold. The last row shows that the SemiBold
    // family name alone does not select the semi-bold face.
    const Case cases[] = {
        { "Noto Sans SC Light", "Bold", KLookAndFeel::TF_SemiBold },
        { "Noto Sans SC Light", "bold", KLookAndFeel::TF_Light },
        { "Noto Sans SC Light", "Regular", KLookAndFeel::TF_Light },
        { "Arial", "Bold Italic", KLookAndFeel::TF_Bold },
        { "Arial", "bold", KLookAndFeel::TF_Bold },
        { "Arial", "Italic", KLookAndFeel::TF_Italic },
        { "Arial", "Oblique", KLookAndFeel::TF_Italic },
        { "Arial", "Bolder", KLookAndFeel::TF_Regular },
        { "<Sans-Serif>", "Regular", KLookAndFeel::TF_Regular },
        { "Noto Sans SC SemiBold", "Regular", KLookAndFeel::TF_Regular },
    };
    for (const Case& c : cases)
    {
        const juce::Font font(c.name, c.style, 15.0f);
        EXPECT_EQ(lf.getTypefaceForFont(font), lf.GetTypeface(c.slot)) << c.name << " / " << c.style;
    }

    const juce::Font mono(juce::Font::getDefaultMonospacedFontName(), 15.0f, juce::Font::plain);
    const juce::Typeface::Ptr monoFace = lf.getTypefaceForFont(mono);
    // The default monospaced font must stay outside the mapping; if it fell through to one of the
    // embedded faces, columns of text would no longer line up.
    for (int slot = 0; slot < KLookAndFeel::TF_Count; ++slot)
        EXPECT_NE(monoFace, lf.GetTypeface((KLookAndFeel::TypefaceSlot) slot));

    // Fonts made anywhere in the program resolve to the embedded faces.
    EXPECT_EQ(juce::Font(14.0f, juce::Font::bold).getTypefacePtr(), lf.GetTypeface(KLookAndFeel::TF_Bold));
    EXPECT_EQ(juce::Font(14.0f).getTypefacePtr(), lf.GetTypeface(KLookAndFeel::TF_Regular));
}

TEST_F(ToolkitTest, FixedMetrics)
{
    KLookAndFeel& lf = LookAndFeel();
    juce::Slider slider;
    EXPECT_EQ(lf.getDefaultScrollbarWidth(), 10);
    EXPECT_EQ(lf.getSliderThumbRadius(slider), 17);
    EXPECT_EQ(lf.getAlertWindowButtonHeight(), 35);
    EXPECT_EQ(lf.getPopupMenuBorderSize(), 2);
    EXPECT_EQ(lf.getPopupMenuBorderSizeWithOptions(juce::PopupMenu::Options().withStandardItemHeight(32)), 2);
    // The border is 2 for a standard item height of 32 but 8 for 25, and also 8 when no height is
    // set.
    EXPECT_EQ(lf.getPopupMenuBorderSizeWithOptions(juce::PopupMenu::Options().withStandardItemHeight(25)), 8);
    EXPECT_EQ(lf.getPopupMenuBorderSizeWithOptions(juce::PopupMenu::Options()), 8);
    EXPECT_EQ(lf.getAlertWindowTitleFont(), Layout().m_FontBold);
    EXPECT_EQ(lf.getAlertWindowMessageFont(), Layout().m_FontRegular);
    EXPECT_EQ(lf.getPopupMenuFont(), Layout().m_FontBold);

    juce::TextButton button("x");
    // The font takes 0.6 of the button height: 30 * 0.6 = 18.
    EXPECT_FLOAT_EQ(lf.getTextButtonFont(button, 30).getHeight(), 18.0f);
    EXPECT_TRUE(lf.getTextButtonFont(button, 30).isBold());
    // A height of 0 ends at 0.1, the smallest height juce::Font accepts.
    EXPECT_FLOAT_EQ(lf.getTextButtonFont(button, 0).getHeight(), 0.1f);
}

TEST_F(ToolkitTest, TextButtonOutlineShowsOnlyWhileOff)
{
    juce::TextButton button("");
    button.setSize(60, 30);
    button.setColour(juce::TextButton::buttonOnColourId, juce::Colour(0xFFFF0000));

    button.setToggleState(false, juce::dontSendNotification);
    juce::Image off = widgetstest::Render(button);
    // The 2-pixel outline is the look-and-feel's on colour, the fill the off colour.
    EXPECT_EQ(widgetstest::PixelAt(off, 0, 15), 0xFF8A9699u);
    // The middle of the button can be sampled for the fill because the button has no text.
    EXPECT_EQ(widgetstest::PixelAt(off, 30, 15), 0xFF2D3438u);

    button.setToggleState(true, juce::dontSendNotification);
    juce::Image on = widgetstest::Render(button);
    // Column 1 lies within the 2-pixel outline of the off state, so finding the fill colour there
    // shows that the outline is gone.
    EXPECT_EQ(widgetstest::PixelAt(on, 1, 15), 0xFFFF0000u);
    EXPECT_EQ(widgetstest::PixelAt(on, 30, 15), 0xFFFF0000u);

    // A disabled button draws its colour darker.
    button.setEnabled(false);
    juce::Image disabled = widgetstest::Render(button);
    // darker(0.4f) divides each channel by 1.4, so the red of 255 becomes 182.
    EXPECT_EQ(widgetstest::PixelAt(disabled, 30, 15), juce::Colour(0xFFFF0000).darker(0.4f).getARGB());
}

TEST_F(ToolkitTest, SlideSwitchesShareTheWidthOfTheFirstOneDrawn)
{
    juce::ToggleButton narrow, wide;
    narrow.setSize(60, 24);
    wide.setSize(120, 24);
    wide.setToggleState(true, juce::dontSendNotification);

    // The narrow switch has to be drawn first, as the first one drawn settles the shared width.
    // Drawing the wide one first would make it 120.
    widgetstest::Render(narrow);
    const int W = KLookAndFeel::GetSlideSwitchWidth();
    EXPECT_EQ(W, 60);

    // The knob of the wide switch sits at the end of a W-wide track: d = 20, x = W - 2 - d.
    juce::Image image = widgetstest::Render(wide);
    const juce::Rectangle<int> knob = widgetstest::BoundsOfColour(image, juce::Colour(0xFF8A9699), 2);
    ASSERT_FALSE(knob.isEmpty());
    // The knob ends 2 pixels before the end of the track and has a radius of 10, so its centre is
    // at 60 - 2 - 10 = 48, even though the component is 120 wide.
    EXPECT_NEAR(knob.getCentreX(), W - 2 - 10, 2);
    // From x = 62 to the right edge nothing of the track may appear.
    EXPECT_FALSE(widgetstest::AreaHasColour(image, { W + 2, 0, 120 - W - 2, 24 }, juce::Colour(0xff64c7cc)));

    wide.setEnabled(false);
    image = widgetstest::Render(wide);
    // The enabled and disabled knobs differ by just 6 in red (0x8A and 0x84), so the tolerance has
    // to stay small to tell them apart.
    EXPECT_FALSE(widgetstest::BoundsOfColour(image, juce::Colour(0xFF849599), 2).isEmpty());
}

TEST_F(ToolkitTest, PopupItemMarkers)
{
    KLookAndFeel& lf = LookAndFeel();
    const int h = 32;

    // "@@": orange, without the marks, indented by the item height + 14.
    juce::Image orange = PaintPopupItem(lf, "@@Warning", 300, h);
    const juce::Rectangle<int> orangeInk = widgetstest::BoundsOfColour(orange, juce::Colour(0xffffa500), 60);
    ASSERT_FALSE(orangeInk.isEmpty());
    EXPECT_GE(orangeInk.getX(), h + 14);
    // The text starts at 32 + 14 = 46; the 3 pixels allow for the empty space in front of the
    // first glyph.
    EXPECT_LE(orangeInk.getX(), h + 14 + 3);

    // Plain text starts at 7 in the menu colour.
    juce::Image plain = PaintPopupItem(lf, "Warning", 300, h);
    const juce::Rectangle<int> plainInk = InkBounds(plain);
    EXPECT_GE(plainInk.getX(), 7);
    EXPECT_LE(plainInk.getX(), 10);
    EXPECT_TRUE(widgetstest::BoundsOfColour(plain, juce::Colour(0xffffa500), 60).isEmpty());

    // "%": the mark is dropped and a separator line runs along the bottom.
    juce::Image underlined = PaintPopupItem(lf, "%Section", 300, h);
    EXPECT_EQ(widgetstest::PixelAt(underlined, 7, h - 1), 0xFF333C40u);
    EXPECT_EQ(widgetstest::PixelAt(underlined, 292, h - 1), 0xFF333C40u);
    // The line keeps 7 pixels free on both sides: 300 - 7 = 293 is the first column without it,
    // 292 the last one with it.
    EXPECT_EQ(widgetstest::PixelAt(underlined, 293, h - 1) >> 24, 0u);
    EXPECT_EQ(widgetstest::PixelAt(plain, 7, h - 1) >> 24, 0u);

    // "|" starts a second line.
    const int oneLine = InkBounds(PaintPopupItem(lf, "Abc", 300, 60)).getHeight();
    // At 60 pixels high the row has room for both lines, so the growth in ink height comes from
    // the second line and is not cut off.
    const int twoLines = InkBounds(PaintPopupItem(lf, "Abc|Abc", 300, 60)).getHeight();
    EXPECT_GT(twoLines, oneLine + 10);

    // Ticked items differ by colour only.
    juce::Image ticked = PaintPopupItem(lf, "Item", 300, h, false, true, false, true);
    EXPECT_FALSE(widgetstest::BoundsOfColour(ticked, juce::Colour(0xFFE6E6E6), 20).isEmpty());
}

TEST_F(ToolkitTest, PopupSeparators)
{
    KLookAndFeel& lf = LookAndFeel();
    juce::Image image = PaintPopupItem(lf, {}, 200, 19, true);
    // s = min(19, round(9)) = 9: one line from 17 to 200 - 17.
    EXPECT_EQ(widgetstest::PixelAt(image, 17, 9), 0xff333c40u);
    EXPECT_EQ(widgetstest::PixelAt(image, 182, 9), 0xff333c40u);
    // The right end is exclusive: 200 - 17 = 183 is already empty and 182 is the last pixel of the
    // line.
    EXPECT_EQ(widgetstest::PixelAt(image, 183, 9) >> 24, 0u);
    EXPECT_EQ(widgetstest::PixelAt(image, 50, 8) >> 24, 0u);
    // The helper still makes an image 1 pixel high here, so a line drawn in spite of the zero
    // height would be seen.
    EXPECT_TRUE(InkBounds(PaintPopupItem(lf, {}, 200, 0, true)).isEmpty());
}

TEST_F(ToolkitTest, TheTextFacesDrawCommonSimplifiedChinese)
{
    // A character the face lacks is drawn as the same empty box as any other: two different common
    // characters drawing alike, or like a Korean syllable (outside the set), would mean a missing glyph.
    auto draw = [](const juce::Font& font, const juce::String& text) {
        juce::Image image(juce::Image::ARGB, 40, 40, true);
        juce::Graphics g(image);
        g.setColour(juce::Colours::white);
        g.setFont(font.withHeight(24.0f));
        g.drawText(text, image.getBounds(), juce::Justification::centred, false);
        return image;
    };
    // Compares pixel by pixel over the size of the first image, so both have to be equally large;
    // draw makes them all 40 x 40.
    auto same = [](const juce::Image& a, const juce::Image& b) {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                    return false;
        return true;
    };
    const juce::String zhong = juce::CharPointer_UTF8("\xe4\xb8\xad"); // the middle
    const juce::String wen = juce::CharPointer_UTF8("\xe6\x96\x87");   // writing
    const juce::String she = juce::CharPointer_UTF8("\xe8\xae\xbe");   // device, simplified
    const juce::String hangul = juce::CharPointer_UTF8("\xed\x95\x9c");
    for (const juce::Font* font :
         { &Layout().m_FontRegular, &Layout().m_FontBold, &Layout().m_FontSemiBold, &Layout().m_FontLight })
    {
        // The box for a missing glyph belongs to the face, so it is drawn again for each font.
        const juce::Image missing = draw(*font, hangul);
        for (const juce::String& c : { zhong, wen, she })
        {
            const juce::Image shown = draw(*font, c);
            // A blank image would also differ from the box, so the comparison below proves a glyph
            // only together with this check.
            EXPECT_FALSE(InkBounds(shown).isEmpty());
            EXPECT_FALSE(same(shown, missing))
                << font->getTypefaceName() << " lacks U+" << juce::String::toHexString((int) c[0]);
        }
        // If both characters were missing they would draw the same box, even one unlike the box of
        // the Korean syllable.
        EXPECT_FALSE(same(draw(*font, zhong), draw(*font, wen)));
    }
}

TEST_F(ToolkitTest, IdealPopupItemSize)
{
    KLookAndFeel& lf = LookAndFeel();
    int w = 0, h = 0;
    lf.getIdealPopupMenuItemSize("x", true, 25, w, h);
    EXPECT_EQ(w, 60);
    // A separator does not use the standard height of 25; it gets 19 pixels, the height that
    // PopupSeparators draws at.
    EXPECT_EQ(h, 19);

    // Cleared so that a width left over from the call before cannot pass for a result.
    w = 0;
    lf.getIdealPopupMenuItemSize("A rather long menu entry", false, 25, w, h);
    // The requested 25 is raised to 32, while the 40 further down is kept as it is.
    EXPECT_EQ(h, 32);
    // The 14 pixels are twice the inset of 7 at which plain text starts.
    EXPECT_EQ(w, (int) std::ceil(Layout().m_FontBold.getStringWidthFloat("A rather long menu entry")) + 14);

    // A taller row draws the same font, so it needs the same width.
    const int at32 = w;
    w = 0;
    lf.getIdealPopupMenuItemSize("A rather long menu entry", false, 40, w, h);
    EXPECT_EQ(h, 40);
    EXPECT_EQ(w, at32);
}

TEST_F(ToolkitTest, EveryPopupItemTextFitsItsRow)
{
    // Each item is drawn in the size the look-and-feel asks for, on a canvas with room all round: any ink
    // outside the row is text the open menu would cut off.
    KLookAndFeel& lf = LookAndFeel();
    const char* const texts[] = {
        "Plain item", "@@Warning in orange", "@Indented item", "%Underlined section", "Two|lines", "@@Orange|and tall",
        "x",          "Ticked item   Ctrl+T"
    };
    // Heights of 0 and 25 lie below the 32 that a text row gets at least, 32 meets it and 40
    // exceeds it.
    for (const int standardHeight : { 0, 25, 32, 40 })
    {
        for (const char* text : texts)
        {
            int w = 0, h = 0;
            lf.getIdealPopupMenuItemSize(text, false, standardHeight, w, h);
            const int pad = 60;
            // The row sits 60 pixels inside the image on each side. An image as large as the row
            // would clip the overflow this test is looking for.
            juce::Image image(juce::Image::ARGB, w + 2 * pad, h + 2 * pad, true);
            {
                // The inner block ends the Graphics object, and with it the drawing, before the
                // pixels are read.
                juce::Graphics g(image);
                g.setOrigin(pad, pad);
                lf.drawPopupMenuItem(g, { 0, 0, w, h }, false, true, false, false, false, text, {}, nullptr, nullptr);
            }
            const juce::Rectangle<int> ink = InkBounds(image);
            ASSERT_FALSE(ink.isEmpty()) << text;
            EXPECT_TRUE(juce::Rectangle<int>(pad, pad, w, h).contains(ink))
                << "\"" << text << "\" at standard height " << standardHeight << ": row " << w << " x " << h << ", ink "
                << ink.translated(-pad, -pad).toString();
        }
    }
}

TEST_F(ToolkitTest, DisabledComboBoxIgnoresThePalette)
{
    juce::ComboBox box;
    box.setSize(120, 30);
    box.setEnabled(false);
    juce::Image image = widgetstest::Render(box);
    // Column 1 halfway down samples the border; (60, 5) below samples the body of the box.
    EXPECT_EQ(widgetstest::PixelAt(image, 1, 15), 0xff1f2426u);
    EXPECT_EQ(widgetstest::PixelAt(image, 60, 5), 0xff242b2eu);

    box.setEnabled(true);
    image = widgetstest::Render(box);
    // The same two pixels change with the enabled state, so neither colour above is simply what
    // the box always shows.
    EXPECT_EQ(widgetstest::PixelAt(image, 1, 15), 0xFF839498u);
    EXPECT_EQ(widgetstest::PixelAt(image, 60, 5), 0xFF323B40u);
}

TEST_F(ToolkitTest, ComboBoxPopupOptions)
{
    juce::ComboBox box;
    box.setSize(150, 28);
    box.addItem("one", 1);
    box.addItem("two", 2);
    box.setSelectedId(2, juce::dontSendNotification);
    juce::Label label;
    label.setSize(120, 28);
    const juce::PopupMenu::Options options = LookAndFeel().getOptionsForComboBoxPopupMenu(box, label);
    EXPECT_EQ(options.getTargetComponent(), &box);
    EXPECT_EQ(options.getItemThatMustBeVisible(), 2);
    EXPECT_EQ(options.getMinimumWidth(), 150);
    EXPECT_EQ(options.getMaximumNumColumns(), 1);
    EXPECT_EQ(options.getStandardItemHeight(), 28);
    // The selected item is scrolled into view through getItemThatMustBeVisible, but it is not
    // preselected: the ID stays 0, which stands for none.
    EXPECT_EQ(options.getInitiallySelectedItemId(), 0);
}

TEST_F(ToolkitTest, FileBrowserLayout)
{
    testsupport::TempFolder folder;
    juce::FileBrowserComponent browser(juce::FileBrowserComponent::openMode
                                           | juce::FileBrowserComponent::canSelectFiles,
                                       juce::File(folder.Path().string()), nullptr, nullptr);
    browser.setSize(600, 400);

    // b = 390, top = bottom = 29, middle = 332, inner width 560.
    juce::Component* pathBox = nullptr;
    juce::Component* nameBox = nullptr;
    juce::Component* list = nullptr;
    juce::Component* upButton = nullptr;
    // The parts are told apart by type. The loop looks at direct children alone, so components
    // nested inside the path box are not mistaken for one of them.
    for (auto* child : browser.getChildren())
    {
        if (dynamic_cast<juce::ComboBox*>(child) != nullptr)
            pathBox = child;
        else if (dynamic_cast<juce::TextEditor*>(child) != nullptr)
            nameBox = child;
        else if (dynamic_cast<juce::FileListComponent*>(child) != nullptr)
            list = child;
        else if (dynamic_cast<juce::Button*>(child) != nullptr)
            upButton = child;
    }
    // The pointers are used without further checks below, so a part that was not found ends the
    // test here.
    ASSERT_TRUE(pathBox && nameBox && list && upButton);
    EXPECT_EQ(pathBox->getBounds(), juce::Rectangle<int>(20, 5, 510, 29));
    // Across, the path box ends at 20 + 510 = 530, a gap of 6 leads to 536, and the button ends at
    // 580, which is 20 short of the width of 600.
    EXPECT_EQ(upButton->getBounds(), juce::Rectangle<int>(536, 5, 44, 29));
    EXPECT_EQ(nameBox->getBounds(), juce::Rectangle<int>(120, 366, 460, 29));
    // Downwards, the path row ends at 34, the list runs from 44 to 356 and the name box starts at
    // 366, so there are gaps of 10 above and below the list.
    EXPECT_EQ(list->getBounds(), juce::Rectangle<int>(20, 44, 560, 312));
    EXPECT_EQ(dynamic_cast<juce::FileListComponent*>(list)->getRowHeight(), 25);
    EXPECT_EQ(dynamic_cast<juce::TextEditor*>(nameBox)->getFont(), Layout().m_FontRegular);
}

TEST_F(ToolkitTest, FileChooserHeaderText)
{
    const juce::AttributedString text = LookAndFeel().createFileChooserHeaderText("Open", "Pick a file");
    EXPECT_EQ(text.getText(), "Open\n\nPick a file");
    // The attributes are read by index next, so there must be exactly one for the title and one
    // for the message.
    ASSERT_EQ(text.getNumAttributes(), 2);
    EXPECT_EQ(text.getAttribute(0).font, Layout().m_FontBold);
    EXPECT_EQ(text.getAttribute(1).font, Layout().m_FontRegular);
    EXPECT_EQ(text.getAttribute(0).colour.getARGB(), 0xFFB3B3B3u);
    EXPECT_EQ(text.getJustification(), juce::Justification(juce::Justification::centred));
}

TEST_F(ToolkitTest, ScrollbarDrawsOnlyTheThumbWithAShadow)
{
    juce::ScrollBar bar(true);
    bar.setSize(10, 200);
    bar.setRangeLimits(0.0, 100.0);
    // Half of the range is visible, so the thumb covers roughly the upper half of the 200 pixels:
    // y = 40 is inside it and y = 190 well below.
    bar.setCurrentRange(0.0, 50.0);
    juce::Image image = widgetstest::Render(bar);
    // Inside the thumb: the thumb colour over the transparent background; below it nothing but shadow.
    const juce::Colour thumb = image.getPixelAt(5, 40);
    EXPECT_GT(thumb.getAlpha(), 0x20);
    EXPECT_EQ(image.getPixelAt(5, 190).getAlpha(), 0);
    // The outermost column is fainter than the middle, so the thumb does not fill the bar's full
    // width at full strength.
    EXPECT_EQ(image.getPixelAt(0, 40).getAlpha() < thumb.getAlpha(), true);
}

TEST_F(ToolkitTest, AdjustColourDarkensDisabledComponents)
{
    juce::Component parent, child;
    parent.addAndMakeVisible(child);
    const juce::Colour colour(0xFF48B3B3);
    EXPECT_EQ(KLookAndFeel::AdjustColour(colour, child), colour);
    // A component counts as disabled when its parent is, so the child darkens without being
    // touched itself.
    parent.setEnabled(false);
    // Each channel is divided by 1.4 and the fraction dropped: 0x48 = 72 becomes 51 = 0x33, and
    // 0xB3 = 179 becomes 127 = 0x7F.
    EXPECT_EQ(KLookAndFeel::AdjustColour(colour, child).getARGB(), 0xFF337F7Fu);
}
