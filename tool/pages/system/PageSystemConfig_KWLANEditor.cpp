/*
 * Stacks the user-management panel above the list of wireless users and passes each document to
 * both, showing the list only when a management mode is active.
 */
#include "tool/pages/system/PageSystemConfig_KWLANEditor.h"

#include "tool/pages/system/SystemConfigPageEntries.h"

PageSystemConfig_KWLANEditor::PageSystemConfig_KWLANEditor()
{
    m_Users.SetConfigEntry(SCPE_WirelessApp);
    addAndMakeVisible(m_Main);
    addChildComponent(m_Users);
}

PageSystemConfig_KWLANEditor::~PageSystemConfig_KWLANEditor() = default;

void PageSystemConfig_KWLANEditor::OnSystemConfigDataChange(SystemFile::Ptr system)
{
    m_SystemFile = system;
    m_Main.Refresh(system);
    m_Users.OnSystemConfigDataChange(system);
    const bool showUsers =
        m_SystemFile != nullptr && m_SystemFile->m_KWLANConfig.m_UserManagementType != KKWLANConfig::UserManagementNone;
    m_Users.setVisible(showUsers);
    // Picks the first user only when no row is selected, so a refresh leaves an existing selection
    // alone.
    if (showUsers && m_Users.getListBoxItemCount() > 0 && m_Users.GetSelectedRow() < 0)
        m_Users.GetList().SetSelected(0);
}

void PageSystemConfig_KWLANEditor::resized()
{
    const int mainHeight = m_Main.GetGridHeight(getWidth()) + 24;
    m_Main.setBounds(0, 0, getWidth(), mainHeight);
    // The list takes what is left, never a negative height.
    m_Users.setBounds(0, mainHeight, getWidth(), juce::jmax(0, getHeight() - mainHeight));
}
