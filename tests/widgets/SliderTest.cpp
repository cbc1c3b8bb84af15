/*
 * These tests build slider cells directly and reach the inner JUCE slider through
 * cell.slider.valueSlider. Values arrive in two ways: SetValue plays the owner and updates slider
 * and label without a report, while synthetic mouse, wheel and key events play the user and must
 * reach the RecordingOwner. Get then reads the value back, rounded to what the label can show.
 * Scale, decimals and range have to be set before SetValue, and tests that use track positions
 * must size the cell first.
 */
#include "tests/widgets/EditorsTestSupport.h"
#include "widgets/look/ColourPalette.h"
#include "widgets/grid/KSliderGridCell.h"

using editorstest::RecordingOwner;
using SliderTest = widgetstest::ToolkitTest;

namespace
{
// Keeps y at half the component's height, so a test only chooses x. The left button is held by
// default because a drag needs a pressed button.
juce::MouseEvent At(juce::Component& c, float x, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    return widgetstest::MouseAt(c, { x, (float) c.getHeight() / 2.0f }, mods);
}

// The caller supplies the time because the slider compares event times to drop repeats; the
// current time would make that check unpredictable. No button is held unless mods says so.
juce::MouseEvent WheelEvent(juce::Component& c, juce::Time when, juce::ModifierKeys mods = {})
{
    const juce::Point<float> p { 10.0f, 5.0f };
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), p, mods,
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                            juce::MouseInputSource::defaultTiltY, &c, &c, when, p, when, 0, false);
}

// MouseWheelDetails is a plain struct without default values, so every field is set here; a
// skipped one would hold garbage.
juce::MouseWheelDetails Wheel(float deltaY, bool reversed = false)
{
    juce::MouseWheelDetails details;
    details.deltaX = 0.0f;
    details.deltaY = deltaY;
    details.isReversed = reversed;
    details.isSmooth = false;
    details.isInertial = false;
    return details;
}
} // namespace

TEST_F(SliderTest, GetRoundsToTheNearestDisplayStepHalvesUp)
{
    struct Case
    {
        double scale;
        int decimals;
        int value;
        int expected;
    };
    // The rounding step in units is the smallest shown step divided by scale. With scale 0.001 and
    // one decimal it is 0.1 / 0.001 = 100 units, so 1549 is 15.49 steps and gives 1500, while 1550
    // is 15.5 steps and gives 1600. With scale 10 a single unit already changes the shown number
    // by 10, so 7 stays 7.
    const Case cases[] = {
        { 1.0, 0, 5, 5 },           { 1.0, 0, -63, -63 },
        { 0.001, 1, 1549, 1500 }, // milliseconds shown as seconds with one decimal
        { 0.001, 1, 1550, 1600 },   { 0.001, 1, 1500, 1500 },
        { 0.001, 1, -1549, -1500 },                           // nearest, also below zero
        { 0.001, 1, -1551, -1600 }, { 0.01, 1, 104, 100 },    // shown step 0.1 = 10 units
        { 0.01, 1, 105, 110 },      { 0.001, 2, 1234, 1230 }, // shown step 0.01 = 10 units
        { 0.1, 0, 14, 10 },                                   // shown step 1 = 10 units
        { 0.1, 0, 15, 20 },         { 10.0, 0, 7, 7 },        // every unit shows apart: whole numbers stay
        { 0.5, 0, 3, 4 },                                     // shown step 1 = 2 units
    };
    // The range of -5000 to 5000 holds every case value, so clamping cannot disturb the rounding
    // under test.
    KSliderGridCell cell(nullptr, "Time", "s", -5000, -5000, 5000, 0, 0);
    RLNSlider& rln = cell.slider.valueSlider;
    for (const auto& c : cases)
    {
        rln.scale = c.scale;
        rln.decimals = c.decimals;
        rln.SetValue(c.value);
        EXPECT_EQ(cell.Get(), c.expected) << "scale " << c.scale << " decimals " << c.decimals << " value " << c.value;
    }
}

TEST_F(SliderTest, GetRoundsFractionalValuesOfAFineStep)
{
    KSliderGridCell cell(nullptr, "Level", "dB", 0, 0, 10, 0, 0);
    RLNSlider& rln = cell.slider.valueSlider;
    // The 0.1 interval lets the slider hold 2.7 and 2.4 themselves; with whole steps they would be
    // rounded before Get saw them.
    rln.slider.setRange(0.0, 10.0, 0.1);
    rln.SetValue(2.7);
    EXPECT_EQ(cell.Get(), 3);
    rln.SetValue(2.4);
    EXPECT_EQ(cell.Get(), 2);
}

