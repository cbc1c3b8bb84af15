#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A horizontal slider with a value label at its right. The label shows the value times scale with a fixed
    number of decimals, or a text registered in valueTexts for that shown value ("OFF" for a lowest gain).
    One mouse-wheel event moves exactly one step. Message thread. */
class RLNSlider : public juce::Component, public juce::Slider::Listener
{
public:
    /** The range is [minimum, maximum] with step 1; a midpoint strictly inside it sits in the middle of the
        track; double-click and Alt+click return to defaultValue. ownerListener hears the slider after the
        RLNSlider and may be null. */
    RLNSlider(int minimum, int midpoint, int maximum, int defaultValue, juce::Slider::Listener* ownerListener);
    ~RLNSlider() override;

    /** Shows the current value in the label. */
    void _UpdateLabel();

    /** Sets a value as owners do: clamped to the range, without notification, then the label. */
    void SetValue(double newValue);

    void resized() override;
    void sliderValueChanged(juce::Slider* changed) override;

    class SliderMod : public juce::Slider
    {
    public:
        SliderMod();
        ~SliderMod() override;

        void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

        juce::Time lastWheelTime;
    };

    SliderMod slider;
    juce::Label valueLabel;
    double scale = 1.0;
    int decimals = 0;
    int minimum;
    int maximum;
    juce::Slider::Listener* ownerListener;
    juce::HashMap<int, juce::String> valueTexts { 101 };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(RLNSlider)
};
