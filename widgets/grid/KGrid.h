#pragma once

#include "foundation/ThrottledUpdater.h"
#include "widgets/grid/KGridCell.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The toolkit's scrolling form layout: a viewport whose content is a table of cells in equal-width columns.
    Each row is as tall as its tallest single-row cell; a cell may span rows or fill the rest of the height.
    The content paints a checkerboard behind the cells and separator lines over them, and lays itself out
    again 100 ms after a burst of structural changes. The grid owns only the empty cells it makes.
    Message thread. */
class KGrid : public juce::Viewport
{
public:
    KGrid();
    ~KGrid() override;

    /** Puts the cell into the column at the first free row: span 1 for one row, n for n rows, -1 to fill the
        rest of the height. A null cell only makes sure the column exists. */
    void AddCellToColumn(int column, KGridCell* cell, int rowSpan);

    /** Removes every row (detaching the callers' cells, deleting the grid's own) and leaves one empty row. */
    void ClearLayout(int columns);

    /** Takes the cell of one column out of every row (detaching the callers' cells, deleting the grid's own);
        the rows and the other columns' cells stay, and the column fills again from its first row. */
    void ClearColumn(int column);

    /** Fills the empty slots at the bottom of every column with empty cells. */
    void AlignAllColumns();

    /** The height all rows need at this width, without scrolling. */
    virtual int GetExpectedHeight(int width);

    void resized() override;

    int GetColumnCount() const { return m_ColumnCount; }
    int GetRowCount() const { return m_RowCount; }
    /** The cell starting in a slot, or null (empty, continuation or deleted). */
    KGridCell* GetCellAt(int row, int column) const;
    /** The height the last layout gave a row. */
    int GetRowHeight(int row) const;
    juce::Component& GetContent() { return m_Content; }

protected:
    void _EnsureSize(int columns, int rows);

private:
    struct CellContainer
    {
        CellContainer(KGridCell* cell, bool owned, int rowSpan);
        ~CellContainer();

        juce::WeakReference<juce::Component> cell;
        bool owned;
        int rowSpan;
    };

    struct RowContainer
    {
        juce::OwnedArray<CellContainer> cells;
        int height = 0;
    };

    class Content : public juce::Component
    {
    public:
        Content() = default;
        void resized() override;
        void paint(juce::Graphics& g) override;
        void paintOverChildren(juce::Graphics& g) override;

        juce::OwnedArray<RowContainer> rows;
    };

    class AutoResizer : public ThrottledUpdater
    {
    public:
        explicit AutoResizer(KGrid& grid) : ThrottledUpdater("KGrid::AutoResizer", TTS_100ms), m_Grid(grid) {}
        ~AutoResizer() override { _SetClosing(); }
        void HandleThrottleUpdater() override { m_Grid.resized(); }

    private:
        KGrid& m_Grid;
    };

    static int _ColumnWidth(int width, int columns);
    static int _CellHeight(const CellContainer* slot, int columnWidth);
    void _SetSlot(int row, int column, CellContainer* slot);

    int m_ColumnCount = 0;
    int m_RowCount = 0;
    Content m_Content;
    AutoResizer m_AutoResizer { *this }; // after the content: destroyed (and closed) first

    JUCE_DECLARE_NON_COPYABLE(KGrid)
};