TEST_F(SliderTest, LabelShowsScaledNumberOrARegisteredText)
{
    KSliderGridCell cell(nullptr, "Gain", "dB", -63, -63, 12, 0, 0);
    RLNSlider& rln = cell.slider.valueSlider;
    rln.valueTexts.set(-63, "OFF");

    rln.SetValue(-63);
    EXPECT_EQ(rln.valueLabel.getText(), "OFF");
    rln.SetValue(-62);
    EXPECT_EQ(rln.valueLabel.getText(), "-62");
    rln.SetValue(5);
    EXPECT_EQ(rln.valueLabel.getText(), "5");
    // 100 lies above the maximum of 12, so the slider stops at 12.
    rln.SetValue(100);
    EXPECT_EQ(rln.slider.getValue(), 12.0) << "owner values are clamped to the range";

    KSliderGridCell time(nullptr, "Hold", "s", 0, 0, 10000, 0, 0);
    RLNSlider& ms = time.slider.valueSlider;
    ms.scale = 0.001;
    ms.decimals = 1;
    // An interval of 100 units equals one shown step of 0.1.
    ms.slider.setRange(0.0, 10000.0, 100.0);
    ms.SetValue(1500);
    EXPECT_EQ(ms.valueLabel.getText(), "1.5");
    ms.SetValue(0);
    EXPECT_EQ(ms.valueLabel.getText(), "0.0");

    // A text counts for the truncated shown value.
    ms.valueTexts.set(2, "TWO");
    // 2900 * 0.001 = 2.9, which truncates to 2 and finds the text; rounding would look for 3
    // instead.
    ms.SetValue(2900);
    EXPECT_EQ(ms.valueLabel.getText(), "TWO");
    ms.valueTexts.set(3, {});
    ms.SetValue(3000);
    EXPECT_EQ(ms.valueLabel.getText(), "3.0") << "an empty text does not replace the number";
}

TEST_F(SliderTest, LayoutOfCellSliderAndLabels)
{
    KSliderGridCell cell(nullptr, "Gain", "dB", -63, -20, 12, 0, 0);
    cell.setSize(440, 35);
    KSlider& slider = cell.slider;
    // 440 pixels less 20 on each side leave 400, which caption and value slider share as two
    // halves of 200.
    EXPECT_EQ(slider.getBounds(), juce::Rectangle<int>(20, 0, 400, 35));
    EXPECT_EQ(slider.captionLabel.getBounds(), juce::Rectangle<int>(0, 0, 200, 35));
    EXPECT_EQ(slider.valueSlider.getBounds(), juce::Rectangle<int>(200, 0, 200, 35));
    const auto unit = slider.unitLabel.getBounds();
    // The unit label ends where the caption's half ends. Its height is 35 / 2 = 17 in whole
    // pixels, and (35 - 17) / 2 = 9 centres it.
    EXPECT_EQ(unit.getRight(), 200);
    EXPECT_EQ(unit.getHeight(), 17);
    EXPECT_EQ(unit.getY(), 9);
    EXPECT_EQ(slider.captionLabel.colourID, (int) CPID_WidgetOptionContent_Fg);
    EXPECT_EQ(slider.unitLabel.colourID, (int) CPID_WidgetOptionContent_Fg);

    RLNSlider& rln = slider.valueSlider;
    EXPECT_EQ(rln.slider.getBounds(), juce::Rectangle<int>(0, 0, 148, 35));
    EXPECT_EQ(rln.valueLabel.getBounds(), juce::Rectangle<int>(148, 0, 52, 35));
    EXPECT_FLOAT_EQ(rln.valueLabel.getFont().getHeight(), 35.0f * 0.7f);
    // 34 is JUCE's right flag (2) plus its verticallyCentred flag (32).
    EXPECT_EQ(rln.valueLabel.getJustificationType().getFlags(), 34);
    EXPECT_EQ(cell.GetExpectedHeight(99), 35);
    EXPECT_FALSE(slider.isOpaque());
    EXPECT_TRUE(rln.slider.getWantsKeyboardFocus());
}

TEST_F(SliderTest, MidpointInsideTheRangeSitsMidTrackOtherwiseLinear)
{
    KSliderGridCell skewed(nullptr, "Gain", "dB", -63, -20, 12, 0, 0);
    auto& s = skewed.slider.valueSlider.slider;
    // A linear track from -63 to 12 would have -25.5 at its middle, so finding -20 there proves
    // the skew is applied.
    EXPECT_NEAR(s.proportionOfLengthToValue(0.5), -20.0, 1e-6);

    // No skew can bring these midpoints to mid-track: -63 and 12 are the ends themselves, and 40
    // lies beyond the range. The factor must stay at 1.
    for (int midpoint : { -63, 12, 40 })
    {
        KSliderGridCell linear(nullptr, "Gain", "dB", -63, midpoint, 12, 0, 0);
        EXPECT_DOUBLE_EQ(linear.slider.valueSlider.slider.getSkewFactor(), 1.0) << midpoint;
    }

    KSliderGridCell withDefault(nullptr, "Gain", "dB", -63, -20, 12, -6, 0);
    EXPECT_TRUE(withDefault.slider.valueSlider.slider.isDoubleClickReturnEnabled());
    EXPECT_DOUBLE_EQ(withDefault.slider.valueSlider.slider.getDoubleClickReturnValue(), -6.0);
}

