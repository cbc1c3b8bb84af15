/*
 * Keeps form cells in rows of slots and lays them out in equal columns inside a viewport. Adding
 * or clearing cells changes the slot table and triggers a delayed resize, which measures the rows,
 * sizes the content and then places the cells. A null slot is free, while a slot whose container
 * has no cell is taken by a spanning cell from above. Destroying a container is what detaches or
 * deletes its cell, so removing slots or rows is enough to clean up.
 */
#include "widgets/grid/KGrid.h"

#include "widgets/look/ColourPalette.h"
#include "widgets/grid/KEmptyGridCell.h"

namespace
{
constexpr int kColumnGap = 2;
const juce::Colour kSeparatorColour(0xFF1F2426);
} // namespace

//==============================================================================
KGrid::CellContainer::CellContainer(KGridCell* c, bool isOwned, int span) : cell(c), owned(isOwned), rowSpan(span) {}

// The reference is weak, so a cell its owner has already deleted reads as null and is left alone.
KGrid::CellContainer::~CellContainer()
{
    juce::Component* live = cell.get();
    if (live == nullptr)
        return;
    if (owned)
    {
        // A JUCE component removes itself from its parent when deleted, so no separate detaching
        // is needed.
        delete live;
        return;
    }
    // The owner's cell survives; it only leaves the grid.
    if (auto* parent = live->getParentComponent())
        parent->removeChildComponent(live);
}

//==============================================================================
KGrid::KGrid() : juce::Viewport(juce::String())
{
    // False keeps the viewport from deleting the content, which is a member of the grid.
    setViewedComponent(&m_Content, false);
}

KGrid::~KGrid()
{
    // Rows go first so the owners' cells are detached while the content still exists.
    m_Content.rows.clear();
    // The members are destroyed before the viewport base, so the viewport must let go of the
    // content now.
    setViewedComponent(nullptr, false);
}

KGridCell* KGrid::GetCellAt(int row, int column) const
{
    // OwnedArray returns null for an index out of range, so bad rows or columns give null as well.
    if (auto* rowContainer = m_Content.rows[row])
        if (auto* slot = rowContainer->cells[column])
            return dynamic_cast<KGridCell*>(slot->cell.get());
    return nullptr;
}

int KGrid::GetRowHeight(int row) const
{
    auto* rowContainer = m_Content.rows[row];
    return rowContainer != nullptr ? rowContainer->height : 0;
}

// Grows the table and pads each row to the same number of slots. Columns never shrink here, and
// surplus rows are not removed, so callers pass at least the present row count; ClearLayout
// empties the table first to get a smaller one.
void KGrid::_EnsureSize(int columns, int rows)
{
    const int newColumns = juce::jmax(m_ColumnCount, columns);
    for (int r = 0; r < rows; ++r)
    {
        RowContainer* row = m_Content.rows[r];
        if (row == nullptr)
            row = m_Content.rows.add(new RowContainer());
        while (row->cells.size() < newColumns)
            row->cells.add(nullptr);
        while (row->cells.size() > newColumns)
            row->cells.removeLast();
    }
    m_ColumnCount = newColumns;
    m_RowCount = rows;
    m_AutoResizer.TriggerUpdate();
}

void KGrid::_SetSlot(int row, int column, CellContainer* slot)
{
    // The array takes ownership of the new container and deletes the one it replaces. The row must
    // exist already.
    m_Content.rows[row]->cells.set(column, slot, true);
}

