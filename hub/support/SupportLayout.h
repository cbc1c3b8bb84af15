#pragma once

#include "hub/support/SCTextEditor.h"
#include "widgets/grid/KDropdownListGridCell.h"
#include "widgets/grid/KGrid.h"

#include <initializer_list>

/** Lets the drop-down boxes of a support page start where its text fields do, at a third of the grid's width
    (the cell keeps 20 pixels each side around its list). */
inline void AlignListsWithFields(KGrid& grid, std::initializer_list<KDropdownListGridCell*> cells)
{
    constexpr int sideMargin = 20;
    const int width = grid.getMaximumVisibleWidth();
    if (width <= 2 * sideMargin)
        return;
    const float fraction = (float) (SCTextEditor::GetEditorX(width, 0) - sideMargin) / (float) (width - 2 * sideMargin);
    for (auto* cell : cells)
    {
        cell->dropdownList.labelWidthFraction = fraction;
        cell->dropdownList.resized();
    }
}
