/*
 * Switches the right side of the page between three panes according to the selected entry, and
 * passes document changes on to them. The selector is updated first, because its selection decides
 * what the item list shows. Wireless users have their own list inside the KWLAN editor, so the
 * checks before leaving and the selection of a new user first find out which list is on show.
 * Editing is enabled only for a document that is present and not controlled elsewhere.
 */
#include "tool/pages/system/PageSystemConfig.h"

#include "foundation/QuestionAsker.h"
#include "tool/pages/PageIDs.h"
#include "tool/pages/look/MyLayoutManager.h"
#include "tool/pages/system/PageSystemLayout.h"
#include "tool/pages/system/SystemConfigPageEntries.h"

PageSystemConfig::PageSystemConfig() : PageBase(PageID_SystemConfiguration)
{
    addAndMakeVisible(m_Selector);
    addAndMakeVisible(m_GlobalSettings);
    // This pane and the next start hidden; OnSectionSelectorChange later keeps exactly one of the
    // three visible.
    addChildComponent(m_PanelList);
    addChildComponent(m_KWLANEditor);
}

PageSystemConfig::~PageSystemConfig() = default;

bool PageSystemConfig::_IsEditable() const
{
    const auto& system = GetSystemFile();
    return system != nullptr && ! system->m_ControlledElsewhere;
}

int PageSystemConfig::GetSelectedEntry() const
{
    const auto* item = m_Selector.GetSelectedItem();
    // SCPE_None stands for no selection, so callers need no null check.
    return item != nullptr ? item->GetEntryID() : (int) SCPE_None;
}

void PageSystemConfig::OnSystemConfigDataChange()
{
    const auto& system = GetSystemFile();
    const bool editable = _IsEditable();
    m_Selector.OnSystemConfigDataChange(system);
    m_Selector.setEnabled(editable);

    // Read after the selector has taken the new document, since that update may affect the
    // selection.
    const int entry = GetSelectedEntry();
    // The wireless entry is served by the KWLAN editor, so the item list keeps its former entry
    // meanwhile.
    if (entry != SCPE_WirelessApp)
        m_PanelList.SetConfigEntry(entry);
    m_PanelList.OnSystemConfigDataChange(system);
    m_PanelList.setEnabled(editable);

    m_GlobalSettings.OnSystemConfigDataChange(system);
    m_GlobalSettings.setEnabled(editable);
    // The bounds have not changed, so JUCE would not call resized by itself; the direct call lays
    // the pane out for the new data. A hidden pane gets this when it is shown.
    if (m_GlobalSettings.isVisible())
        m_GlobalSettings.resized();

    m_KWLANEditor.OnSystemConfigDataChange(system);
    m_KWLANEditor.setEnabled(editable);
    if (m_KWLANEditor.isVisible())
        m_KWLANEditor.resized();
}

void PageSystemConfig::OnPageActivated()
{
    // Keeps an existing selection when the user returns to the page; the global settings are
    // chosen only while nothing is selected.
    if (m_Selector.m_SelectedIndex >= 0 || ! IsSectionChangeAllowed(&m_Selector))
        return;
    m_Selector.SelectIndex(m_Selector.FindEntryIndex(SCPE_GlobalSettings), true, true);
}

void PageSystemConfig::OnPageDeactivated() {}

void PageSystemConfig::OnSectionSelectorChange(SectionSelector*)
{
    const int entry = GetSelectedEntry();
    if (entry == SCPE_GlobalSettings)
    {
        m_GlobalSettings.setVisible(true);
        m_GlobalSettings.resized();
        m_PanelList.setVisible(false);
        m_KWLANEditor.setVisible(false);
    }
    else if (entry == SCPE_WirelessApp)
    {
        m_GlobalSettings.setVisible(false);
        m_PanelList.setVisible(false);
        m_KWLANEditor.setVisible(true);
        m_KWLANEditor.resized();
    }
    else
    {
        // Reached by any other entry, SCPE_None included. The list gets its entry before it
        // becomes visible, so it does not appear with the former one.
        m_GlobalSettings.setVisible(false);
        m_PanelList.SetConfigEntry(entry);
        m_PanelList.setVisible(true);
        m_KWLANEditor.setVisible(false);
    }
}