void KGrid::AddCellToColumn(int column, KGridCell* cell, int rowSpan)
{
    // Also widens the existing rows, so the search below can index this column in each of them.
    _EnsureSize(column + 1, m_RowCount);
    if (cell == nullptr)
        return;

    // Stays one past the last row when the column has no free slot, which makes the cell open a
    // new row.
    int target = m_RowCount;
    for (int r = 0; r < m_RowCount; ++r)
    {
        if (m_Content.rows[r]->cells[column] == nullptr)
        {
            target = r;
            break;
        }
    }

    // A span of 0 counts as 1; a fill cell for a column without a free row gets a new row of its own.
    if (rowSpan == 0)
        rowSpan = 1;
    if (rowSpan > 0)
    {
        // With four rows, a cell of span 3 starting at row 2 needs rows 2 to 4, so the table grows
        // to five.
        _EnsureSize(m_ColumnCount, juce::jmax(m_RowCount, target + rowSpan));
        // addChildComponent does not make a component visible, so that is done separately.
        cell->setVisible(true);
        m_Content.addChildComponent(cell);
        _SetSlot(target, column, new CellContainer(cell, false, rowSpan));
        // These containers hold no cell and add no height, but being non-null they stop later
        // cells from landing under the span.
        for (int r = target + 1; r < target + rowSpan; ++r)
            _SetSlot(r, column, new CellContainer(nullptr, true, 1));
        return;
    }

    if (target >= m_RowCount)
        _EnsureSize(m_ColumnCount, target + 1);
    cell->setVisible(true);
    m_Content.addChildComponent(cell);
    // Any negative span is stored as -1; the layout tests only the sign.
    _SetSlot(target, column, new CellContainer(cell, false, -1));
}

void KGrid::ClearLayout(int columns)
{
    for (int r = m_Content.rows.size(); --r >= 0;)
        m_Content.rows.remove(r);
    // Without this reset the old column count would survive, because _EnsureSize keeps the larger
    // of the two.
    m_ColumnCount = 0;
    m_RowCount = 0;
    _EnsureSize(columns, 1);
}

void KGrid::ClearColumn(int column)
{
    if (column < 0 || column >= m_ColumnCount)
        return;
    // Setting a slot to null deletes its container, and that releases the cell.
    for (auto* row : m_Content.rows)
        if (column < row->cells.size())
            row->cells.set(column, nullptr, true);
    m_AutoResizer.TriggerUpdate();
}

void KGrid::AlignAllColumns()
{
    for (int c = 0; c < m_ColumnCount; ++c)
    {
        // Runs from the bottom up and stops at the first taken slot, so free slots above that one
        // are not filled.
        for (int r = m_RowCount; --r >= 0;)
        {
            if (m_Content.rows[r]->cells[c] != nullptr)
                break;
            auto* empty = new KEmptyGridCell();
            empty->setVisible(true);
            m_Content.addChildComponent(empty);
            // Columns are handled from left to right, so a separator is carried on from filler to
            // filler across the row.
            if (c > 0)
                if (auto* left = GetCellAt(r, c - 1))
                    empty->m_TopSeparator = left->m_TopSeparator;
            _SetSlot(r, c, new CellContainer(empty, true, 1));
        }
    }
}

int KGrid::_ColumnWidth(int width, int columns)
{
    // There is one gap fewer than columns: 302 pixels in 3 columns give (302 - 6 + 2) / 3 = 99,
    // and the odd pixel is left at the right.
    return columns > 0 ? (width - kColumnGap * columns + kColumnGap) / columns : 0;
}

int KGrid::_CellHeight(const CellContainer* slot, int columnWidth)
{
    // Spanning and fill cells do not stretch a row; a row holding nothing else gets height 0.
    if (slot == nullptr || slot->rowSpan != 1)
        return 0;
    if (auto* cell = dynamic_cast<KGridCell*>(slot->cell.get()))
        return cell->GetExpectedHeight(columnWidth);
    return 0;
}

int KGrid::GetExpectedHeight(int width)
{
    if (m_Content.rows.isEmpty() || m_ColumnCount == 0)
        return 0;
    const int columnWidth = _ColumnWidth(width, m_ColumnCount);
    int total = 0;
    for (auto* row : m_Content.rows)
    {
        int height = 0;
        for (auto* slot : row->cells)
            height = juce::jmax(height, _CellHeight(slot, columnWidth));
        total += height;
    }
    return total;
}

