#include "tests/widgets/ToolkitFixture.h"
#include "widgets/grid/KEmptyGridCell.h"
#include "widgets/grid/KGrid.h"

#include <memory>

using widgetstest::ToolkitTest;

namespace
{
/** A cell of a fixed expected height. */
struct FixedCell : KGridCell
{
    explicit FixedCell(int h) : height(h) {}
    int GetExpectedHeight(int width) override
    {
        lastWidth = width;
        return height;
    }
    void SetSelected(bool) override {}
    int height;
    int lastWidth = -1;
};

/** A grid laid out now rather than after the throttle. */
struct Grid : KGrid
{
    Grid(int w, int h) { setSize(w, h); }
    void Layout() { resized(); }
};
} // namespace

TEST_F(ToolkitTest, GridClearedToTwoColumnsIsEmpty)
{
    Grid grid(400, 300);
    grid.ClearLayout(2);
    EXPECT_EQ(grid.GetColumnCount(), 2);
    EXPECT_EQ(grid.GetRowCount(), 1);
    EXPECT_EQ(grid.GetExpectedHeight(400), 0);
    EXPECT_EQ(grid.GetCellAt(0, 0), nullptr);
    grid.Layout();
    EXPECT_EQ(widgetstest::Render(grid.GetContent()).getPixelAt(100, 10).getAlpha(), 0);
}

TEST_F(ToolkitTest, GridStacksCellsAndFillsTheRestOfAColumn)
{
    Grid grid(402, 300);
    FixedCell a(35), b(50), fill(20);
    grid.ClearLayout(2);
    grid.AddCellToColumn(0, &a, 1);
    grid.AddCellToColumn(0, &b, 1);
    grid.AddCellToColumn(1, &fill, -1);
    grid.Layout();

    // Two columns of (402 - 4 + 2) / 2 = 200 with a 2-pixel gap.
    EXPECT_EQ(a.getBounds(), juce::Rectangle<int>(0, 0, 200, 35));
    EXPECT_EQ(b.getBounds(), juce::Rectangle<int>(0, 35, 200, 50));
    EXPECT_EQ(fill.getBounds(), juce::Rectangle<int>(202, 0, 200, 300));
    EXPECT_EQ(a.lastWidth, 200);
    EXPECT_EQ(grid.GetExpectedHeight(402), 85);
    EXPECT_EQ(a.getParentComponent(), &grid.GetContent());
}

TEST_F(ToolkitTest, GridWidensForACellInANewColumn)
{
    Grid grid(400, 300);
    FixedCell a(35), far(35);
    grid.ClearLayout(2);
    grid.AddCellToColumn(0, &a, 1);
    grid.AddCellToColumn(3, &far, 1);
    EXPECT_EQ(grid.GetColumnCount(), 4);
    grid.Layout();
    // (400 - 8 + 2) / 4 = 98; the new cell lands in row 0 of column 3.
    EXPECT_EQ(a.getWidth(), 98);
    EXPECT_EQ(far.getBounds(), juce::Rectangle<int>(300, 0, 98, 35));
    EXPECT_EQ(grid.GetCellAt(0, 2), nullptr);
}

TEST_F(ToolkitTest, GridSpanningCellsAndContinuationRows)
{
    Grid grid(400, 500);
    FixedCell title(30), spanning(10), next(40), rowOne(25), rowTwo(45), fill(5);
    grid.ClearLayout(2);
    grid.AddCellToColumn(1, &title, 1);
    grid.AddCellToColumn(0, &spanning, 2);
    grid.AddCellToColumn(0, &next, 1);
    grid.AddCellToColumn(1, &rowOne, 1);
    grid.AddCellToColumn(1, &rowTwo, 1);
    EXPECT_EQ(grid.GetRowCount(), 3);
    grid.Layout();

    // The spanning cell is twice its first row's height; its second slot is taken, so "next" goes to row 2.
    EXPECT_EQ(grid.GetRowHeight(0), 30);
    EXPECT_EQ(spanning.getBounds(), juce::Rectangle<int>(0, 0, 199, 60));
    EXPECT_EQ(rowOne.getY(), 30);
    EXPECT_EQ(grid.GetRowHeight(1), 25);
    EXPECT_EQ(next.getBounds(), juce::Rectangle<int>(0, 55, 199, 45));
    // Spanning cells add no height of their own.
    EXPECT_EQ(grid.GetExpectedHeight(400), 30 + 25 + 45);

    // A row of only a fill cell has no height.
    grid.AddCellToColumn(0, &fill, -1);
    grid.Layout();
    EXPECT_EQ(grid.GetRowHeight(3), 0);
    EXPECT_EQ(fill.getBounds(), juce::Rectangle<int>(0, 100, 199, 400));
}

