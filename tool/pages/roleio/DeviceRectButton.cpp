/*
 * Paints a labelled rounded key, brighter and outlined while its toggle state is on. A click does
 * not change that state; the owner sets it to mark the selection.
 */
#include "tool/pages/roleio/DeviceRectButton.h"

#include "tool/pages/roleio/DeviceKeyButtonPainter.h"

DeviceRectButton::DeviceRectButton(const juce::String& label) : juce::Button("DeviceRectButton"), m_Label(label)
{
    setClickingTogglesState(false);
}

void DeviceRectButton::paintButton(juce::Graphics& g, bool, bool)
{
    const bool marked = getToggleState();
    DeviceKeyButtonPainter::Paint(
        g, getWidth(), getHeight(), false, juce::FillType(juce::Colour(marked ? 0xff4f565bu : 0x994f565bu)),
        juce::Colour(0xffb3b3b3), marked, m_Label, juce::Colour(marked ? 0xffffffffu : 0x66ffffffu));
}
