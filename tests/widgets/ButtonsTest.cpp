/*
 * Checks the on/off, tick, text and picture buttons without a real mouse: the tests call a
 * button's mouse, key or click handlers directly, then read back bounds, rendered pixels and what
 * a recording listener received. Input goes to the inner toggle or inner button while listeners
 * are registered on the outer one, so a click has to travel outwards before it is counted. A click
 * is reported and leaves the toggle state alone, which is set from outside. Expected caption
 * widths are measured with the default layout manager's fonts.
 */
#include "tests/widgets/ToolkitFixture.h"
#include "widgets/help/HelpProvider.h"
#include "widgets/buttons/KOnOffButton.h"
#include "widgets/buttons/KTextButton.h"
#include "widgets/buttons/KTickButton.h"
#include "widgets/buttons/SVGButton.h"

#include <cmath>
#include <memory>

using widgetstest::ToolkitTest;

namespace
{
struct RecordingListener : KButtonBase::Listener
{
    void buttonClicked(KButtonBase* b) override { clicks.add(b); }
    void buttonShiftClicked(KButtonBase* b) override { shiftClicks.add(b); }
    void buttonFocused(KButtonBase* b) override { focuses.add(b); }
    juce::Array<KButtonBase*> clicks, shiftClicks, focuses;
};

/** Removes itself from the button during its first click. */
struct SelfRemovingListener : KButtonBase::Listener
{
    explicit SelfRemovingListener(KButtonBase& b) : button(b) {}
    void buttonClicked(KButtonBase*) override
    {
        ++calls;
        // Runs while the button is still going through its listeners, which is the situation under
        // test; calls would pass 1 if the removal had no effect.
        button.removeListener(this);
    }
    KButtonBase& button;
    int calls = 0;
};

/** A visible help layer for as long as it lives. */
struct ShowingHelp
{
    ShowingHelp() { layer.setVisible(true); }
    HelpProvider layer;
};

juce::Font SemiBold()
{
    return KLayoutManager::GetDefault()->m_FontSemiBold;
}

// Rounds the text width up before adding 2 pixels: a text 40.3 pixels wide gives 41 + 2 = 43, not
// 42.
int CaptionWidth(const juce::String& text)
{
    return (int) std::ceil(KLayoutManager::GetDefault()->m_FontBold.getStringWidthFloat(text)) + 2;
}

// Width of the text after breaking it at wrap, so a wrapped text gives its widest line and not its
// full length. The text button's sizing counts white space, hence withSpaces; the SVG button's
// does not.
float BoxWidth(const juce::Font& font, const juce::String& text, float wrap, bool withSpaces = false)
{
    juce::GlyphArrangement glyphs;
    glyphs.addJustifiedText(font, text, 0.0f, 0.0f, wrap, juce::Justification::centred);
    return glyphs.getBoundingBox(0, -1, withSpaces).getWidth();
}
} // namespace

TEST_F(ToolkitTest, LabelledButtonSizesAndLaysOutCaptionAndToggle)
{
    KOnOffButton onOff("Enabled", "ON", "OFF", CPID_WidgetOptionContent_Fg, CPID_Transparent, 0);
    onOff.setTopLeftPosition(5, 6);
    onOff.AdjustWidthForHeight(35, 0);
    // Caption + 2, the 7-pixel gap, and 1.7 x 35 = 59.5 truncated.
    EXPECT_EQ(onOff.getBounds(), juce::Rectangle<int>(5, 6, CaptionWidth("Enabled") + 7 + 59, 35));
    // An explicit gap of 12 takes the place of the default 7 and is not added to it.
    onOff.AdjustWidthForHeight(35, 12);
    EXPECT_EQ(onOff.getWidth(), CaptionWidth("Enabled") + 12 + 59);

    onOff.setSize(300, 35);
    // The toggle is placed from the right: 300 - 59.5 = 240.5 is cut to 240, so one pixel stays
    // free at the right edge. The caption ends 7 pixels before the toggle, at 233.
    EXPECT_EQ(onOff.GetToggle()->getBounds(), juce::Rectangle<int>(240, 0, 59, 35));
    EXPECT_EQ(onOff.GetCaption().getBounds(), juce::Rectangle<int>(0, 0, 233, 35));

    KTickButton tick("Tick", CPID_WidgetOptionContent_Fg, 0);
    tick.setSize(300, 35);
    EXPECT_EQ(tick.GetToggle()->getBounds(), juce::Rectangle<int>(271, 3, 29, 29));
    EXPECT_EQ(tick.GetCaption().getBounds(), juce::Rectangle<int>(0, 0, 264, 35));
}

