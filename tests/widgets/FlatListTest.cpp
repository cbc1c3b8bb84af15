#include "tests/widgets/ItemTreeFixture.h"
#include "tests/widgets/ToolkitFixture.h"
#include "widgets/grid/FlatListGridCell.h"
#include "widgets/grid/MultiColumnFlatListGridCell.h"

using namespace widgetstest;

namespace
{
struct RecordingOwner : EditionCallback
{
    void OnChange(EditionCallbackSource* source) override { sources.add(source); }
    juce::Array<EditionCallbackSource*> sources;
};

using Status = KDropdownListItem::SelectedStatus;

void Click(FlatList& list, int row)
{
    list.listBoxItemClicked(row, widgetstest::MouseAt(list, { 5, 5 }));
}

/** Group "G" with leaves a and b, then a lone leaf c: rows G, a, b, c. */
struct SmallTree
{
    KDropdownListItem::Ptr a = Item(1, "Net|A");
    KDropdownListItem::Ptr b = Item(2, "Net|B");
    KDropdownListItem::Ptr group = Group("G", { a, b });
    KDropdownListItem::Ptr c = Item(3, "Net|C");
    KDropdownListItemCollection::Ptr tree = Collection({ group, c });
};
} // namespace

TEST_F(ToolkitTest, FlatListFlattensTheTreeDepthFirst)
{
    SmallTree t;
    FlatList list(nullptr, nullptr, 0);
    list.Update(t.tree);
    ASSERT_EQ(list.getNumRows(), 4);
    EXPECT_EQ(list.GetRows()[0], t.group);
    EXPECT_EQ(list.GetRows()[1], t.a);
    EXPECT_EQ(list.GetRows()[3], t.c);
    EXPECT_EQ(t.a->depth, 1);
    EXPECT_EQ(t.a->parent, t.group.get());
    EXPECT_EQ(t.c->parent, nullptr);

    list.Update(nullptr);
    EXPECT_EQ(list.getNumRows(), 0);
    Click(list, 0); // nothing to click
}

TEST_F(ToolkitTest, FlatListClicksTickSubtreesAndKeepOneLeaf)
{
    SmallTree t;
    RecordingOwner owner;
    FlatList list(&owner, nullptr, 0);
    list.Update(t.tree);

    Click(list, 1); // a
    EXPECT_EQ(t.a->selectedStatus, Status::Selected);
    EXPECT_EQ(t.group->selectedStatus, Status::PartlySelected);
    ASSERT_EQ(owner.sources.size(), 1);
    EXPECT_EQ(owner.sources[0], static_cast<EditionCallbackSource*>(&list));

    // The only ticked leaf stays ticked, but the owner still hears of the click.
    Click(list, 1);
    EXPECT_EQ(t.a->selectedStatus, Status::Selected);
    EXPECT_EQ(owner.sources.size(), 2);

    // A partly ticked group ticks all of its leaves.
    Click(list, 0);
    EXPECT_EQ(t.b->selectedStatus, Status::Selected);
    EXPECT_EQ(t.group->selectedStatus, Status::Selected);
    // A fully ticked group with two ticked leaves unticks them all.
    Click(list, 0);
    EXPECT_EQ(t.a->selectedStatus, Status::NotSelected);
    EXPECT_EQ(t.group->selectedStatus, Status::NotSelected);

    list.m_KeepOneSelected = false;
    Click(list, 3);
    Click(list, 3);
    EXPECT_EQ(t.c->selectedStatus, Status::NotSelected);
    Click(list, 17); // outside the rows: no change, no report
    EXPECT_EQ(owner.sources.size(), 6);
}

