/*
 * Paints a black page with nothing but a centred title, and maps page ids to translated titles.
 * The constructor takes its title from the caller and does not look it up through GetPageTitle.
 */
#include "tool/main/PagePlaceholder.h"

#include "tool/pages/PageIDs.h"
#include "widgets/look/ColourPalette.h"
#include "widgets/look/KLayoutManager.h"

PagePlaceholder::PagePlaceholder(int pageId, const juce::String& title) : PageBase(pageId), m_Title(title) {}

juce::String PagePlaceholder::GetPageTitle(int pageId)
{
    switch (pageId)
    {
        case PageID_SelectDevices: return juce::translate("SELECT DEVICES");
        case PageID_SystemAssets: return juce::translate("SYSTEM ASSETS");
        case PageID_SystemConfiguration: return juce::translate("SYSTEM CONFIGURATION");
        case PageID_RoleAndIOConfiguration: return juce::translate("ROLE & I/O SETTINGS");
        case PageID_OnlineSystems: return juce::translate("ONLINE SYSTEMS");
        // An id outside 1 to 5, such as PageID_OnlineSystemsWithoutFirmwareCheck (6), gets an
        // empty string.
        default: return {};
    }
}

void PagePlaceholder::paint(juce::Graphics& g)
{
    PageBase::paint(g);
    auto* layout = KLayoutManager::GetDefault();
    g.setColour(findColour(CPID_WidgetContent_Fg));
    // Works on a copy, so setting the height below leaves the layout manager's shared font as it
    // is.
    juce::Font font = layout != nullptr ? layout->m_FontBold : juce::Font(36.0f, juce::Font::bold);
    font.setHeight(36.0f);
    g.setFont(font);
    g.drawText(m_Title, getLocalBounds().reduced(Margin), juce::Justification::centred, true);
}