void KGrid::resized()
{
    int w = getWidth();
    if (w == 0)
        return;
    int h = GetExpectedHeight(w);
    // When the rows reach the viewport's height, room is set aside for the scroll bar. The
    // narrower columns can change what cells ask for, so the height is measured again.
    if (h >= getHeight())
    {
        w -= juce::LookAndFeel::getDefaultLookAndFeel().getDefaultScrollbarWidth();
        h = GetExpectedHeight(w);
    }
    // The content is never shorter than the viewport, which lets fill cells reach the bottom edge.
    m_Content.setBounds(m_Content.getX(), m_Content.getY(), w, juce::jmax(h, getHeight()));
    juce::Viewport::resized(); // updates the visible area and scroll bars
    // setBounds lays the content out only when its size changes; cells added or removed at an
    // unchanged size need this direct call.
    m_Content.resized();
}

//==============================================================================
void KGrid::Content::resized()
{
    if (rows.isEmpty())
        return;
    const int n = rows.getFirst()->cells.size();
    const int c = KGrid::_ColumnWidth(getWidth(), n);
    auto columnX = [c](int j) { return j * (c + kColumnGap); };

    int y = 0;
    for (auto* row : rows)
    {
        int height = 0;
        for (auto* slot : row->cells)
            height = juce::jmax(height, KGrid::_CellHeight(slot, c));
        row->height = height;
        for (int j = 0; j < row->cells.size(); ++j)
        {
            CellContainer* slot = row->cells[j];
            // A spanning cell takes its first row's height times its span: three rows of 35 pixels
            // give 105.
            if (slot != nullptr && slot->rowSpan > 0)
                if (auto* cell = slot->cell.get())
                    cell->setBounds(columnX(j), y, c, slot->rowSpan * height);
        }
        y += height;
    }

    // Fill cells wait for a second pass because they need the final height: with 400 pixels in
    // all, one starting at y = 70 gets 330.
    const int H = juce::jmax(getHeight(), y);
    y = 0;
    for (auto* row : rows)
    {
        for (int j = 0; j < row->cells.size(); ++j)
        {
            CellContainer* slot = row->cells[j];
            if (slot != nullptr && slot->rowSpan < 0)
                if (auto* cell = slot->cell.get())
                    cell->setBounds(columnX(j), y, c, H - y);
        }
        y += row->height;
    }
}

void KGrid::Content::paint(juce::Graphics& g)
{
    for (int i = 0; i < rows.size(); ++i)
    {
        for (int j = 0; j < rows[i]->cells.size(); ++j)
        {
            CellContainer* slot = rows[i]->cells[j];
            if (slot == nullptr)
                continue;
            if (auto* cell = slot->cell.get())
            {
                // The colour follows the parity of the slot where the cell starts, so a spanning
                // cell is painted in one colour over its whole area.
                g.setColour(
                    findColour((i + j) % 2 == 0 ? CPID_WidgetOptionContent_Bkg0 : CPID_WidgetOptionContent_Bkg1));
                g.fillRect(cell->getBounds());
            }
        }
    }
}

void KGrid::Content::paintOverChildren(juce::Graphics& g)
{
    g.setColour(kSeparatorColour);
    if (rows.size() >= 2)
    {
        // The first row's cells decide where the column lines go, each over the full height; a
        // first-row slot without a cell draws none. The last column has no line on its right.
        const auto& first = rows.getFirst()->cells;
        for (int j = 0; j < first.size() - 1; ++j)
            if (CellContainer* slot = first[j])
                if (auto* cell = slot->cell.get())
                    g.fillRect(
                        juce::Rectangle<float>((float) cell->getRight() - 0.5f, 0.0f, 2.0f, (float) getHeight()));
    }
    for (auto* row : rows)
    {
        for (auto* slot : row->cells)
        {
            if (slot == nullptr)
                continue;
            if (auto* cell = dynamic_cast<KGridCell*>(slot->cell.get()))
                if (cell->m_TopSeparator)
                    g.fillRect(juce::Rectangle<float>((float) cell->getX(), (float) cell->getY() - 0.5f,
                                                      (float) cell->getWidth(), 2.0f));
        }
    }
}