TEST_F(ToolkitTest, FlatListTreeOperations)
{
    SmallTree t;
    KDropdownListItem::Ptr empty = Group("Empty", {});
    t.tree->add(empty);
    FlatList::ItemArray* tree = t.tree.get();

    EXPECT_TRUE(FlatList::_SelectID(tree, 2));
    EXPECT_FALSE(FlatList::_SelectID(tree, 42));
    empty->selectedStatus = Status::Selected;
    EXPECT_EQ(FlatList::_UpdateGroupHeaderSelection(tree), Status::PartlySelected);
    EXPECT_EQ(t.group->selectedStatus, Status::PartlySelected);
    EXPECT_EQ(empty->selectedStatus, Status::Selected); // a group without children is a leaf

    // Selecting a group by id ticks its children too; ticked headers are not reported as ids.
    FlatList::_ClearSelection(tree);
    EXPECT_TRUE(FlatList::_SelectID(tree, -1));
    juce::Array<int> ids;
    FlatList::_FindSelectedIDs(tree, ids);
    EXPECT_EQ(ids, juce::Array<int>({ 1, 2 }));

    // By internal name only the item itself; group states are then recomputed from the children.
    FlatList::_ClearSelection(tree);
    EXPECT_TRUE(FlatList::_SelectInternalName(tree, "Net|C"));
    EXPECT_FALSE(FlatList::_SelectInternalName(tree, "net|c"));
    t.group->selectedStatus = Status::Selected;
    FlatList::_UpdateGroupHeaderSelection(tree);
    EXPECT_EQ(t.group->selectedStatus, Status::NotSelected);
    juce::StringArray names;
    FlatList::_FindSelectedInternalNames(tree, names);
    EXPECT_EQ(names, juce::StringArray({ "Net|C" }));

    FlatList::_ChangeSelection(tree, Status::PartlySelected);
    EXPECT_EQ(t.b->selectedStatus, Status::PartlySelected);
    FlatList::_ClearSelection(nullptr);
    EXPECT_EQ(FlatList::_UpdateGroupHeaderSelection(nullptr), Status::NotSelected);
}

TEST_F(ToolkitTest, FlatListCellSizesAndRoundTripsNames)
{
    RecordingOwner owner;
    FlatListGridCell cell(&owner, "Interfaces", 0, 0, 0);
    EXPECT_EQ(cell.GetExpectedHeight(100), 140);
    cell.SetInternalNames({ "Net|A" }); // no rows yet: nothing happens

    SmallTree t;
    cell.m_List.Update(t.tree);
    EXPECT_EQ(cell.GetExpectedHeight(100), 140);
    for (int i = 0; i < 3; ++i)
        t.tree->add(Item(10 + i, "More|" + juce::String(i)));
    cell.m_List.Update(t.tree);
    EXPECT_EQ(cell.GetExpectedHeight(999), 245);

    cell.SetInternalNames({ "Net|A", "Net|B", "Nothing" });
    EXPECT_EQ(t.group->selectedStatus, Status::Selected);
    EXPECT_EQ(cell.GetSelectedInternalNames(), juce::StringArray({ "Net|A", "Net|B" }));

    cell.setSize(600, 245);
    EXPECT_EQ(cell.m_List.getBounds(), juce::Rectangle<int>(20, 0, 560, 245));
    EXPECT_EQ(cell.m_List.GetCaption().getBounds(), juce::Rectangle<int>(0, 0, 280, 35));
    EXPECT_EQ(cell.m_List.GetListBox().getBounds(), juce::Rectangle<int>(280, 2, 280, 241));

    Click(cell.m_List, 4);
    ASSERT_EQ(owner.sources.size(), 1);
    EXPECT_EQ(owner.sources[0], static_cast<EditionCallbackSource*>(&cell));
}

TEST_F(ToolkitTest, FlatListRowsShowStateTextAndIndent)
{
    SmallTree t;
    KDropdownListItem::Ptr plain = Item(9);
    plain->displayText = "Plain";
    plain->secondText = "";
    plain->unselectedImageID = plain->selectedImageID = 0;
    t.tree->add(plain);
    t.a->unselectedImageID = t.a->selectedImageID = ImageResources::IMG_Plus;
    FlatList list(nullptr, nullptr, 0);
    list.Update(t.tree);
    list.setSize(400, 300);
    t.a->selectedStatus = Status::Selected;

    auto paintRow = [&](int row) {
        juce::Image image(juce::Image::ARGB, 400, 35, true);
        juce::Graphics g(image);
        list.paintListBoxItem(row, g, 400, 35, false);
        return image;
    };
    juce::Image selected = paintRow(1);
    EXPECT_EQ(widgetstest::PixelAt(selected, 200, 2), 0xFF475C66u);
    // The text of a level-1 row starts at 35 + 25 + 20 + 7 = 87.
    const juce::Rectangle<int> text =
        widgetstest::BoundsOfColour(selected.getClippedImage({ 70, 0, 250, 35 }), juce::Colour(0xFFE6E6E6), 30);
    EXPECT_GE(text.getX() + 70, 87);
    EXPECT_LE(text.getX() + 70, 91);
    // The ticked box sits one level in: from 10 + 25 + 5.
    const juce::Rectangle<int> box =
        widgetstest::BoundsOfColour(selected.getClippedImage({ 0, 0, 80, 35 }), juce::Colour(0xFFE6E6E6), 30);
    EXPECT_GE(box.getX(), 40);
    EXPECT_LE(box.getX(), 44);
    // The picture at the right end.
    const juce::Rectangle<int> picture =
        widgetstest::BoundsOfColour(selected.getClippedImage({ 340, 0, 60, 35 }), juce::Colour(0xFFE6E6E6), 30);
    ASSERT_FALSE(picture.isEmpty());
    EXPECT_GE(picture.getX() + 340, 400 - 35 - 3);

    juce::Image plainRow = paintRow(4);
    EXPECT_EQ(widgetstest::PixelAt(plainRow, 200, 2), 0xFF333C40u); // even row, not selected
    list.m_PlainRows = true;
    EXPECT_EQ(widgetstest::PixelAt(paintRow(1), 200, 2), 0xFF2D3438u);
}

