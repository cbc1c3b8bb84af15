/*
 * Shows a caption in the middle of an otherwise empty popup page, with the base's list container
 * hidden.
 */
#include "tool/pages/advnet/PopupAdvancedNetworkSettings_PagePlaceholder.h"

#include "widgets/look/ColourPalette.h"

PopupAdvancedNetworkSettings_PagePlaceholder::PopupAdvancedNetworkSettings_PagePlaceholder(
    PopupAdvancedNetworkSettings& popup, const juce::String& caption)
    : PopupAdvancedNetworkSettings_BasePage(popup), m_Caption(caption)
{
    m_ListContainer.setVisible(false);
}

void PopupAdvancedNetworkSettings_PagePlaceholder::paint(juce::Graphics& g)
{
    g.setColour(findColour(CPID_WidgetOptionContent_Fg).withMultipliedAlpha(0.5f));
    g.setFont(16.0f);
    // A long caption may wrap to two lines inside the 10 pixel margin.
    g.drawFittedText(m_Caption, getLocalBounds().reduced(10), juce::Justification::centred, 2);
}
