/*
 * Draws one key's label as up to four centred text rows. The owner hands over the key and the
 * selection mark through the setters, which only store and repaint; paint then asks
 * DeviceDisplayTexts for the words, colour and fonts each time. Without a key nothing is drawn,
 * and a key without mode and flags gets its name only.
 */
#include "tool/pages/roleio/DeviceDisplay4.h"

#include "tool/pages/roleio/DeviceDisplayTexts.h"

DeviceDisplay4::DeviceDisplay4(bool bottomRow) : m_BottomRow(bottomRow) {}

void DeviceDisplay4::SetKey(KChannelConfig::Ptr key)
{
    m_Key = std::move(key);
    repaint();
}

void DeviceDisplay4::SetSelected(bool selected)
{
    m_Selected = selected;
    repaint();
}

void DeviceDisplay4::paint(juce::Graphics& g)
{
    if (m_Key == nullptr)
        return;
    const auto& key = *m_Key;
    const int width = getWidth();
    const int height = getHeight();
    // An eighth of the height is one row. At height 80 the name starts at 10 and 20, mode at 30,
    // ISO at 40; in a bottom-row label the name starts at 50 and 60, mode at 40, ISO at 30.
    const int line = height / 8;

    const int nameY1 = m_BottomRow ? height - 3 * line : line;
    const int nameY2 = m_BottomRow ? height - 2 * line : 2 * line;
    const int modeY = m_BottomRow ? height - 4 * line : 3 * line;
    const int isoY = m_BottomRow ? height - 5 * line : 4 * line;

    juce::String line1, line2;
    DeviceDisplayTexts::GetNameLines(key, line1, line2);
    g.setColour(DeviceDisplayTexts::GetTextColour(m_Selected));
    g.setFont(DeviceDisplayTexts::GetLightFont((float) line, true));
    g.drawText(line1, 1, nameY1, width - 2, line, juce::Justification::centred, false);
    g.drawText(line2, 1, nameY2, width - 2, line, juce::Justification::centred, false);

    if (! DeviceDisplayTexts::HasModeAndFlags(key))
        return;
    g.setFont(DeviceDisplayTexts::GetLightFont((float) line, false));
    g.drawText(DeviceDisplayTexts::GetModeWord(key, true), 1, modeY, width - 2, line, juce::Justification::centred,
               true);
    if (DeviceDisplayTexts::ShowsIsolate(key, false))
        g.drawText("ISO", 1, isoY, width - 2, line, juce::Justification::centred, true);
}