TEST_F(ToolkitTest, TwoColumnListShowsEveryItemAndIgnoresEmptyCells)
{
    RecordingOwner owner;
    MultiColumnFlatListGridCell cell(&owner, 0);
    EXPECT_EQ(cell.GetExpectedHeight(300), 0);
    cell.SetInternalNames({ "X" });

    auto items = Collection({ Item(1, "I|0"), Item(2, "I|1"), Item(3, "I|2"), Item(4, "I|3"), Item(5, "I|4") });
    cell.Update(items);
    // Five items need three rows, so the last one shows and no scroll bar is needed.
    EXPECT_EQ(cell.GetExpectedHeight(300), 105);
    cell.setSize(440, 105);
    MultiColumnFlatList& list = cell.m_List;
    EXPECT_FALSE(list.GetScrollBar().isVisible());
    widgetstest::Render(list);
    EXPECT_EQ(list.GetFirstVisibleIndex(), 0);

    auto click = [&](float x, float y) { list.mouseDown(widgetstest::MouseAt(list, { x, y })); };
    click(250, 80); // right cell of the last row: no item there
    EXPECT_TRUE(list.m_SelectedIndexes.isEmpty());
    EXPECT_TRUE(owner.sources.isEmpty());

    click(10, 80);  // item 4
    click(250, 10); // item 1
    EXPECT_EQ(list.m_SelectedIndexes, juce::Array<int>({ 4, 1 }));
    click(250, 10);
    EXPECT_EQ(list.m_SelectedIndexes, juce::Array<int>({ 4 }));
    ASSERT_EQ(owner.sources.size(), 3);
    EXPECT_EQ(owner.sources[0], static_cast<EditionCallbackSource*>(&cell));

    // A name given twice ticks its item once.
    cell.SetInternalNames({ "I|2", "I|2", "missing" });
    EXPECT_EQ(list.m_SelectedIndexes, juce::Array<int>({ 2 }));
    click(10, 45);
    EXPECT_TRUE(list.m_SelectedIndexes.isEmpty());

    juce::Image image = widgetstest::Render(list);
    EXPECT_EQ(widgetstest::PixelAt(image, 100, 2), 0xFF333C40u);
    EXPECT_EQ(widgetstest::PixelAt(image, 300, 2), 0xFF2D3438u);
    EXPECT_EQ(widgetstest::PixelAt(image, 100, 37), 0xFF2D3438u);
}

TEST_F(ToolkitTest, TwoColumnListScrollsByWholeRows)
{
    MultiColumnFlatListGridCell cell(nullptr, 0);
    juce::Array<KDropdownListItem::Ptr> made;
    KDropdownListItemCollection::Ptr items = new KDropdownListItemCollection();
    for (int i = 0; i < 10; ++i)
        items->add(Item(i + 1, "I|" + juce::String(i)));
    cell.Update(items);
    cell.setSize(440, 70); // two rows: four visible, the scroll bar shows
    MultiColumnFlatList& list = cell.m_List;
    EXPECT_TRUE(list.GetScrollBar().isVisible());

    list.GetScrollBar().setCurrentRangeStart(1.0);
    widgetstest::Render(list);
    EXPECT_EQ(list.GetFirstVisibleIndex(), 0);
    list.GetScrollBar().setCurrentRangeStart(3.0);
    widgetstest::Render(list);
    EXPECT_EQ(list.GetFirstVisibleIndex(), 2);

    // With the scroll bar the columns split the narrower area: x just left of its middle is the left cell.
    const int half = (400 - list.GetScrollBar().getWidth()) / 2;
    list.mouseDown(widgetstest::MouseAt(list, { (float) half - 1.0f, 5.0f }));
    EXPECT_EQ(list.m_SelectedIndexes, juce::Array<int>({ 2 }));
    list.mouseDown(widgetstest::MouseAt(list, { (float) half, 5.0f }));
    EXPECT_EQ(list.m_SelectedIndexes, juce::Array<int>({ 2, 3 }));
}
