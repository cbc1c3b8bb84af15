/*
 * Holds the system and item that the derived back I/O pages work on, ignores edits by default, and
 * supplies small helpers for their captions and dropdown entries.
 */
#include "tool/pages/roleio/PageRoleIOConfig_PanelEditor_IOSettingsBack_Page.h"

PageRoleIOConfig_PanelEditor_IOSettingsBack_Page::PageRoleIOConfig_PanelEditor_IOSettingsBack_Page()
{
    ClearLayout(1);
}

PageRoleIOConfig_PanelEditor_IOSettingsBack_Page::~PageRoleIOConfig_PanelEditor_IOSettingsBack_Page() = default;

void PageRoleIOConfig_PanelEditor_IOSettingsBack_Page::Set(SystemFile* system, KIOSettingsBack::Ptr item)
{
    m_pSystemFile = system;
    m_Item = std::move(item);
}

void PageRoleIOConfig_PanelEditor_IOSettingsBack_Page::OnChange(EditionCallbackSource*) {}

juce::String PageRoleIOConfig_PanelEditor_IOSettingsBack_Page::Caption(const juce::String& text, int number)
{
    // The number goes in before the translation, so the lookup key is the finished text: "Out %N%"
    // with 2 is looked up as "Out 2", and each number needs its own translation.
    return juce::translate(text.replace("%N%", juce::String(number)));
}

KDropdownListItem::Ptr PageRoleIOConfig_PanelEditor_IOSettingsBack_Page::MakeText(int id, const juce::String& text)
{
    KDropdownListItem::Ptr entry = new KDropdownListItem(id, nullptr);
    entry->displayText = text;
    return entry;
}
