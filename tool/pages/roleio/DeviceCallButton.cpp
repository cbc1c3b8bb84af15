/*
 * Draws the call key through the shared key painter, with the toggle state as its mark.
 */
#include "tool/pages/roleio/DeviceCallButton.h"

#include "tool/pages/roleio/DeviceKeyButtonPainter.h"

DeviceCallButton::DeviceCallButton() : juce::Button("DeviceCallButton")
{
    // A click leaves the mark alone; it changes only when the toggle state is set from code.
    setClickingTogglesState(false);
}

void DeviceCallButton::paintButton(juce::Graphics& g, bool, bool)
{
    const bool marked = getToggleState();
    DeviceKeyButtonPainter::Paint(g, getWidth(), getHeight(), true, juce::FillType(juce::Colour(0xff4f565b)),
                                  juce::Colour(0xffb3b3b3), marked, "C",
                                  juce::Colour(marked ? 0xffffffffu : 0x66ffffffu));
}
