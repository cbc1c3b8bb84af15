/*
 * Connects the station's front panel with the cells that edit the key selected on it. Selected
 * keys 0 to 3 belong to the upper row, which has one key set in both views; from 4 on they belong
 * to the lower row, whose key set depends on the view. _UpdateSettings turns the selection into a
 * key set and a position in it, and OnChange writes edits to that same place. The role and
 * document from SetRole take effect at the next _UpdateSettings.
 */
#include "tool/pages/roleio/PageRoleIOConfig_PanelEditor_Role_KeySets_SpeakerStation.h"

#include "tool/pages/roleio/PageRoleIOConfig_PanelList.h"

namespace
{
// Gives null for a missing role, a missing key set or an index outside it, so the display loops
// can ask for four keys whatever the set holds.
KChannelConfig::Ptr KeyOf(const KRole* role, int kind, int index)
{
    if (role == nullptr)
        return nullptr;
    const auto keySet = role->GetKeyset(kind);
    if (keySet == nullptr || index < 0 || index >= keySet->GetCount())
        return nullptr;
    return keySet->GetKey(index);
}
} // namespace

PageRoleIOConfig_PanelEditor_Role_KeySets_SpeakerStation::PageRoleIOConfig_PanelEditor_Role_KeySets_SpeakerStation()
    : m_Picture(*this), m_Cells(this, false)
{
    addAndMakeVisible(m_Cells.grid);
    addAndMakeVisible(m_Picture);
    _UpdateSettings();
}

PageRoleIOConfig_PanelEditor_Role_KeySets_SpeakerStation::~PageRoleIOConfig_PanelEditor_Role_KeySets_SpeakerStation() =
    default;

void PageRoleIOConfig_PanelEditor_Role_KeySets_SpeakerStation::SetRole(KRole::Ptr role, SystemFile* system)
{
    m_Role = std::move(role);
    m_pSystemFile = system;
}

void PageRoleIOConfig_PanelEditor_Role_KeySets_SpeakerStation::OnDeviceButton()
{
    _UpdateSettings();
}

void PageRoleIOConfig_PanelEditor_Role_KeySets_SpeakerStation::_UpdateSettings()
{
    const int k = m_Picture.GetSelectedKey();
    const bool alternate = m_Picture.IsAltView();
    const bool ready = m_Role != nullptr && m_pSystemFile != nullptr;
    const int lockMode = m_Role != nullptr ? m_Role->m_LockFrontPanelMode : 0;
    // Null unless both role and document are there, so without a document the displays get no keys
    // even if a role is set.
    const KRole* shown = ready ? m_Role.get() : nullptr;

    if (ready)
    {
        const auto restrictions = PageRoleIOConfig_KeySetCells::GetRestrictions(lockMode, k, alternate, false);
        m_Cells.UpdateDestinations(*m_pSystemFile, *m_Role, k < 4, ! restrictions.Any(), k >= 4, true, k >= 4);
        m_Cells.SetDestinationCaption(k < 4);
        // Key 2 uses the two-way set in either view; key 5 uses the one-way set in the main view
        // and the alternate set in the other.
        const int kind = k < 4       ? DT_SpeakerStationMain2WaysKeySet
                         : alternate ? DT_SpeakerStationAltKeySet
                                     : DT_SpeakerStationMain1WayKeySet;
        m_KeySet = m_Role->GetKeyset(kind);
        m_Picture.setVisible(true);
    }
    else
    {
        m_Picture.setVisible(false);
        m_KeySet = nullptr;
    }

    for (int i = 0; i < 4; ++i)
        m_Picture.GetUpperDisplay(i + 1).SetKey(KeyOf(shown, DT_SpeakerStationMain2WaysKeySet, i), lockMode, i);
    // Upper displays are numbered from 1, lower ones from 0 with the alternate group starting at
    // 4: in the alternate view, key 1 goes to lower display 5.
    const int group = alternate ? 4 : 0;
    const int lowerKind = alternate ? DT_SpeakerStationAltKeySet : DT_SpeakerStationMain1WayKeySet;
    for (int i = 0; i < 4; ++i)
        m_Picture.GetLowerDisplay(group + i).SetKey(KeyOf(shown, lowerKind, i));

    if (m_KeySet == nullptr)
        m_Cells.grid.setVisible(false);
    else
    {
        m_Cells.grid.setVisible(true);
        // Both rows count their keys from 0 within their own set, so selected key 6 is position 2
        // of the lower set.
        const int position = k % 4;
        // If the set is shorter than the position, the cells keep their earlier values and are
        // just placed.
        if (position < m_KeySet->GetCount())
            m_Cells.ShowKey(*m_KeySet->GetKey(position),
                            PageRoleIOConfig_KeySetCells::GetRestrictions(lockMode, k, alternate, false));
        m_Cells.PlaceCells();
    }

    if (auto* list = findParentComponentOfClass<PageRoleIOConfig_PanelList>())
        list->TrigRecalcLayout();
}

void PageRoleIOConfig_PanelEditor_Role_KeySets_SpeakerStation::OnChange(EditionCallbackSource* source)
{
    if (m_Role == nullptr || m_KeySet == nullptr)
        return;
    // Has to use the same modulo as _UpdateSettings, or an edit would land in a different key from
    // the one shown.
    const int position = m_Picture.GetSelectedKey() % 4;
    if (position >= m_KeySet->GetCount())
        return;
    m_Cells.ApplyEdit(source, *m_KeySet->GetKey(position));
}

void PageRoleIOConfig_PanelEditor_Role_KeySets_SpeakerStation::resized()
{
    m_Picture.setBounds(0, 0, getWidth(), PictureHeight);
    // The grid takes what is left below the picture, and gets height 0 when the page is lower than
    // the picture.
    m_Cells.grid.setBounds(0, m_Picture.getBottom(), getWidth(), juce::jmax(0, getHeight() - PictureHeight));
    m_Cells.grid.resized();
    m_Picture.toFront(false);
}
