/*
 * Sizes and paints one menu row by handing its texts and flags to the current look-and-feel.
 * Entering or leaving with the mouse only asks for a repaint, since paint works out the highlight
 * afresh each time.
 */
#include "widgets/popups/KMenuRow.h"

KMenuRow::KMenuRow(const juce::String& text, const juce::String& secondText, bool enabled, bool ticked,
                   juce::Colour textColour)
    : juce::PopupMenu::CustomComponent(enabled), m_Text(text), m_SecondText(secondText), m_Ticked(ticked),
      m_TextColour(textColour)
{
    setEnabled(enabled);
}

KMenuRow::~KMenuRow() = default;

juce::String KMenuRow::GetMeasuredText() const
{
    // The three spaces reserve a gap between the texts: "Save" and "Ctrl+S" are measured as "Save
    // Ctrl+S".
    return m_SecondText.isEmpty() ? m_Text : m_Text + "   " + m_SecondText;
}

void KMenuRow::getIdealSize(int& idealWidth, int& idealHeight)
{
    getLookAndFeel().getIdealPopupMenuItemSize(GetMeasuredText(), false, 27, idealWidth, idealHeight);
}

void KMenuRow::paint(juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    const bool highlighted = isMouseOver(false) && isEnabled();
    juce::LookAndFeel& lookAndFeel = getLookAndFeel();
    lookAndFeel.drawPopupMenuBackground(g, w, h);

    juce::Colour colour = m_TextColour;
    // Only ARGB 0 selects the menu's colours; another value is used as given, even while
    // highlighted.
    if (colour.getARGB() == 0x00000000)
        colour = findColour(highlighted ? juce::PopupMenu::highlightedTextColourId : juce::PopupMenu::textColourId);
    lookAndFeel.drawPopupMenuItem(g, { 0, 0, w, h }, false, isEnabled(), highlighted, m_Ticked, false, m_Text,
                                  m_SecondText, nullptr, &colour);
}

void KMenuRow::mouseEnter(const juce::MouseEvent&)
{
    repaint();
}

void KMenuRow::mouseExit(const juce::MouseEvent&)
{
    repaint();
}
