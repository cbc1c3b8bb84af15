#pragma once

#include "widgets/base/EditionCallbackCaller.h"
#include "widgets/help/HelpHandler.h"
#include "widgets/look/KLabel.h"
#include "widgets/editors/RLNSlider.h"

/** A caption, a unit text and an RLNSlider in one row. A drag reports once at its end when it changed the
    value; clicks, keys and wheel steps report every change; values set by the owner are not reported.
    Message thread. */
class KSlider : public juce::Component, public juce::Slider::Listener, public EditionCallbackSource
{
public:
    /** With a null source the slider reports itself. A negative background colour id paints no background. */
    KSlider(EditionCallback* callback, EditionCallbackSource* source, const juce::String& caption,
            const juce::String& unit, int minimum, int midpoint, int maximum, int defaultValue, int helpId,
            int backgroundColourId);
    ~KSlider() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void sliderDragStarted(juce::Slider*) override;
    void sliderDragEnded(juce::Slider*) override;
    void sliderValueChanged(juce::Slider*) override;

    EditionCallbackCaller editionCaller;
    KLabel captionLabel;
    KLabel unitLabel;
    int backgroundColourId;
    RLNSlider valueSlider;
    HelpHandler helpHandler;
    bool valueChanged = false;
    bool dragging = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(KSlider)
};
