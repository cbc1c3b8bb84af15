/*
 * Hands each document to the settings panel and lays that panel out along the top.
 */
#include "tool/pages/system/PageSystemConfig_GeneralSettingsEditor.h"

PageSystemConfig_GeneralSettingsEditor::PageSystemConfig_GeneralSettingsEditor()
{
    addAndMakeVisible(m_Main);
}

PageSystemConfig_GeneralSettingsEditor::~PageSystemConfig_GeneralSettingsEditor() = default;

void PageSystemConfig_GeneralSettingsEditor::OnSystemConfigDataChange(SystemFile::Ptr system)
{
    m_SystemFile = system;
    m_Main.Refresh(std::move(system));
}

void PageSystemConfig_GeneralSettingsEditor::resized()
{
    // The height follows the grid at the current width: an expected 40 gives 64.
    m_Main.setBounds(0, 0, getWidth(), m_Main.GetGrid().GetExpectedHeight(getWidth()) + 24);
}