TEST_F(ToolkitTest, GridAlignsShortColumnsWithEmptyCells)
{
    Grid grid(400, 300);
    FixedCell a(35), b(35), c(35);
    a.m_TopSeparator = true;
    c.m_TopSeparator = true;
    grid.ClearLayout(2);
    grid.AddCellToColumn(0, &a, 1);
    grid.AddCellToColumn(0, &b, 1);
    grid.AddCellToColumn(0, &c, 1);
    grid.AlignAllColumns();

    ASSERT_EQ(grid.GetRowCount(), 3);
    for (int row = 0; row < 3; ++row)
        EXPECT_NE(dynamic_cast<KEmptyGridCell*>(grid.GetCellAt(row, 1)), nullptr) << row;
    EXPECT_TRUE(grid.GetCellAt(0, 1)->m_TopSeparator);
    EXPECT_FALSE(grid.GetCellAt(1, 1)->m_TopSeparator);
    EXPECT_TRUE(grid.GetCellAt(2, 1)->m_TopSeparator);
    EXPECT_EQ(grid.GetCellAt(0, 0), &a);

    // Empty cells count 35 and paint the checkerboard; the grid deletes them, the owners' cells survive.
    grid.Layout();
    juce::Image image = widgetstest::Render(grid.GetContent());
    EXPECT_EQ(widgetstest::PixelAt(image, 100, 50), 0xFF2D3438u); // row 1, column 0: odd
    EXPECT_EQ(widgetstest::PixelAt(image, 300, 50), 0xFF333C40u); // row 1, column 1: even
    grid.ClearLayout(1);
    EXPECT_EQ(a.getParentComponent(), nullptr);
    EXPECT_EQ(grid.GetContent().getNumChildComponents(), 0);
}

TEST_F(ToolkitTest, GridSeparatorLines)
{
    Grid grid(402, 300);
    FixedCell a(35), b(35), c(35), d(35);
    c.m_TopSeparator = true;
    grid.ClearLayout(2);
    grid.AddCellToColumn(0, &a, 1);
    grid.AddCellToColumn(1, &b, 1);
    grid.Layout();
    // One row: no vertical separator.
    juce::Image single = widgetstest::Render(grid.GetContent());
    EXPECT_NE(widgetstest::PixelAt(single, 200, 20), 0xFF1F2426u);

    grid.AddCellToColumn(0, &c, 1);
    grid.AddCellToColumn(1, &d, 1);
    grid.Layout();
    juce::Image image = widgetstest::Render(grid.GetContent());
    // A 2-pixel line in the gap after column 0, over the whole height; none after the last column.
    EXPECT_EQ(widgetstest::PixelAt(image, 200, 20), 0xFF1F2426u);
    EXPECT_EQ(widgetstest::PixelAt(image, 200, 250), 0xFF1F2426u);
    EXPECT_NE(widgetstest::PixelAt(image, 401, 20), 0xFF1F2426u);
    // The top separator of c runs along its top edge only.
    EXPECT_EQ(widgetstest::PixelAt(image, 100, 35), 0xFF1F2426u);
    EXPECT_NE(widgetstest::PixelAt(image, 300, 35), 0xFF1F2426u);
}

TEST_F(ToolkitTest, GridLeavesRoomForTheScrollBar)
{
    Grid grid(400, 100);
    std::vector<std::unique_ptr<FixedCell>> cells;
    grid.ClearLayout(1);
    for (int i = 0; i < 5; ++i)
    {
        cells.push_back(std::make_unique<FixedCell>(35));
        grid.AddCellToColumn(0, cells.back().get(), 1);
    }
    grid.Layout();
    EXPECT_EQ(grid.GetContent().getWidth(), 390);
    EXPECT_EQ(grid.GetContent().getHeight(), 175);
    EXPECT_EQ(cells[0]->lastWidth, 390);

    // With room enough the content fills the viewport.
    grid.setSize(400, 300);
    grid.Layout();
    EXPECT_EQ(grid.GetContent().getBounds(), juce::Rectangle<int>(0, 0, 400, 300));

    // A viewport of width 0 leaves the content as it is.
    grid.setSize(0, 300);
    grid.Layout();
    EXPECT_EQ(grid.GetContent().getBounds(), juce::Rectangle<int>(0, 0, 400, 300));
}

