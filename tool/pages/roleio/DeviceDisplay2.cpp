/*
 * Paints the smaller key screen: two name lines and one status row, with neither badge nor
 * partyline flags. SetKey and SetSelected store their value and repaint, and paint derives the
 * texts from the key through DeviceDisplayTexts.
 */
#include "tool/pages/roleio/DeviceDisplay2.h"

#include "tool/pages/roleio/DeviceDisplay1.h"
#include "tool/pages/roleio/DeviceDisplayTexts.h"
#include "widgets/look/ColourPalette.h"

DeviceDisplay2::DeviceDisplay2(bool leftAligned) : m_LeftAligned(leftAligned)
{
    setOpaque(true);
}

void DeviceDisplay2::SetKey(KChannelConfig::Ptr key)
{
    m_Key = std::move(key);
    repaint();
}

void DeviceDisplay2::SetSelected(bool selected)
{
    m_Selected = selected;
    repaint();
}

void DeviceDisplay2::paint(juce::Graphics& g)
{
    // Uses DeviceDisplay1's selection colour, so both kinds of screen look alike when marked. The
    // fill must cover everything because the component is opaque.
    g.fillAll(juce::Colour(m_Selected ? DeviceDisplay1::SelectedBackground : 0xff000000u));
    if (m_Key == nullptr)
        return;
    const auto& key = *m_Key;

    const int width = getWidth();
    const float nameHeight = DeviceDisplayTexts::GetNameFontHeight(width);
    const juce::Font nameFont = DeviceDisplayTexts::GetPixelFont().withHeight(nameHeight);
    // A fast role switch gets a smaller status font: a name height of 15 gives 9.6 instead of 12.
    const float statusFactor = key.m_DestinationType == DT_FastRoleSwitch ? 0.64f : 0.8f;
    const auto near = m_LeftAligned ? juce::Justification::centredLeft : juce::Justification::centredRight;
    const auto far = m_LeftAligned ? juce::Justification::centredRight : juce::Justification::centredLeft;
    const juce::Colour text = DeviceDisplayTexts::GetTextColour(m_Selected);

    // A height of 76 puts the rows at 9, 23 and 37.
    const int y1 = getHeight() * 9 / 76;
    const int y2 = y1 + 14;
    const int y3 = y2 + 14;

    juce::String line1, line2;
    DeviceDisplayTexts::GetNameLines(key, line1, line2);
    g.setColour(text);
    g.setFont(nameFont);
    g.drawText(line1, 1, y1, width - 2, 14, near, false);
    g.drawText(line2, 1, y2, width - 2, 14, near, false);

    if (! DeviceDisplayTexts::HasModeAndFlags(key))
        return;
    g.setFont(nameFont.withHeight(statusFactor * nameHeight));
    g.setColour(key.m_QuietMode ? findColour(CPID_QuietMode_Fg) : text);
    g.drawText(DeviceDisplayTexts::GetModeWord(key, false), 1, y3, width - 2, 11, near, true);
    // Back to the normal colour, so that quiet mode tints only the mode word.
    g.setColour(text);
    if (DeviceDisplayTexts::ShowsIsolate(key, true))
        g.drawText("ISO", 1, y3, width - 2, 11, far, true);
}
