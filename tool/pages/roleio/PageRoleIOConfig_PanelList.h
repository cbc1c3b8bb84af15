#pragma once

#include "document/SystemFile.h"
#include "tool/pages/InfoComponent.h"
#include "tool/pages/roleio/PageRoleIOConfig_PanelEditor.h"
#include "widgets/lists/Widget.h"

/** The middle area of the role and I/O settings page: for the chosen entry its title, the hint that stands in
    for missing rows, and the editor frame. The rows themselves are not built yet: the list keeps the selected
    row index and the name last asked to be selected. Message thread. */
class PageRoleIOConfig_PanelList : public Widget
{
public:
    PageRoleIOConfig_PanelList();
    ~PageRoleIOConfig_PanelList() override;

    /** Stores the document; true when it is the object the list already had. */
    bool SetSystemFile(SystemFile::Ptr system);
    const SystemFile::Ptr& GetSystemFile() const noexcept { return m_SystemFile; }

    /** Chooses the entry (a DeviceConfigPageEntries value) and refreshes the title and the hint. */
    void SetRoleIOEntry(int entry);
    int GetRoleIOEntry() const noexcept { return m_CurrentEntry; }

    /** Selects the item of that name among the entry's items (none found: no selection). */
    void SelectItem(const juce::String& internalName);
    int GetSelectedRow() const noexcept { return m_SelectedRow; }
    void SetSelectedRow(int row) noexcept { m_SelectedRow = row; }
    const juce::String& GetSelectedName() const noexcept { return m_SelectedName; }

    /** The items the chosen entry lists in the document. */
    juce::Array<KDataListBaseItem*> GetEntryItems() const;

    void SetTitle(const juce::String& title);
    juce::String GetTitle() { return GetTitleBar().m_Title; }

    InfoComponent& GetHint() noexcept { return m_Hint; }
    PageRoleIOConfig_PanelEditor& GetEditorFrame() noexcept { return m_EditorFrame; }
    /** The list of rows: shown in place of the hint while the entry has items. */
    juce::Component& GetList() noexcept { return m_List; }

    void OnResized(juce::Rectangle<int> contentArea) override;

    static const char* const SelectDevicesHint;

private:
    SystemFile::Ptr m_SystemFile;
    InfoComponent m_Hint;
    juce::Component m_List;
    PageRoleIOConfig_PanelEditor m_EditorFrame;
    int m_CurrentEntry = -1;
    int m_SelectedRow = -1;
    juce::String m_SelectedName;

    JUCE_DECLARE_NON_COPYABLE(PageRoleIOConfig_PanelList)
};
