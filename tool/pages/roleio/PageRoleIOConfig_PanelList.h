#pragma once

#include "document/SystemFile.h"
#include "tool/pages/InfoComponent.h"
#include "tool/pages/roleio/PageRoleIOConfig_PanelEditor.h"
#include "widgets/lists/MultiColumnList.h"
#include "widgets/lists/Widget.h"

/** The middle area of the role and I/O settings page: for the chosen entry its title and one row per item of
    the document (roles of a device kind, front or back I/O settings of a device kind, or the connect patches),
    with the editor frame of the selected item right below the rows; a hint stands in for the rows while there
    are none or no entry is chosen. Message thread. */
class PageRoleIOConfig_PanelList : public Widget, public MultiColumnListBoxModel
{
public:
    PageRoleIOConfig_PanelList();
    ~PageRoleIOConfig_PanelList() override;

    /** Stores the document; true when it is the object the list already had. */
    bool SetSystemFile(SystemFile::Ptr system);
    const SystemFile::Ptr& GetSystemFile() const noexcept { return m_SystemFile; }

    /** Chooses the entry (a DeviceConfigPageEntries value): title, rows, hint and the selected row. */
    void SetRoleIOEntry(int entry);
    int GetRoleIOEntry() const noexcept { return m_CurrentEntry; }

    /** Selects the first row whose item has exactly that name, otherwise no row. */
    void SelectItem(const juce::String& internalName);
    /** Copies the item into the document under a new name and selects the copy. */
    void DuplicateItem(KDataListBaseItem::Ptr item);

    int GetSelectedRow() const noexcept { return m_List.content.m_SelectedIndex; }
    /** Sets the selected row without asking anybody. */
    void SetSelectedRow(int row);
    /** Recomputes the rows (the selected row index stays as it is). */
    void UpdateRows();
    /** Tells the editor frame about the selected row again (after the document object changed). */
    void AnnounceSelection();

    /** The item at a row of the current entry's list, or null; `onlyItem` tells whether it is the list's only
        item (true also when there is no item). */
    KDataListBaseItem::Ptr _GetAsset(int row, bool& onlyItem) const;
    void _UpdateEditorPosition();

    void SetTitle(const juce::String& title);
    juce::String GetTitle() { return GetTitleBar().m_Title; }

    InfoComponent& GetHint() noexcept { return m_Hint; }
    PageRoleIOConfig_PanelEditor& GetEditorFrame() noexcept { return m_EditorFrame; }
    MultiColumnList& GetList() noexcept { return m_List; }

    void OnResized(juce::Rectangle<int> contentArea) override;

    int getListBoxItemCount() override;
    void paintListBoxItem(int index, juce::Graphics& g, int width, int height, int column, int row,
                          bool selected) override;
    juce::Component* refreshListBoxItemComponent(int index, bool selected, juce::Component* existing,
                                                 int& groupId) override;
    bool notifyListBoxSelectionChanged(int index, bool doubleClick) override;

    static constexpr int RowHeight = 70;
    static constexpr int ColumnWidth = 295;

    static const char* const SelectDevicesHint;

private:
    /** The document's list behind the current entry, as plain item pointers (empty without one). */
    juce::Array<KDataListBaseItem*> _GetEntryItems() const;
    /** The height the rows need at that width. */
    int _GetContentHeight(int width);

    juce::String _DuplicateIOSettingsFront(const KIOSettingsFront& source);
    juce::String _DuplicateIOSettingsBack(const KIOSettingsBack& source);

    SystemFile::Ptr m_SystemFile;
    InfoComponent m_Hint;
    MultiColumnList m_List { this };
    PageRoleIOConfig_PanelEditor m_EditorFrame;
    int m_CurrentEntry = -1;
    juce::Rectangle<int> m_Area;

    JUCE_DECLARE_NON_COPYABLE(PageRoleIOConfig_PanelList)
};