TEST_F(ToolkitTest, SwitchReportsClicksAndReturnButNeverChangesItself)
{
    KOnOffButton onOff("Enabled", "ON", "OFF", CPID_WidgetOptionContent_Fg, CPID_Transparent, 0);
    onOff.setSize(300, 35);
    RecordingListener listener;
    onOff.addListener(&listener);
    KButtonBase& toggle = *onOff.GetToggle();

    toggle.mouseDown(widgetstest::MouseAt(toggle, { 10, 10 }));
    ASSERT_EQ(listener.clicks.size(), 1);
    EXPECT_EQ(listener.clicks[0], &onOff);
    EXPECT_FALSE(onOff.getToggleState());

    // The return value tells JUCE whether the key was used. Return counts as a click and brings
    // the total to 2; space is passed on and adds none.
    EXPECT_TRUE(toggle.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    EXPECT_FALSE(toggle.keyPressed(juce::KeyPress(juce::KeyPress::spaceKey)));
    EXPECT_EQ(listener.clicks.size(), 2);

    // Setting the state from code reaches the inner toggle and sends no click, so a listener that
    // calls setToggleState in its handler does not trigger itself again.
    onOff.setToggleState(true);
    EXPECT_TRUE(onOff.getToggleState());
    EXPECT_TRUE(toggle.getToggleState());
    EXPECT_EQ(listener.clicks.size(), 2);

    // A disabled button, or one inside a disabled parent, reports nothing.
    juce::Component parent;
    parent.addAndMakeVisible(onOff);
    // Just the parent is disabled. JUCE's isEnabled also looks at the parents, so the button
    // counts as disabled although its own flag is still set.
    parent.setEnabled(false);
    toggle.mouseDown(widgetstest::MouseAt(toggle, { 10, 10 }));
    EXPECT_FALSE(toggle.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    EXPECT_EQ(listener.clicks.size(), 2);
    // Locals are destroyed in reverse order, so the listener dies before the button; taking it off
    // first leaves no dangling pointer in the button's list.
    onOff.removeListener(&listener);
}

// The leaving listener has to sit between the other two: a list walked by a plain index would skip
// the entry after a removed one, here last.
TEST_F(ToolkitTest, ListenerThatLeavesDuringAClickDoesNotStopTheOthers)
{
    KOnOffButton onOff("Enabled", "ON", "OFF", CPID_WidgetOptionContent_Fg, CPID_Transparent, 0);
    RecordingListener first, last;
    SelfRemovingListener leaving(onOff);
    onOff.addListener(&first);
    onOff.addListener(&leaving);
    onOff.addListener(&last);
    onOff.addListener(&last); // added once only

    onOff.GetToggle()->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    onOff.GetToggle()->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    EXPECT_EQ(first.clicks.size(), 2);
    // Two clicks, two calls: last would show 4 if its second addListener had made a second entry,
    // and 1 if the removal had cost it the first round.
    EXPECT_EQ(last.clicks.size(), 2);
    EXPECT_EQ(leaving.calls, 1);
    onOff.removeListener(&first);
    onOff.removeListener(&last);
}

TEST_F(ToolkitTest, LabelledButtonBackgroundFollowsState)
{
    KOnOffButton onOff("Enabled", "ON", "OFF", CPID_WidgetOptionContent_Fg, CPID_WidgetContent_Bkg, 0);
    onOff.setSize(300, 35);
    EXPECT_TRUE(onOff.isOpaque());
    // (150, 1) lies above the caption text and left of the toggle at 240, so it shows the bare
    // background.
    EXPECT_EQ(widgetstest::PixelAt(widgetstest::Render(onOff), 150, 1), 0xFF293033u);
    onOff.setEnabled(false);
    EXPECT_EQ(widgetstest::PixelAt(widgetstest::Render(onOff), 150, 1),
              juce::Colour(0xFF293033).darker(0.4f).getARGB());

    // A background id of -1 means no background. The button must then not claim to be opaque, or
    // JUCE would skip painting what lies behind it.
    KOnOffButton bare("Bare", "ON", "OFF", CPID_WidgetOptionContent_Fg, -1, 0);
    bare.setSize(300, 35);
    EXPECT_FALSE(bare.isOpaque());
    EXPECT_EQ(widgetstest::PixelAt(widgetstest::Render(bare), 150, 1) >> 24, 0u);
}

TEST_F(ToolkitTest, SwitchGeometryInACell)
{
    KOnOffButton onOff("Enabled", "ON", "OFF", CPID_WidgetOptionContent_Fg, CPID_Transparent, 0);
    onOff.setSize(300, 35);
    KButtonBase& toggle = *onOff.GetToggle();
    EXPECT_EQ(toggle.getWidth(), 59);

    // Off: the knob (d = 0.45 x 59 = 26.55) sits at the left end in the off ball colour.
    juce::Image off = widgetstest::Render(toggle);
    const juce::Rectangle<int> knobOff = widgetstest::BoundsOfColour(off, juce::Colour(0xFF607580), 2);
    // The knob starts 2 pixels in, so its centre is at 2 + 13.3 = 15.3, and mirrored at 59 - 2 -
    // 13.3 = 43.7 when on. The tolerances cover soft edges and the whole-pixel rectangle.
    EXPECT_NEAR(knobOff.getCentreX(), 2 + 26.55 / 2, 1.5);
    EXPECT_NEAR(knobOff.getWidth(), 26.55, 2.0);

    onOff.setToggleState(true);
    juce::Image on = widgetstest::Render(toggle);
    const juce::Rectangle<int> knobOn = widgetstest::BoundsOfColour(on, juce::Colour(0xFF64C7CC), 2);
    EXPECT_NEAR(knobOn.getCentreX(), 59 - 2 - 26.55 / 2, 1.5);
    // The track keeps its colour while the knob darkens when disabled.
    onOff.setEnabled(false);
    juce::Image disabled = widgetstest::Render(toggle);
    EXPECT_TRUE(widgetstest::BoundsOfColour(disabled, juce::Colour(0xFF64C7CC), 2).isEmpty());
    EXPECT_FALSE(widgetstest::BoundsOfColour(disabled, juce::Colour(0xFF64C7CC).darker(0.4f), 2).isEmpty());
    EXPECT_FALSE(widgetstest::BoundsOfColour(disabled, juce::Colour(0xFF48B3B3), 2).isEmpty());
}

TEST_F(ToolkitTest, TickBoxSwapsPicturesWithoutTellingAnyone)
{
    KTickButton tick("Tick", CPID_WidgetOptionContent_Fg, 0);
    tick.setSize(200, 35);
    RecordingListener listener;
    tick.addListener(&listener);
    auto* box = dynamic_cast<SVGButton*>(tick.GetToggle());
    ASSERT_NE(box, nullptr);
    SVGButton::MyButton& inner = box->GetInnerButton();
    ASSERT_NE(inner.GetPicture(), nullptr);
    ASSERT_NE(inner.GetToggledPicture(), nullptr);
    EXPECT_TRUE(inner.GetPicture()->isVisible());
    EXPECT_FALSE(inner.GetToggledPicture()->isVisible());
    EXPECT_EQ(inner.GetPictureColour().getARGB(), 0xFF8A9699u);
    EXPECT_EQ(inner.GetToggledPictureColour().getARGB(), 0xFFE6E6E6u);

    tick.setToggleState(true);
    EXPECT_FALSE(inner.GetPicture()->isVisible());
    EXPECT_TRUE(inner.GetToggledPicture()->isVisible());
    EXPECT_TRUE(listener.clicks.isEmpty());

    // A click on the box is a click of the tick button; the state stays.
    inner.clicked(juce::ModifierKeys());
    ASSERT_EQ(listener.clicks.size(), 1);
    EXPECT_EQ(listener.clicks[0], &tick);
    EXPECT_TRUE(tick.getToggleState());
    tick.removeListener(&listener);
}

TEST_F(ToolkitTest, SvgButtonClicksShiftClicksAndTheHelpOverlay)
{
    SVGButton button(KLayoutManager::MT_None, ImageResources::IMG_Plus, CPID_WidgetContent_Fg, CPID_WidgetContent_Bkg,
                     -1, -1, 0);
    button.setSize(30, 30);
    RecordingListener listener;
    button.addListener(&listener);
    SVGButton::MyButton& inner = button.GetInnerButton();

    inner.clicked(juce::ModifierKeys());
    inner.clicked(juce::ModifierKeys(juce::ModifierKeys::shiftModifier));
    EXPECT_EQ(listener.clicks.size(), 1);
    EXPECT_EQ(listener.shiftClicks.size(), 1);
    {
        // While help is showing, a plain click is swallowed and a shift click still gets through,
        // so the counts go from 1 and 1 to 1 and 2.
        ShowingHelp help;
        inner.clicked(juce::ModifierKeys());
        inner.clicked(juce::ModifierKeys(juce::ModifierKeys::shiftModifier));
    }
    EXPECT_EQ(listener.clicks.size(), 1);
    EXPECT_EQ(listener.shiftClicks.size(), 2);
    // The end of the block destroys the layer, and the global pointer must be cleared with it;
    // otherwise help could hold back the clicks below and the disabled checks would prove nothing.
    EXPECT_EQ(HelpProvider::m_pInstance, nullptr);

    button.setEnabled(false);
    inner.clicked(juce::ModifierKeys());
    inner.clicked(juce::ModifierKeys(juce::ModifierKeys::shiftModifier));
    EXPECT_EQ(listener.clicks.size(), 1);
    EXPECT_EQ(listener.shiftClicks.size(), 2);
    // Disabled: the picture is drawn darker.
    EXPECT_EQ(inner.GetPictureColour().getARGB(), juce::Colour(0xFF8A9699).darker(0.4f).getARGB());
    button.removeListener(&listener);
}

TEST_F(ToolkitTest, SvgButtonMarginsAndCaptionPlacement)
{
    SVGButton third(KLayoutManager::MT_ThirdOfHeight, ImageResources::IMG_Plus, CPID_WidgetContent_Fg, -1, -1, -1, 0);
    third.setSize(40, 24);
    // The margin is a third of the height, 24 / 3 = 8, on all four sides: 40 - 16 = 24 wide and 24
    // - 16 = 8 high.
    EXPECT_EQ(third.GetInnerButton().GetPicture()->getBounds(), juce::Rectangle<int>(8, 8, 24, 8));

    // A caption button keeps the picture in the left square and centres the caption in the rest.
    SVGButton caption(KLayoutManager::MT_2, ImageResources::IMG_Plus, "Add", CPID_WidgetContent_Fg,
                      CPID_WidgetContent_Bkg, -1, -1, 0);
    caption.setSize(200, 30);
    EXPECT_EQ(caption.GetInnerButton().GetPicture()->getBounds(), juce::Rectangle<int>(2, 2, 26, 26));
    const float bw = BoxWidth(SemiBold(), "Add", 200.0f);
    // The glyph box is relative to the layout, so the drawing offset is added to get the caption's
    // left edge: 30 for the picture square plus half of what the caption leaves of the other 170
    // pixels.
    EXPECT_NEAR(caption.GetInnerButton().GetCaptionOffset().x
                    + caption.GetInnerButton().GetCaptionGlyphs().getBoundingBox(0, -1, false).getX(),
                30 + (170 - bw) / 2, 1.5);

    juce::Image wide = widgetstest::Render(caption);
    EXPECT_FALSE(widgetstest::BoundsOfColour(wide, juce::Colour(0xFF8A9699), 20).isEmpty());
    // Narrower than high: the picture shows, the caption does not.
    caption.setSize(30, 40);
    juce::Image narrow = widgetstest::Render(caption);
    const juce::Rectangle<int> ink = widgetstest::BoundsOfColour(narrow, juce::Colour(0xFF8A9699), 20);
    EXPECT_LE(ink.getRight(), 30);
    EXPECT_EQ(widgetstest::PixelAt(narrow, 15, 35), 0xFF293033u);

    // Without a picture the button still paints its background and caption.
    SVGButton text(KLayoutManager::MT_7, 0, "Text only", CPID_WidgetContent_Fg, CPID_WidgetContent_Bkg, -1, -1, 0);
    text.setSize(150, 30);
    // Picture id 0 creates no picture object, so callers of GetPicture have to expect null.
    EXPECT_EQ(text.GetInnerButton().GetPicture(), nullptr);
    juce::Image textImage = widgetstest::Render(text);
    EXPECT_EQ(widgetstest::PixelAt(textImage, 1, 1), 0xFF293033u);
    EXPECT_FALSE(widgetstest::BoundsOfColour(textImage, juce::Colour(0xFF8A9699), 20).isEmpty());
}

TEST_F(ToolkitTest, SvgButtonWidthForHeight)
{
    SVGButton button(KLayoutManager::MT_None, ImageResources::IMG_Plus, "Add", CPID_WidgetContent_Fg, -1, -1, -1, 0);
    button.setTopLeftPosition(3, 4);
    button.AdjustWidthForHeight(30, 0);
    // The wrap width of 70 is 100 less the 30-pixel picture square, and 100 is also the width that
    // a height of 0 gives below. The position stays as it was set.
    EXPECT_EQ(button.getBounds(), juce::Rectangle<int>(3, 4, (int) (BoxWidth(SemiBold(), "Add", 70.0f) + 30 + 7), 30));

    button.AdjustWidthForHeight(0, 0);
    EXPECT_EQ(button.getBounds(), juce::Rectangle<int>(3, 4, 100, 0));

    // A long caption wraps at first and gets wider until it is lower than the button.
    const juce::String words("Restore the factory defaults of every selected device");
    SVGButton wrapping(KLayoutManager::MT_7, 0, words, CPID_WidgetContent_Fg, -1, -1, -1, 0);
    wrapping.AdjustWidthForHeight(45, 0);
    EXPECT_GT(wrapping.getWidth(), 100);
    // Less than one full line plus two 7-pixel extras, so the caption is still wrapped: the
    // widening stopped before it reached a single line.
    EXPECT_LT(wrapping.getWidth(), (int) SemiBold().getStringWidthFloat(words) + 7 + 7);

    // A height lower than one line of the caption still ends, with the caption on one line.
    SVGButton low(KLayoutManager::MT_None, 0, words, CPID_WidgetContent_Fg, -1, -1, -1, 0);
    low.AdjustWidthForHeight(8, 0);
    EXPECT_EQ(low.getHeight(), 8);
    // No width makes a line fit into 8 pixels, so the growth has to stop at the one-line width,
    // here plus 7, instead of running on.
    EXPECT_NEAR(low.getWidth(), SemiBold().getStringWidthFloat(words) + 7, 3.0);
}

TEST_F(ToolkitTest, TextButtonSizingWrapsLongCaptions)
{
    KTextButton button("Apply", CPID_WidgetContent_Fg, CPID_WidgetContent_Bkg, CPID_White, CPID_Header_DownButtonBkg, 0,
                       false);
    button.AdjustWidthForHeight(25, 0);
    // A copy: setHeight below changes this font and leaves the shared layout manager's font as it
    // is.
    juce::Font font = KLayoutManager::GetDefault()->m_FontBold;
    font.setHeight(20.0f);
    EXPECT_FLOAT_EQ(button.GetInnerButton().GetCaptionFont().getHeight(), 20.0f);
    EXPECT_EQ(button.getWidth(), (int) (14 + BoxWidth(font, "Apply", 300.0f, true)));
    EXPECT_EQ(button.getHeight(), 25);

    const juce::String longCaption("Send the new configuration to every device of the system now");
    KTextButton wide(longCaption, CPID_WidgetContent_Fg, CPID_WidgetContent_Bkg, CPID_White, CPID_Header_DownButtonBkg,
                     0, false);
    wide.AdjustWidthForHeight(25, 0);
    // The text breaks at 300, so with the 14 added pixels 314 is the most. Being narrower than the
    // one-line text shows that it did wrap.
    EXPECT_LE(wide.getWidth(), 300 + 14);
    EXPECT_LT(wide.getWidth(), (int) font.getStringWidthFloat(longCaption));
}

TEST_F(ToolkitTest, TextButtonColoursIconAndClicks)
{
    KTextButton button("Go", CPID_WidgetContent_Fg, CPID_WidgetContent_Bkg, CPID_White, CPID_Header_DownButtonBkg, 0,
                       false);
    button.setSize(80, 30);
    RecordingListener listener;
    button.addListener(&listener);

    juce::Image off = widgetstest::Render(button);
    EXPECT_EQ(widgetstest::PixelAt(off, 1, 1), 0xFF293033u);
    EXPECT_FALSE(widgetstest::BoundsOfColour(off, juce::Colour(0xFF8A9699), 10).isEmpty());
    button.setToggleState(true);
    juce::Image on = widgetstest::Render(button);
    EXPECT_EQ(widgetstest::PixelAt(on, 1, 1), 0xFF48B3B3u);
    EXPECT_FALSE(widgetstest::BoundsOfColour(on, juce::Colours::white, 10).isEmpty());

    // An icon replaces the caption; an empty path brings it back.
    juce::Path triangle;
    triangle.addTriangle(0.0f, 0.0f, 10.0f, 0.0f, 5.0f, 8.0f);
    // Back to off first, so the icon is drawn in the 0xFF8A9699 searched for below and not in
    // white.
    button.setToggleState(false);
    button.setPath(triangle, 10, KTextButton::SM_None);
    juce::Image icon = widgetstest::Render(button);
    const juce::Rectangle<int> ink = widgetstest::BoundsOfColour(icon, juce::Colour(0xFF8A9699), 10);
    EXPECT_NEAR(ink.getCentreX(), 40, 2);
    // The icon is 10 pixels wide and one more is allowed for its soft edge. The caption is wider
    // than 11, which the check after the empty path relies on.
    EXPECT_LE(ink.getWidth(), 11);
    button.setPath(juce::Path(), 0, KTextButton::SM_Fit);
    EXPECT_GT(widgetstest::BoundsOfColour(widgetstest::Render(button), juce::Colour(0xFF8A9699), 10).getWidth(), 11);

    button.GetInnerButton().clicked();
    EXPECT_EQ(listener.clicks.size(), 1);
    EXPECT_FALSE(button.getToggleState());
    {
        ShowingHelp help;
        button.GetInnerButton().clicked();
    }
    button.setEnabled(false);
    button.GetInnerButton().clicked();
    EXPECT_EQ(listener.clicks.size(), 1);
    EXPECT_EQ(widgetstest::PixelAt(widgetstest::Render(button), 1, 1), juce::Colour(0xFF293033).darker(0.4f).getARGB());
    button.removeListener(&listener);
}
