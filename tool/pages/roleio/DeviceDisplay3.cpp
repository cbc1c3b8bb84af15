/*
 * Paints a key's name, mode and flags as plain text rows in the light font. It fills no
 * background, so whatever lies behind stays visible, and without a key it draws nothing.
 */
#include "tool/pages/roleio/DeviceDisplay3.h"

#include "tool/pages/roleio/DeviceDisplayTexts.h"

void DeviceDisplay3::SetKey(KChannelConfig::Ptr key)
{
    m_Key = std::move(key);
    repaint();
}

void DeviceDisplay3::SetSelected(bool selected)
{
    m_Selected = selected;
    repaint();
}

void DeviceDisplay3::paint(juce::Graphics& g)
{
    if (m_Key == nullptr)
        return;
    const auto& key = *m_Key;
    const int width = getWidth();
    // The height is split into eighths and rows 1 to 5 are used: 160 gives 20 pixel rows from 20
    // to 120.
    const int line = getHeight() / 8;

    juce::String line1, line2;
    DeviceDisplayTexts::GetNameLines(key, line1, line2);
    g.setColour(DeviceDisplayTexts::GetTextColour(m_Selected));
    g.setFont(DeviceDisplayTexts::GetLightFont((float) line, true));
    g.drawText(line1, 3, line, width - 6, line, juce::Justification::centred, false);
    g.drawText(line2, 3, 2 * line, width - 6, line, juce::Justification::centred, false);

    if (! DeviceDisplayTexts::HasModeAndFlags(key))
        return;
    g.setFont(DeviceDisplayTexts::GetLightFont((float) line, false));
    g.drawText(DeviceDisplayTexts::GetModeWord(key, true), 3, 3 * line, width - 6, line,
               juce::Justification::centredLeft, true);
    // Right-aligned within the left half, so ISO ends at the middle of the row that the mode word
    // starts.
    if (DeviceDisplayTexts::ShowsIsolate(key, false))
        g.drawText("ISO", 0, 3 * line, width / 2, line, juce::Justification::centredRight, true);
    // Each flag has a fixed row, so IFB stays in row 5 when CALL is absent.
    if (key.m_DestinationType == DT_Channel)
    {
        if (key.m_CallButton)
            g.drawText("CALL", 3, 4 * line, width - 6, line, juce::Justification::centredLeft, true);
        if (key.m_IFB)
            g.drawText("IFB", 3, 5 * line, width - 6, line, juce::Justification::centredLeft, true);
    }
}