bool PageSystemConfig::IsSectionChangeAllowed(SectionSelector*)
{
    return CanSwitchToAnotherContext(false);
}

// Asks only the pane on show and negates its answer, as CanBeDeactivated returns true when leaving
// is fine. The global settings never hold the user back, nor does the wireless entry while its
// user list is hidden.
bool PageSystemConfig::IsEditorPreventingContextSwitch(juce::String& reason)
{
    if (m_GlobalSettings.isVisible())
        return false;
    if (auto* users = _GetShownUserList())
        return ! users->CanBeDeactivated(reason);
    if (GetSelectedEntry() == SCPE_WirelessApp)
        return false;
    return ! m_PanelList.CanBeDeactivated(reason);
}

PageSystemConfig_PanelList* PageSystemConfig::_GetShownUserList()
{
    // In JUCE isVisible reports a component's own flag and not that of its parents, so the editor
    // and the list inside it are both tested.
    if (m_KWLANEditor.isVisible() && m_KWLANEditor.GetUserList().isVisible())
        return &m_KWLANEditor.GetUserList();
    return nullptr;
}

void PageSystemConfig::AddNewAsset(int)
{
    if (m_GlobalSettings.isVisible() || GetSystemFile() == nullptr)
        return;
    auto* users = _GetShownUserList();
    // An open editor is asked first, because selecting the new user would take its place while it
    // may hold a value that cannot be left.
    if (users != nullptr && users->GetEditorFrame().isVisible())
        if (auto* editor = users->GetEditorFrame().GetCurrentEditor())
        {
            juce::String reason;
            if (! editor->CanBeDeactivated(reason))
            {
                // A plus that silently does nothing looks broken: say what keeps the new user from coming.
                if (reason.isNotEmpty())
                    QuestionAsker::Message(QuestionAsker::IconWarning, juce::translate(InvalidActionTitle),
                                           juce::translate(InvalidActionText) + reason, juce::translate("OK"));
                return;
            }
        }

    // The document may show its limit message, in whose loop the page may be rebuilt.
    const SystemFile::Ptr system = GetSystemFile();
    const juce::String name = system->AddNewAsset(DT_WirelessUser);
    // Brings the lists up to date at once, so that they contain the new user when SelectItem looks
    // for the name.
    OnSystemConfigDataChange();
    // Asked again instead of reusing the pointer from above, because the visible list may have
    // changed during the call.
    if (auto* shown = _GetShownUserList())
        shown->SelectItem(name);
    else
        m_PanelList.SelectItem(name);
}

int PageSystemConfig::_GetSectionColumnWidth() const
{
    if (auto* layout = dynamic_cast<MyLayoutManager*>(KLayoutManager::GetDefault()))
        if (layout->m_PageStart > PageSystemLayout::ColumnMargin)
            return layout->m_PageStart;
    return PageSystemLayout::FallbackColumnWidth;
}

void PageSystemConfig::OnResized(juce::Rectangle<int> r)
{
    // If the column were 300 wide, the margin 20 and the gap 10, an area of 1000 would give the
    // selector 280 and the panes 710. The lower bound of 0 prevents negative widths in a narrow
    // window.
    const int selectorWidth = juce::jmax(0, _GetSectionColumnWidth() - PageSystemLayout::ColumnMargin);
    m_Selector.setBounds(r.getX(), r.getY(), selectorWidth, m_Selector.GetExpectedHeight());
    m_PanelList.setBounds(m_Selector.getRight() + PageSystemLayout::ColumnGap, r.getY(),
                          juce::jmax(0, r.getWidth() - selectorWidth - PageSystemLayout::ColumnGap), r.getHeight());
    // The three panes share one rectangle, as only one of them is shown at a time.
    m_GlobalSettings.setBounds(m_PanelList.getBounds());
    m_KWLANEditor.setBounds(m_PanelList.getBounds());
}
