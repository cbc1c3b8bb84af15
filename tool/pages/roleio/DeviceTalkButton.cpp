/*
 * Paints the talk key from its toggle state alone: a flat teal fill when marked, a top-to-bottom
 * grey gradient otherwise.
 */
#include "tool/pages/roleio/DeviceTalkButton.h"

#include "tool/pages/roleio/DeviceKeyButtonPainter.h"

DeviceTalkButton::DeviceTalkButton() : juce::Button("DeviceTalkButton")
{
    // A click must not flip the state, because it shows the selection, not the press.
    setClickingTogglesState(false);
}

void DeviceTalkButton::paintButton(juce::Graphics& g, bool, bool)
{
    const bool marked = getToggleState();
    juce::FillType fill(juce::Colour(0xff48b3b3));
    if (! marked)
        fill = juce::FillType(juce::ColourGradient(juce::Colour(0xff42494d), 0.0f, 0.0f, juce::Colour(0xff576166), 0.0f,
                                                   (float) getHeight(), false));
    DeviceKeyButtonPainter::Paint(g, getWidth(), getHeight(), true, fill,
                                  juce::Colour(marked ? 0xff00ffffu : 0xff48b3b3u), true, {}, {});
}