TEST_F(SliderTest, OneWheelEventMovesOneStep)
{
    RecordingOwner page;
    KSliderGridCell cell(&page, "Gain", "dB", 0, 0, 100, 0, 0);
    cell.setSize(440, 35);
    auto& s = cell.slider.valueSlider.slider;
    cell.slider.valueSlider.SetValue(50);

    const juce::Time t0(1000000);
    s.mouseWheelMove(WheelEvent(s, t0), Wheel(0.3f));
    EXPECT_EQ(s.getValue(), 51.0);
    s.mouseWheelMove(WheelEvent(s, t0), Wheel(0.3f));
    EXPECT_EQ(s.getValue(), 51.0) << "the same event delivered twice moves once";
    // The size of the delta does not count, only its sign: -2.0 moves down by one step, just as
    // 0.3 moved up by one.
    s.mouseWheelMove(WheelEvent(s, t0 + juce::RelativeTime::milliseconds(10)), Wheel(-2.0f));
    EXPECT_EQ(s.getValue(), 50.0);
    s.mouseWheelMove(WheelEvent(s, t0 + juce::RelativeTime::milliseconds(20)), Wheel(0.0f));
    EXPECT_EQ(s.getValue(), 51.0) << "no vertical movement counts as up";
    s.mouseWheelMove(WheelEvent(s, t0 + juce::RelativeTime::milliseconds(30)), Wheel(0.5f, true));
    EXPECT_EQ(s.getValue(), 50.0) << "reversed direction";
    s.mouseWheelMove(WheelEvent(s, t0 + juce::RelativeTime::milliseconds(40), juce::ModifierKeys::leftButtonModifier),
                     Wheel(0.5f));
    EXPECT_EQ(s.getValue(), 50.0) << "a held button blocks the wheel";
    // The four reports are the moves to 51, 50, 51 and 50. Neither the repeated event nor the
    // blocked one adds a report.
    EXPECT_EQ(page.CountFor(&cell), 4) << "each wheel step reports";

    // At the maximum a further step up has nowhere to go.
    cell.slider.valueSlider.SetValue(100);
    s.mouseWheelMove(WheelEvent(s, t0 + juce::RelativeTime::milliseconds(50)), Wheel(1.0f));
    EXPECT_EQ(s.getValue(), 100.0);
}

TEST_F(SliderTest, ADragReportsOnceAtItsEndOnlyWhenTheValueChanged)
{
    RecordingOwner page;
    KSliderGridCell cell(&page, "Gain", "dB", 0, 0, 100, 0, 0);
    cell.setSize(440, 35);
    auto& s = cell.slider.valueSlider.slider;
    cell.slider.valueSlider.SetValue(10);
    EXPECT_TRUE(page.sources.isEmpty()) << "values set by the owner are not reported";

    // Positions come from the slider itself, so the test does not depend on where the track begins
    // or how long it is.
    const float x10 = (float) s.getPositionOfValue(10.0);
    const float x20 = (float) s.getPositionOfValue(20.0);
    s.mouseDown(At(s, x10));
    s.mouseDrag(At(s, x20));
    // One unit of slack allows for converting between pixels and values.
    EXPECT_NEAR(s.getValue(), 20.0, 1.0);
    s.mouseDrag(At(s, x10));
    EXPECT_TRUE(page.sources.isEmpty()) << "nothing is reported during the drag";
    s.mouseUp(At(s, x10));
    ASSERT_EQ(page.sources.size(), 1) << "back where it started, but it changed during the drag";
    // The reported source is the whole cell, not the slider inside it.
    EXPECT_EQ(page.sources[0], static_cast<EditionCallbackSource*>(&cell));
    EXPECT_EQ(cell.slider.valueSlider.valueLabel.getText(), juce::String((int) s.getValue()));

    // A press and release that moves nothing reports nothing.
    const float here = (float) s.getPositionOfValue(s.getValue());
    // The press uses the position of the present value rather than x10, since the drag may have
    // ended a step away from 10. Otherwise the press alone could change the value.
    s.mouseDown(At(s, here));
    s.mouseUp(At(s, here));
    EXPECT_EQ(page.sources.size(), 1);

    // Keys report each change.
    EXPECT_TRUE(s.keyPressed(juce::KeyPress(juce::KeyPress::rightKey)));
    EXPECT_TRUE(s.keyPressed(juce::KeyPress(juce::KeyPress::rightKey)));
    // One report from the drag plus one for each of the two key presses.
    EXPECT_EQ(page.sources.size(), 3);
}
