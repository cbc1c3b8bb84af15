#include "tests/widgets/ToolkitFixture.h"
#include "widgets/grid/KGrid.h"
#include "widgets/grid/KTitleGridCell.h"
#include "widgets/look/ColourPalette.h"

using widgetstest::ToolkitTest;

TEST_F(ToolkitTest, TitleCellShowsItsTitleInsetInTheTitleColour)
{
    KTitleGridCell title("GP IN 1");
    EXPECT_EQ(title.GetLabel().text, "GP IN 1");
    EXPECT_EQ(title.GetLabel().colourID, CPID_SelectedWidgetTitle_Fg);
    EXPECT_EQ(title.GetExpectedHeight(10), 35);
    EXPECT_EQ(title.GetExpectedHeight(2000), 35);

    title.setBounds(0, 0, 300, 35);
    EXPECT_EQ(title.GetLabel().getBounds(), juce::Rectangle<int>(20, 0, 260, 35));
    title.SetSelected(true);
    EXPECT_EQ(title.GetLabel().getBounds(), juce::Rectangle<int>(20, 0, 260, 35));

    // Narrower than its margins, the label gets no width rather than a negative one.
    title.setBounds(0, 0, 30, 35);
    EXPECT_EQ(title.GetLabel().getWidth(), 0);

    // In a grid, it takes one row of its height.
    KGrid grid;
    grid.setSize(400, 200);
    grid.ClearLayout(1);
    grid.AddCellToColumn(0, &title, 1);
    EXPECT_EQ(grid.GetExpectedHeight(400), 35);
    grid.ClearLayout(1);
}
