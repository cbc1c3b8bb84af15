/*
 * Connects the app picture with the cells that edit the key selected on it. A press on the picture
 * arrives in OnDeviceButton and leads to _UpdateSettings, which chooses the main or alternate key
 * set, fills the displays and shows the selected key. An edit takes the other way, from the cells
 * through OnChange into that same key. Both ways share m_KeySet, so _UpdateSettings has to run
 * after SetRole before edits can reach the new role.
 */
#include "tool/pages/roleio/PageRoleIOConfig_PanelEditor_Role_KeySets_KWLAN.h"

#include "tool/pages/roleio/PageRoleIOConfig_PanelList.h"

PageRoleIOConfig_PanelEditor_Role_KeySets_KWLAN::PageRoleIOConfig_PanelEditor_Role_KeySets_KWLAN()
    : m_Picture(*this), m_Cells(this, true)
{
    addAndMakeVisible(m_Cells.grid);
    addAndMakeVisible(m_Picture);
    // No role is set yet, so this first call hides the picture and the grid.
    _UpdateSettings();
}

PageRoleIOConfig_PanelEditor_Role_KeySets_KWLAN::~PageRoleIOConfig_PanelEditor_Role_KeySets_KWLAN() = default;

void PageRoleIOConfig_PanelEditor_Role_KeySets_KWLAN::SetRole(KRole::Ptr role, SystemFile* system)
{
    m_Role = std::move(role);
    m_pSystemFile = system;
}

void PageRoleIOConfig_PanelEditor_Role_KeySets_KWLAN::OnDeviceButton()
{
    _UpdateSettings();
}

void PageRoleIOConfig_PanelEditor_Role_KeySets_KWLAN::_UpdateSettings()
{
    const int k = m_Picture.GetSelectedKey();
    const bool alternate = m_Picture.IsAltView();
    const bool ready = m_Role != nullptr && m_pSystemFile != nullptr;

    KKeySet::Ptr mainKeys, alternateKeys;
    if (ready)
    {
        m_Cells.UpdateDestinations(*m_pSystemFile, *m_Role, ! alternate, true, alternate, false, false);
        m_Cells.SetDestinationCaption(! alternate);
        mainKeys = m_Role->GetKeyset(DT_KWLANMainKeySet);
        alternateKeys = m_Role->GetKeyset(DT_KWLANAltKeySet);
        m_KeySet = alternate ? alternateKeys : mainKeys;
        m_Picture.setVisible(true);
    }
    else
    {
        m_Picture.setVisible(false);
        m_KeySet = nullptr;
    }

    // Displays are numbered from 1 and keys from 0, so alternate display 3 shows key 2. The view
    // in use decides whether four or two displays are filled.
    if (alternate)
        for (int i = 0; i < 4; ++i)
            m_Picture.GetAlternateDisplay(i + 1).SetKey(PageRoleIOConfig_KeySetCells::GetKey(alternateKeys.get(), i));
    else
        for (int i = 0; i < 2; ++i)
            m_Picture.GetMainDisplay(i + 1).SetKey(PageRoleIOConfig_KeySetCells::GetKey(mainKeys.get(), i));

    if (m_KeySet == nullptr)
        m_Cells.grid.setVisible(false);
    else
    {
        m_Cells.grid.setVisible(true);
        // A selection outside the key set leaves the cells' values as they were; the cells are
        // still placed.
        if (k >= 0 && k < m_KeySet->GetCount())
            m_Cells.ShowKey(*m_KeySet->GetKey(k), {});
        m_Cells.PlaceCells();
    }

    // The search finds no list while the page has no parent, as in the constructor, and the
    // request is then skipped.
    if (auto* list = findParentComponentOfClass<PageRoleIOConfig_PanelList>())
        list->TrigRecalcLayout();
}

void PageRoleIOConfig_PanelEditor_Role_KeySets_KWLAN::OnChange(EditionCallbackSource* source)
{
    if (m_Role == nullptr || m_KeySet == nullptr)
        return;
    const int k = m_Picture.GetSelectedKey();
    // The same range check as in _UpdateSettings, so an edit is dropped when the selection has no
    // key behind it.
    if (k < 0 || k >= m_KeySet->GetCount())
        return;
    m_Cells.ApplyEdit(source, *m_KeySet->GetKey(k));
}

void PageRoleIOConfig_PanelEditor_Role_KeySets_KWLAN::resized()
{
    // The grid gets the whole area and the picture covers its left half; the picture was added
    // later and so lies on top.
    m_Cells.grid.setBounds(getLocalBounds());
    m_Cells.grid.resized();
    m_Picture.setBounds(0, 0, getWidth() / 2, getHeight());
}
