#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Base of every grid cell: a component that knows how tall it wants to be for a width. The grid calls
    GetExpectedHeight with its column width; cells answer cheaply and without changing themselves.
    Cells belong to whoever made them. Message thread. */
class KGridCell : public juce::Component
{
public:
    virtual int GetExpectedHeight(int width) = 0;
    virtual void SetSelected(bool selected) = 0;

    /** The grid draws a separator line along the cell's top edge (a cell that opens a new group). */
    bool m_TopSeparator = false;

    /** The editor cells' layout: their left and right margin, and the height of a one-line cell. */
    static constexpr int kCellMargin = 20;
    static constexpr int kOneLineCellHeight = 35;
};
