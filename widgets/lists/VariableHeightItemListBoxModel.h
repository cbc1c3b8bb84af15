#pragma once

class VariableHeightItemBase;

/** Supplies the rows of a VariableHeightItemListBox. Message thread. */
class VariableHeightItemListBoxModel
{
public:
    virtual ~VariableHeightItemListBoxModel() = default;

    virtual int GetNumRows() = 0;

    /** The row component for the row: existing updated, or a new one (the model then deletes existing
        itself). Must answer a component for every row below GetNumRows. */
    virtual VariableHeightItemBase* RefreshComponentForRow(int row, bool selected,
                                                           VariableHeightItemBase* existing) = 0;
};
