/*
 * Paints a talk key's screen from the key, lock mode and position last stored by SetKey. The
 * setters only store and repaint; paint works out the texts anew through DeviceDisplayTexts. Rows
 * run from top to bottom: two name lines, the badge, the mode row and the partyline flags.
 */
#include "tool/pages/roleio/DeviceDisplay1.h"

#include "tool/pages/roleio/DeviceDisplayTexts.h"
#include "widgets/look/ColourPalette.h"

DeviceDisplay1::DeviceDisplay1(bool leftAligned) : m_LeftAligned(leftAligned)
{
    // Opaque means nothing behind is painted, so paint has to fill the whole area even without a
    // key.
    setOpaque(true);
}

void DeviceDisplay1::SetKey(KChannelConfig::Ptr key, int lockMode, int position)
{
    m_Key = std::move(key);
    m_LockMode = lockMode;
    m_Position = position;
    repaint();
}

void DeviceDisplay1::SetSelected(bool selected)
{
    m_Selected = selected;
    repaint();
}

void DeviceDisplay1::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(m_Selected ? SelectedBackground : 0xff000000u));
    if (m_Key == nullptr)
        return;
    const auto& key = *m_Key;

    const int width = getWidth();
    const float nameHeight = DeviceDisplayTexts::GetNameFontHeight(width);
    const juce::Font nameFont = DeviceDisplayTexts::GetPixelFont().withHeight(nameHeight);
    const juce::Font smallFont = nameFont.withHeight(0.8f * nameHeight);
    const auto near = m_LeftAligned ? juce::Justification::centredLeft : juce::Justification::centredRight;
    const auto far = m_LeftAligned ? juce::Justification::centredRight : juce::Justification::centredLeft;
    const juce::Colour text = DeviceDisplayTexts::GetTextColour(m_Selected);

    // Integer division: a height of 76 gives 9, a height of 100 gives 11. From 9 the rows follow
    // at 23, 37, 48.2 and 61.4, and row() cuts the fractions off.
    const float y1 = (float) (getHeight() * 9 / 76);
    const float y2 = y1 + 14.0f;
    const float y3 = y2 + 14.0f;
    const float y4 = y3 + 11.2f;
    const float y5 = y4 + 2.0f + 11.2f;
    const float y6 = y5 + 11.2f;
    const auto row = [width](float y, int height) { return juce::Rectangle<int>(1, (int) y, width - 2, height); };

    juce::String line1, line2;
    DeviceDisplayTexts::GetNameLines(key, line1, line2);
    g.setColour(text);
    g.setFont(nameFont);
    g.drawText(line1, row(y1, 14), near, false);
    g.drawText(line2, row(y2, 14), near, false);

    g.setFont(smallFont);
    const juce::String badge = DeviceDisplayTexts::GetLockBadge(m_LockMode, m_Position);
    if (badge.isNotEmpty())
    {
        // "Talkthr" sits at the left edge even on a right-aligned screen. Other badges follow the
        // alignment: with width 60 and a 30 pixel text the box starts at 60 - 30 - 1 = 29, just
        // where the right-aligned text begins.
        const bool atLeft = m_LeftAligned || badge == "Talkthr";
        const int textWidth = (int) std::ceil(smallFont.getStringWidthFloat(badge));
        const int x = atLeft ? 0 : width - textWidth - 1;
        g.setColour(juce::Colour(BadgeColour));
        g.fillRect(x, (int) y4 - 1, textWidth + 2, 12);
        g.setColour(juce::Colours::white);
        g.drawText(badge, row(y4, 11), atLeft ? juce::Justification::centredLeft : near, false);
    }

    // The badge is already drawn here, so it also appears for keys without mode and flags.
    if (! DeviceDisplayTexts::HasModeAndFlags(key))
        return;

    g.setColour(key.m_QuietMode ? findColour(CPID_QuietMode_Fg) : text);
    g.drawText(DeviceDisplayTexts::GetModeWord(key, true), row(y5, 11), near, true);
    // The quiet-mode colour is meant for the mode word alone; ISO, CALL and IFB go back to the
    // normal text colour.
    g.setColour(text);
    if (DeviceDisplayTexts::ShowsIsolate(key, false))
        g.drawText("ISO", row(y5, 11), far, true);
    // CALL and IFB share a row at opposite edges, so either can be absent without moving the
    // other.
    if (key.m_DestinationType == DT_Channel)
    {
        if (key.m_CallButton)
            g.drawText("CALL", row(y6, 11), near, true);
        if (key.m_IFB)
            g.drawText("IFB", row(y6, 11), far, true);
    }
}
