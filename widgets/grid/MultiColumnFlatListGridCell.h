#pragma once

#include "widgets/grid/KGridCell.h"
#include "widgets/lists/MultiColumnFlatList.h"

/** A MultiColumnFlatList as a form-grid cell (no caption); edits reach the page with the cell as source.
    It is as high as all rows of items need, so the last item shows. Message thread. */
class MultiColumnFlatListGridCell : public KGridCell, public EditionCallbackSource
{
public:
    MultiColumnFlatListGridCell(EditionCallback* callback, int helpId);

    void Update(KDropdownListItemCollection::Ptr items) { m_List.Update(items); }
    void SetInternalNames(const juce::StringArray& names) { m_List.SetInternalNames(names); }

    int GetExpectedHeight(int width) override;
    void SetSelected(bool) override {}
    void resized() override { m_List.setBounds(20, 0, getWidth() - 40, getHeight()); }

    MultiColumnFlatList m_List;

private:
    JUCE_DECLARE_NON_COPYABLE(MultiColumnFlatListGridCell)
};
