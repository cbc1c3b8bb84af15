/*
 * Pairs a JUCE slider with a text label and keeps the two in step. A change made by the user
 * reaches sliderValueChanged, which refreshes the text; a value set from code is stored silently,
 * so SetValue refreshes the text itself. scale, decimals and valueTexts are plain public fields
 * read by _UpdateLabel, so whoever changes them must call it afterwards.
 */
#include "widgets/editors/RLNSlider.h"

#include <cmath>
#include <cstdio>

namespace
{
constexpr float kLabelWidthPerHeight = 1.5f;
constexpr float kLabelFontPerHeight = 0.7f;

/** A number in the shortest general form ("5", "-63", "0.25"). */
juce::String ShortForm(double x)
{
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "%g", x);
    return buffer;
}
} // namespace

RLNSlider::RLNSlider(int minimumValue, int midpoint, int maximumValue, int defaultValue, juce::Slider::Listener* owner)
    : minimum(minimumValue), maximum(maximumValue), ownerListener(owner)
{
    slider.setRange((double) minimum, (double) maximum, 1.0);
    if (minimum < midpoint && midpoint < maximum)
    {
        // JUCE places a value on the track at ratio^skew, so this solves ratio^skew = 0.5 for the
        // midpoint: with 0, 25 and 100 the ratio is 0.25 and the skew 0.5. A midpoint on either
        // end would make the ratio 0 or 1, which has no usable solution.
        const double skew = std::log(0.5) / std::log((double) (midpoint - minimum) / (double) (maximum - minimum));
        slider.setSkewFactor(skew, false);
    }
    slider.setDoubleClickReturnValue(true, (double) defaultValue, juce::ModifierKeys::altModifier);
    slider.addListener(this);
    if (ownerListener != nullptr)
        slider.addListener(ownerListener);
    addAndMakeVisible(slider);

    valueLabel.setJustificationType(juce::Justification::centredRight);
    valueLabel.setColour(juce::Label::textColourId, juce::Colours::white);
    valueLabel.setInterceptsMouseClicks(false, false);
    addAndMakeVisible(valueLabel);

    _UpdateLabel();
}

RLNSlider::~RLNSlider()
{
    if (ownerListener != nullptr)
        slider.removeListener(ownerListener);
    slider.removeListener(this);
}

void RLNSlider::_UpdateLabel()
{
    const double x = slider.getValue() * scale;
    // A missing key yields an empty string, which sends the code on to the numeric forms.
    const juce::String registered = valueTexts[(int) x];
    juce::String shown;
    if (registered.isNotEmpty())
        shown = registered;
    else if (decimals > 0)
        shown = juce::String(x, decimals);
    else
        shown = ShortForm(x);
    valueLabel.setText(shown, juce::dontSendNotification);
}

void RLNSlider::SetValue(double newValue)
{
    slider.setValue(juce::jlimit((double) minimum, (double) maximum, newValue), juce::dontSendNotification);
    _UpdateLabel();
}

void RLNSlider::resized()
{
    // A height of 20 gives a label 30 pixels wide with a 14 pixel font.
    const int labelWidth = (int) ((float) getHeight() * kLabelWidthPerHeight);
    slider.setBounds(0, 0, getWidth() - labelWidth, getHeight());
    valueLabel.setBounds(slider.getRight(), 0, labelWidth, getHeight());
    valueLabel.setFont(juce::Font((float) valueLabel.getHeight() * kLabelFontPerHeight));
}

void RLNSlider::sliderValueChanged(juce::Slider*)
{
    _UpdateLabel();
}

//==============================================================================
RLNSlider::SliderMod::SliderMod() : juce::Slider(juce::Slider::LinearHorizontal, juce::Slider::NoTextBox)
{
    setWantsKeyboardFocus(true);
}

RLNSlider::SliderMod::~SliderMod() = default;

void RLNSlider::SliderMod::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Some platforms deliver one wheel event twice; it moves once.
    if (e.eventTime == lastWheelTime)
        return;
    lastWheelTime = e.eventTime;

    if (getMaximum() <= getMinimum() || e.mods.isAnyMouseButtonDown())
        return;

    // The sign of deltaY counts, not its size: with interval 1, -0.3 gives -1, or +1 when
    // isReversed is set.
    double step = getInterval();
    if (wheel.deltaY < 0.0f)
        step = -step;
    if (wheel.isReversed)
        step = -step;
    if (step == 0.0)
        return;

    // The synchronous notification runs sliderValueChanged before this returns, so the label is
    // already current.
    setValue(getValue() + step, juce::sendNotificationSync);
}
