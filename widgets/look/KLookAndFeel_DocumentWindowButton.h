#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A title-bar button of a toolkit-drawn window (minimise, maximise) drawn from two shapes in one colour.
    Message thread. */
class KLookAndFeel_DocumentWindowButton : public juce::Button
{
public:
    KLookAndFeel_DocumentWindowButton(const juce::String& name, juce::Colour colour, const juce::Path& normalShape,
                                      const juce::Path& toggledShape);

    void paintButton(juce::Graphics& g, bool highlighted, bool down) override;

private:
    juce::Colour m_Colour;
    juce::Path m_NormalShape;
    juce::Path m_ToggledShape;

    JUCE_DECLARE_NON_COPYABLE(KLookAndFeel_DocumentWindowButton)
};
