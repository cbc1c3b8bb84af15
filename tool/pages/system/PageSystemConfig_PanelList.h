#pragma once

#include "tool/pages/EnhWidget.h"
#include "tool/pages/InfoComponent.h"
#include "tool/pages/system/PageSystemConfig_PanelEditor.h"
#include "widgets/lists/MultiColumnList.h"

/** The right side of the system configuration page for an entry with items: the entry's title, one row per
    item of the document (talk-to-many groups, controls, program inputs, public addresses or wireless users)
    and the editor frame of the selected item right below the rows; a hint stands in for the rows while there
    are none. It asks the shown editor before another row is selected. Message thread. */
class PageSystemConfig_PanelList : public EnhWidget, public MultiColumnListBoxModel
{
public:
    PageSystemConfig_PanelList();
    ~PageSystemConfig_PanelList() override;

    /** Chooses the entry (a SystemConfigPageEntries value): title, hint, rows and the selected row. */
    void SetConfigEntry(int entry);
    int GetConfigEntry() const noexcept { return m_CurrentEntry; }

    /** Selects the first row whose item has exactly that name, otherwise no row. */
    void SelectItem(const juce::String& internalName);
    /** Deletes the item through the document (asking first unless `skipConfirmation`) and selects nothing. */
    void DeleteItem(KDataListBaseItem::Ptr item, bool skipConfirmation);
    /** False while the shown editor or the wireless-user rule keeps the user here; `reason` then says why. */
    bool CanBeDeactivated(juce::String& reason);

    /** The item at a row of the current entry's list, or null. */
    KDataListBaseItem::Ptr _GetAsset(int row) const;
    void _UpdateEditorPosition();

    void OnSystemConfigDataChange(SystemFile::Ptr system) override;
    void OnResized(juce::Rectangle<int> contentArea) override;

    int getListBoxItemCount() override;
    void paintListBoxItem(int index, juce::Graphics& g, int width, int height, int column, int row,
                          bool selected) override;
    juce::Component* refreshListBoxItemComponent(int index, bool selected, juce::Component* existing,
                                                 int& groupId) override;
    bool notifyListBoxSelectionChanged(int index, bool doubleClick) override;

    const SystemFile::Ptr& GetSystemFile() const noexcept { return m_SystemFile; }
    int GetSelectedRow() const noexcept { return m_List.content.m_SelectedIndex; }
    juce::String GetTitle() { return GetTitleBar().m_Title; }
    InfoComponent& GetHint() noexcept { return m_Hint; }
    MultiColumnList& GetList() noexcept { return m_List; }
    PageSystemConfig_PanelEditor& GetEditorFrame() noexcept { return m_EditorFrame; }

    static constexpr int RowHeight = 70;
    static constexpr int ColumnWidth = 295;

    static const char* const AtLeastOneUserText;

private:
    void _SetTitle(const juce::String& title);
    /** The document's list behind the current entry, as plain item pointers (empty without one). */
    juce::Array<KDataListBaseItem*> _GetEntryItems() const;
    int _GetContentHeight(int width);

    SystemFile::Ptr m_SystemFile;
    InfoComponent m_Hint;
    MultiColumnList m_List { this };
    PageSystemConfig_PanelEditor m_EditorFrame;
    int m_CurrentEntry = -1;
    juce::Rectangle<int> m_Area;

    JUCE_DECLARE_NON_COPYABLE(PageSystemConfig_PanelList)
};
