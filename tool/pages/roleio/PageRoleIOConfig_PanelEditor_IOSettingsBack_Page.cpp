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
