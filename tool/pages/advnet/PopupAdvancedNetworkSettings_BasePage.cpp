/*
 * Keeps a page's edits apart from the document in three maps, one per value type, so one name can
 * hold a bool and a text at once. A setter stores its value and then calls _OnStore, which marks
 * the page changed and tells the popup, in that order, so the popup already finds the new value
 * and the flag in place.
 */
#include "tool/pages/advnet/PopupAdvancedNetworkSettings_BasePage.h"

#include "tool/pages/advnet/PopupAdvancedNetworkSettings.h"

PopupAdvancedNetworkSettings_BasePage::PopupAdvancedNetworkSettings_BasePage(PopupAdvancedNetworkSettings& popup)
    : m_pPopup(&popup)
{
    m_ListContainer.GetTitleBar().setVisible(false);
    addAndMakeVisible(m_ListContainer);
}

PopupAdvancedNetworkSettings_BasePage::~PopupAdvancedNetworkSettings_BasePage()
{
    m_pSystemFile = nullptr;
}

void PopupAdvancedNetworkSettings_BasePage::_OnStore()
{
    // Code that fills the values from the document must hold m_bReset true meanwhile, or loading
    // would count as an edit.
    if (m_bReset)
        return;
    m_bChanged = true;
    m_pPopup->_OnPageEdited();
}

void PopupAdvancedNetworkSettings_BasePage::SetTempBoolValue(const juce::String& name, bool value)
{
    m_BoolValues.set(name, value);
    _OnStore();
}

void PopupAdvancedNetworkSettings_BasePage::SetTempIntValue(const juce::String& name, int value)
{
    m_IntValues.set(name, value);
    _OnStore();
}

void PopupAdvancedNetworkSettings_BasePage::SetTempStringValue(const juce::String& name, const juce::String& value)
{
    m_TextValues.set(name, value);
    _OnStore();
}

bool PopupAdvancedNetworkSettings_BasePage::GetTempBoolValue(const juce::String& name) const
{
    return m_BoolValues.contains(name) ? m_BoolValues[name] : false;
}

int PopupAdvancedNetworkSettings_BasePage::GetTempIntValue(const juce::String& name) const
{
    return m_IntValues.contains(name) ? m_IntValues[name] : 0;
}

juce::String PopupAdvancedNetworkSettings_BasePage::GetTempStringValue(const juce::String& name) const
{
    return m_TextValues.contains(name) ? m_TextValues[name] : juce::String();
}

void PopupAdvancedNetworkSettings_BasePage::resized()
{
    m_ListContainer.setBounds(getLocalBounds());
}
