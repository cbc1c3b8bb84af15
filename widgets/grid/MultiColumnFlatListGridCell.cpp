#include "widgets/grid/MultiColumnFlatListGridCell.h"

namespace
{
constexpr int kMultiColumnCellRowHeight = 35;
} // namespace

MultiColumnFlatListGridCell::MultiColumnFlatListGridCell(EditionCallback* callback, int helpId)
    : m_List(callback, this, helpId)
{
    addAndMakeVisible(m_List);
}

int MultiColumnFlatListGridCell::GetExpectedHeight(int)
{
    if (! m_List.HasItems())
        return 0;
    // One row per two items, rounded up, so that an odd last item is not cut off.
    return kMultiColumnCellRowHeight * ((m_List.GetNumItems() + 1) / 2);
}
