#pragma once

#include "document/SystemFile.h"
#include "tool/pages/InfoComponent.h"
#include "widgets/lists/MultiColumnList.h"
#include "widgets/lists/SingleChildSelector.h"

class PageSystemAssets;

/** The list of the system assets page: every asset of the document, grouped by kind under a header, each in a
    row with icon, name editor and delete button; a hint takes its place while there is nothing to list. It is
    the model of its own multi-column list. Message thread. */
class PageSystemAssets_AssetList : public SingleChildSelector, public MultiColumnListBoxModel
{
public:
    explicit PageSystemAssets_AssetList(PageSystemAssets& page);
    ~PageSystemAssets_AssetList() override;

    /** Stores the document and shows its assets, or the hint. */
    void OnSystemConfigDataChange(SystemFile::Ptr system);

    int getListBoxItemCount() override;
    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, int column, int line,
                          bool selected) override;
    juce::Component* refreshListBoxItemComponent(int row, bool selected, juce::Component* existing,
                                                 int& groupId) override;
    bool notifyListBoxSelectionChanged(int row, bool doubleClick) override;
    bool CanSwitchToAnotherContext() override { return true; }

    /** Scrolls to the first asset of the kind and selects it; nothing when the kind has none. */
    void ScrollToShowDataTypeAndSelectFirst(int dataType);
    /** Selects the first asset of exactly that name; nothing when none has it. */
    void SelectItem(const juce::String& name);
    /** Deletes the asset through the document (asking first unless skipConfirmation), then selects nothing. */
    void DeleteItem(KDataListBaseItem::Ptr asset, bool skipConfirmation);
    /** The asset shown in that row, or null. */
    KDataListBaseItem::Ptr _GetAsset(int row) const;

    void paint(juce::Graphics& g) override;
    void resized() override;

    MultiColumnList& GetList() noexcept { return m_List; }
    InfoComponent& GetHint() noexcept { return m_Hint; }
    const SystemFile::Ptr& GetSystemFile() const noexcept { return m_SystemFile; }

    static constexpr int RowHeight = 70;
    static constexpr int MinimumColumnWidth = 295;
    static const char* const HintText;

private:
    /** The document's lists in the order the rows show them, each with whether the rows show it now. */
    juce::Array<DataListHandle*> _GetShownLists() const;
    void _LayOutList();

    PageSystemAssets& m_Page;
    SystemFile::Ptr m_SystemFile;
    InfoComponent m_Hint;
    MultiColumnList m_List { this };

    JUCE_DECLARE_NON_COPYABLE(PageSystemAssets_AssetList)
};
