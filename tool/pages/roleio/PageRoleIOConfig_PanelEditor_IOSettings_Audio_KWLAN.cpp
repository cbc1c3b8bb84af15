/*
 * Edits a wireless microphone's bandpass filter and the list of users allowed to use the setting.
 * _Load copies both from the item into the cells, and OnChange writes back only a value that
 * differs, then marks the document as modified. The filter lives in the microphone record, the
 * user names in the item itself.
 */
#include "tool/pages/roleio/PageRoleIOConfig_PanelEditor_IOSettings_Audio_KWLAN.h"

PageRoleIOConfig_PanelEditor_IOSettings_Audio_KWLAN::PageRoleIOConfig_PanelEditor_IOSettings_Audio_KWLAN()
    : m_Bandpass(this, juce::translate("Bandpass Filter"), 5111),
      m_AllowedUsers(this, juce::translate("Select allowed users for this I/O Setting"), 5135, 0, 0)
{
    ClearLayout(2);
    AddCellToColumn(0, &m_Bandpass, 1);
    AddCellToColumn(1, &m_AllowedUsers, -1);
}

PageRoleIOConfig_PanelEditor_IOSettings_Audio_KWLAN::~PageRoleIOConfig_PanelEditor_IOSettings_Audio_KWLAN()
{
    // The grid only detaches the cells; they go with the members.
    ClearLayout(1);
}

void PageRoleIOConfig_PanelEditor_IOSettings_Audio_KWLAN::_Load()
{
    // Without a microphone record the switch is disabled and keeps its last state, since there is
    // nothing to show.
    const auto* mic = _FindMic(DT_KWLANMic);
    m_Bandpass.setEnabled(mic != nullptr);
    if (mic != nullptr)
        m_Bandpass.GetButton().setToggleState(mic->m_BandpassFilter);

    // The list is filled from the system file first, so that the item's names have entries to
    // select.
    m_AllowedUsers.m_List.Update(m_pSystemFile->GetDLKWLANUsers());
    m_AllowedUsers.SetInternalNames(m_Item->m_KWLANUsers);
    m_AllowedUsers.setVisible(m_pSystemFile->m_KWLANConfig.m_UserManagementType != KKWLANConfig::UserManagementNone);
}

int PageRoleIOConfig_PanelEditor_IOSettings_Audio_KWLAN::GetExpectedHeight(int width)
{
    const int height = KGrid::GetExpectedHeight(width);
    // The user list can need more room than the grid reports, so the larger height wins: 200 from
    // the grid and 340 from the list give 340.
    if (m_Item != nullptr && m_Item->GetDeviceType() == DeviceType_KWLAN)
        return juce::jmax(height, m_AllowedUsers.GetExpectedHeight(width));
    return height;
}

void PageRoleIOConfig_PanelEditor_IOSettings_Audio_KWLAN::OnChange(EditionCallbackSource* source)
{
    if (m_Item == nullptr || source == nullptr)
        return;

    if (source == &m_Bandpass)
    {
        // The switch does not change by itself: a click means "switch over" from what it shows.
        auto* mic = m_Item->GetMic(DT_KWLANMic);
        const bool on = ! m_Bandpass.GetButton().getToggleState();
        if (mic != nullptr && mic->m_BandpassFilter != on)
        {
            mic->m_BandpassFilter = on;
            _MarkModified(*mic);
        }
    }
    else if (source == &m_AllowedUsers)
    {
        // Compared by position: the same names in another order count as a change.
        const auto ticked = m_AllowedUsers.GetSelectedInternalNames();
        if (ticked != m_Item->m_KWLANUsers)
        {
            m_Item->m_KWLANUsers = ticked;
            if (auto* document = m_Item->GetDocument())
                document->SetModifiedFlag(true);
        }
    }
}
