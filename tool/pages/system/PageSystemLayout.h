#pragma once

/** The layout the system pages share. */
namespace PageSystemLayout
{
/** The left column ends ColumnMargin before the main window's page start; the content beside it starts
    ColumnGap after it. */
constexpr int ColumnMargin = 10;
constexpr int ColumnGap = 7;
/** The column's width before the first layout of the main window, when the layout manager has no page start
    yet. */
constexpr int FallbackColumnWidth = 300;

/** The rows of the item lists: the icon at RowIconX and the delete button RowDeleteFromRight before the right
    edge, both RowIconSize square, the name editor centred but never left of RowEditorMinX. */
constexpr int RowIconX = 25;
constexpr int RowIconSize = 25;
constexpr int RowEditorMinX = 75;
constexpr int RowDeleteFromRight = 50;
} // namespace PageSystemLayout