TEST_F(ToolkitTest, GridLaysItselfOutAfterABurstOfAdditions)
{
    Grid grid(400, 300);
    FixedCell a(35), b(40);
    grid.ClearLayout(1);
    grid.AddCellToColumn(0, &a, 1);
    grid.AddCellToColumn(0, &b, 1);
    EXPECT_TRUE(a.getBounds().isEmpty());
    EXPECT_TRUE(m_Loop.RunUntil([&] { return b.getBounds() == juce::Rectangle<int>(0, 35, 400, 40); }, 10000));
}

TEST_F(ToolkitTest, GridSurvivesCellsDeletedByTheirOwnerAndDetachesTheRest)
{
    FixedCell kept(35);
    {
        Grid grid(400, 300);
        auto doomed = std::make_unique<FixedCell>(80);
        grid.ClearLayout(1);
        grid.AddCellToColumn(0, doomed.get(), 1);
        grid.AddCellToColumn(0, &kept, 1);
        doomed.reset();
        grid.Layout();
        // The dead cell's slot stays taken but adds nothing.
        EXPECT_EQ(kept.getBounds(), juce::Rectangle<int>(0, 0, 400, 35));
        EXPECT_EQ(grid.GetCellAt(0, 0), nullptr);
        widgetstest::Render(grid.GetContent());
        FixedCell more(35);
        grid.AddCellToColumn(0, &more, 1);
        EXPECT_EQ(grid.GetCellAt(2, 0), &more);
        grid.ClearLayout(1);
    }
    EXPECT_EQ(kept.getParentComponent(), nullptr);
    m_Loop.RunFor(150); // a pending re-layout must not reach the dead grid
}

TEST_F(ToolkitTest, GridColumnEmptiedAndRefilledKeepsTheRowsAndTheOtherColumn)
{
    Grid grid(402, 300);
    FixedCell left0(35), left1(35), left2(35), detail0(60), detail1(40), span(50);
    grid.ClearLayout(2);
    for (auto* cell : { &left0, &left1, &left2 })
        grid.AddCellToColumn(0, cell, 1);
    grid.AddCellToColumn(1, &detail0, 1);
    grid.AddCellToColumn(1, &span, 2);

    grid.ClearColumn(1);
    EXPECT_EQ(grid.GetRowCount(), 3);
    EXPECT_EQ(grid.GetCellAt(0, 1), nullptr);
    EXPECT_EQ(grid.GetCellAt(1, 1), nullptr);
    EXPECT_EQ(detail0.getParentComponent(), nullptr) << "the owner's cell leaves the grid";
    EXPECT_EQ(span.getParentComponent(), nullptr);
    EXPECT_EQ(grid.GetExpectedHeight(402), 3 * 35);

    // Refilled from the top; the left column never moved.
    grid.AddCellToColumn(1, &detail1, 1);
    grid.AddCellToColumn(1, &detail0, 1);
    grid.Layout();
    EXPECT_EQ(grid.GetCellAt(0, 1), &detail1);
    EXPECT_EQ(grid.GetCellAt(1, 1), &detail0);
    EXPECT_EQ(grid.GetCellAt(2, 1), nullptr);
    const KGridCell* left[] = { &left0, &left1, &left2 };
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(grid.GetCellAt(row, 0), left[row]);
    EXPECT_EQ(detail0.getBounds(), juce::Rectangle<int>(202, 40, 200, 60));
    EXPECT_EQ(left2.getY(), 40 + 60);
    EXPECT_EQ(grid.GetExpectedHeight(402), 40 + 60 + 35);

    grid.ClearColumn(5); // no such column: nothing happens
    EXPECT_EQ(grid.GetCellAt(0, 1), &detail1);
}
