#include "tests/widgets/ItemTreeFixture.h"
#include "tests/widgets/ToolkitFixture.h"
#include "tool/pages/EnhWidget.h"
#include "widgets/lists/MultiColumnList.h"
#include "widgets/lists/SingleChildSelector.h"
#include "widgets/lists/StackableListContainer.h"
#include "widgets/lists/WidgetList.h"

#include <memory>
#include <type_traits>
#include <vector>

using widgetstest::ToolkitTest;

namespace
{
/** Painted items of given group ids; it may refuse selections and records what it was asked. */
struct ListModel : MultiColumnListBoxModel
{
    int getListBoxItemCount() override { return groups.size(); }
    void paintListBoxItem(int index, juce::Graphics& g, int, int, int, int, bool selected) override
    {
        painted.add(index);
        if (selected)
            g.fillAll(juce::Colours::red);
    }
    juce::Component* refreshListBoxItemComponent(int index, bool, juce::Component* existing, int& groupId) override
    {
        groupId = groups[index];
        if (! withComponents)
            return nullptr;
        return existing != nullptr ? existing : new juce::Component("item " + juce::String(index));
    }
    bool notifyListBoxSelectionChanged(int index, bool doubleClick) override
    {
        asked.push_back({ index, doubleClick });
        return accept;
    }

    juce::Array<int> groups;
    juce::Array<int> painted;
    std::vector<std::pair<int, bool>> asked;
    bool accept = true;
    bool withComponents = false;
};

juce::Rectangle<int> BoundsOf(MultiColumnList& list, int index)
{
    return list.content.GetPlaceHolders()[index]->bounds;
}

struct RowItem : VariableHeightItemBase
{
    explicit RowItem(int h) : height(h) {}
    int GetExpectedHeight(int) override { return height; }
    int height;
};

/** Makes a row of the given height the first time and keeps it afterwards. */
struct RowModel : VariableHeightItemListBoxModel
{
    int GetNumRows() override { return heights.size(); }
    VariableHeightItemBase* RefreshComponentForRow(int row, bool, VariableHeightItemBase* existing) override
    {
        return existing != nullptr ? existing : new RowItem(heights[row]);
    }
    juce::Array<int> heights;
};

struct CountingWidget : Widget
{
    CountingWidget(const juce::String& title, int lines) : Widget(title, 0), lineCount(lines) {}
    void OnResized(juce::Rectangle<int> area) override { lastArea = area; }
    void OnSelectionChanged() override { ++changes; }
    int GetWidgetListItemLineCount() override { return lineCount; }
    int lineCount;
    int changes = 0;
    juce::Rectangle<int> lastArea;
};

struct Selector : SingleChildSelector
{
    bool CanSwitchToAnotherContext() override
    {
        ++asked;
        return allow;
    }
    bool allow = true;
    int asked = 0;
};

struct SelectorItem : SingleChildSelectorItem
{
    void OnSelectionChanged() override { ++changes; }
    int changes = 0;
};
} // namespace

TEST_F(ToolkitTest, MultiColumnListColumnOrderAndRowGrowth)
{
    ListModel model;
    model.groups = { 0, 0, 0, 0, 0, 0, 0 };
    MultiColumnList list(&model);
    list.content.UpdateSize(470, 45);
    EXPECT_EQ(list.content.GetColumnCount(), 3);
    EXPECT_EQ(list.content.GetColumnWidth(), 156);
    EXPECT_EQ(list.content.GetRowCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(BoundsOf(list, i), juce::Rectangle<int>(0, i * 20, 156, 20)) << i;
    EXPECT_EQ(BoundsOf(list, 3), juce::Rectangle<int>(156, 0, 156, 20));
    EXPECT_EQ(BoundsOf(list, 6), juce::Rectangle<int>(312, 0, 156, 20));
    EXPECT_EQ(list.content.getHeight(), 60);

    list.content.m_ItemWidth = -1;
    list.content.UpdateSize(470, 45);
    EXPECT_EQ(list.content.GetColumnCount(), 1);
    EXPECT_EQ(list.content.GetRowCount(), 7);
    EXPECT_EQ(BoundsOf(list, 6), juce::Rectangle<int>(0, 120, 470, 20));

    // Fewer items: surplus placeholders go.
    model.groups = { 0, 0 };
    list.content.UpdateSize(470, 45);
    EXPECT_EQ(list.content.GetPlaceHolders().size(), 2);
}

TEST_F(ToolkitTest, MultiColumnListSingleColumnOrRowStillFillsSuccessiveCells)
{
    ListModel model;
    model.groups = { 0, 0, 0 };
    MultiColumnList list(&model);
    list.content.m_RowOrder = true;
    list.content.UpdateSize(200, 100); // one column of 150 or more
    EXPECT_EQ(BoundsOf(list, 1), juce::Rectangle<int>(0, 20, 200, 20));
    EXPECT_EQ(BoundsOf(list, 2), juce::Rectangle<int>(0, 40, 200, 20));

    // Column order with room for one row only: the items go into successive columns.
    list.content.m_RowOrder = false;
    list.content.m_RowHeight = 50;
    list.content.m_ItemWidth = 60;
    list.content.UpdateSize(200, 50);
    EXPECT_EQ(list.content.GetRowCount(), 1);
    EXPECT_EQ(BoundsOf(list, 0), juce::Rectangle<int>(0, 0, 66, 50));
    EXPECT_EQ(BoundsOf(list, 1), juce::Rectangle<int>(66, 0, 66, 50));
    EXPECT_EQ(BoundsOf(list, 2), juce::Rectangle<int>(132, 0, 66, 50));
}

TEST_F(ToolkitTest, MultiColumnListGroupHeaders)
{
    ListModel model;
    model.groups = { 1, 1, 2 };
    MultiColumnList list(&model);
    list.content.m_GroupNames.set(1, "First");
    list.content.m_GroupNames.set(2, "Second");
    list.content.m_RowOrder = true;
    list.content.UpdateSize(470, 200);
    EXPECT_EQ(list.content.GetHeaderPositions(), juce::Array<int>({ 0, 45 }));
    EXPECT_EQ(list.content.GetHeaderGroups(), juce::Array<int>({ 1, 2 }));
    EXPECT_EQ(BoundsOf(list, 0).getPosition(), juce::Point<int>(0, 25));
    EXPECT_EQ(BoundsOf(list, 1).getPosition(), juce::Point<int>(156, 25));
    EXPECT_EQ(BoundsOf(list, 2).getPosition(), juce::Point<int>(0, 70));
    juce::Image image = widgetstest::Render(list.content);
    EXPECT_EQ(widgetstest::PixelAt(image, 400, 10), 0xFF475C66u);
    EXPECT_EQ(widgetstest::PixelAt(image, 400, 55), 0xFF3B4C54u);

    // Column order: no line before the first group; a new group opens a new column unless the column is empty.
    model.groups = { 1, 1, 2, 2, 2 };
    list.content.m_RowOrder = false;
    list.content.UpdateSize(470, 200);
    EXPECT_EQ(list.content.GetHeaderPositions(), juce::Array<int>({ 1 }));
    EXPECT_EQ(BoundsOf(list, 2).getPosition(), juce::Point<int>(156, 0));
    EXPECT_EQ(widgetstest::PixelAt(widgetstest::Render(list.content), 156, 30), 0xFF1F2426u);
}

TEST_F(ToolkitTest, MultiColumnListSelectionNeedsTheModelsConsent)
{
    ListModel model;
    model.groups = { 0, 0, 0, 0 };
    MultiColumnList list(&model);
    list.setSize(470, 100);

    list.content.mouseDown(widgetstest::MouseAt(list.content, { 10.0f, 25.0f }));
    EXPECT_EQ(list.content.m_SelectedIndex, 1);
    ASSERT_EQ(model.asked.size(), 1u);
    EXPECT_EQ(model.asked[0], std::make_pair(1, false));

    // The selected item again: nothing; a double click asks again.
    list.content.mouseDown(widgetstest::MouseAt(list.content, { 10.0f, 25.0f }));
    EXPECT_EQ(model.asked.size(), 1u);
    list.content.mouseDoubleClick(widgetstest::MouseAt(list.content, { 10.0f, 25.0f }));
    ASSERT_EQ(model.asked.size(), 2u);
    EXPECT_EQ(model.asked[1], std::make_pair(1, true));

    model.accept = false;
    list.SetSelected(0);
    EXPECT_EQ(list.content.m_SelectedIndex, 1);
    list.content.mouseDown(widgetstest::MouseAt(list.content, { 10.0f, 400.0f })); // outside every item
    EXPECT_EQ(model.asked.size(), 3u);

    // The selected item is painted as selected.
    EXPECT_EQ(widgetstest::PixelAt(widgetstest::Render(list.content), 10, 25), 0xFFFF0000u);
}

TEST_F(ToolkitTest, MultiColumnListSelectsByComponentAndScrolls)
{
    ListModel model;
    model.withComponents = true;
    for (int i = 0; i < 20; ++i)
        model.groups.add(0);
    MultiColumnList list(&model);
    list.content.m_ItemWidth = -1;
    list.setSize(200, 100);
    auto* holder = list.content.GetPlaceHolders()[15];
    ASSERT_NE(holder->component, nullptr);
    juce::Component inner;
    holder->component->addAndMakeVisible(inner);

    list.SelectItemOwningComponent(&inner);
    EXPECT_EQ(list.content.m_SelectedIndex, 15);
    EXPECT_EQ(list.getViewPositionY(), 15 * 20 + 20 - list.getViewHeight());

    list.SetSelected(2);
    EXPECT_EQ(list.getViewPositionY(), 2 * 20 - 20);
    list.SetSelected(0);
    EXPECT_EQ(list.getViewPositionY(), 0);

    juce::Component stranger;
    list.SelectItemOwningComponent(&stranger);
    EXPECT_EQ(list.content.m_SelectedIndex, -1);
    EXPECT_EQ(model.asked.back(), std::make_pair(-1, false));
}

TEST_F(ToolkitTest, MultiColumnListShowsItsEmptyTextOnlyWhenEmpty)
{
    ListModel model;
    MultiColumnList list(&model);
    list.m_EmptyListText = "NO ITEMS";
    list.setSize(400, 120);
    juce::Image empty = widgetstest::Render(list);
    const juce::Rectangle<int> ink = widgetstest::BoundsOfColour(empty, juce::Colours::white, 20);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_NEAR(ink.getCentreX(), 200, 4);
    EXPECT_NEAR(ink.getCentreY(), 60, 4);

    model.groups = { 0 };
    list.content.UpdateSize(400, 120);
    EXPECT_TRUE(widgetstest::BoundsOfColour(widgetstest::Render(list), juce::Colours::white, 20).isEmpty());
}

TEST_F(ToolkitTest, VariableHeightRowsSkipHiddenOnes)
{
    RowModel model;
    model.heights = { 40, 30, 60 };
    VariableHeightItemListBox box("box");
    box.m_Model = &model;
    box.m_RowSpacing = 5;
    box.setSize(300, 500);
    box.UpdateContent();
    ASSERT_EQ(box.GetNumRowComponents(), 3);
    auto* a = dynamic_cast<RowItem*>(box.GetRowComponent(0));
    auto* b = dynamic_cast<RowItem*>(box.GetRowComponent(1));
    auto* c = dynamic_cast<RowItem*>(box.GetRowComponent(2));
    EXPECT_EQ(a->m_Owner, &box);
    EXPECT_EQ(box.GetContent().getHeight(), 40 + 30 + 60 + 10);

    b->setVisible(false);
    box.RecalcViewportSize();
    EXPECT_EQ(box.GetContent().getHeight(), 105);
    EXPECT_EQ(c->getBounds(), juce::Rectangle<int>(0, 45, 300, 60));

    a->height = b->height = c->height = 0;
    b->setVisible(true);
    box.RecalcViewportSize();
    EXPECT_EQ(box.GetContent().getHeight(), 10);

    a->setVisible(false);
    b->setVisible(false);
    c->setVisible(false);
    box.RecalcViewportSize();
    EXPECT_EQ(box.GetContent().getHeight(), 0);

    // Fewer rows: the surplus rows go.
    model.heights = { 40 };
    box.UpdateContent();
    EXPECT_EQ(box.GetNumRowComponents(), 1);
}

TEST_F(ToolkitTest, VariableHeightRowsLeaveRoomForTheScrollBar)
{
    RowModel model;
    model.heights = { 100, 100, 100 };
    VariableHeightItemListBox box("box");
    box.m_Model = &model;
    box.setSize(300, 150);
    box.UpdateContent();
    EXPECT_EQ(box.GetRowComponent(0)->getWidth(), 300 - box.getScrollBarThickness());
    EXPECT_EQ(box.GetContent().getHeight(), 300);
}

TEST_F(ToolkitTest, VariableHeightRowsAddedWithoutAModelAreOwnedAndCleared)
{
    VariableHeightItemListBox box("box");
    box.setSize(300, 500);
    auto* first = new RowItem(40);
    auto* second = new RowItem(60);
    box.Add(first);
    box.Add(second);
    box.RecalcViewportSize();
    EXPECT_EQ(first->m_Owner, &box);
    EXPECT_EQ(second->getBounds(), juce::Rectangle<int>(0, 40, 300, 60));
    EXPECT_EQ(box.GetContent().getHeight(), 100);

    juce::Component::SafePointer<juce::Component> gone(first);
    box.Clear();
    box.RecalcViewportSize();
    EXPECT_EQ(gone, nullptr);
    EXPECT_EQ(box.GetNumRowComponents(), 0);
    EXPECT_EQ(box.GetContent().getHeight(), 0);
}

TEST_F(ToolkitTest, WidgetListStacksAndSelectsWidgets)
{
    WidgetList list;
    list.setSize(400, 600);
    auto* one = new CountingWidget("One", 1);
    auto* three = new CountingWidget("Three", 3);
    list.AddWidget(one);
    list.AddWidget(three);
    EXPECT_EQ(one->getParentComponent(), nullptr);
    EXPECT_TRUE(m_Loop.RunUntil([&] { return one->getParentComponent() == &list.GetContent(); }, 5000));

    EXPECT_EQ(one->getBounds(), juce::Rectangle<int>(0, 0, 400, 59));
    EXPECT_EQ(three->getBounds(), juce::Rectangle<int>(0, 66, 400, 129));
    EXPECT_EQ(list.GetContent().getHeight(), 202);
    EXPECT_EQ(one->GetTitleBar().getBounds(), juce::Rectangle<int>(0, 0, 400, 24));
    EXPECT_EQ(one->lastArea, juce::Rectangle<int>(0, 24, 400, 35));

    one->changes = three->changes = 0;
    three->mouseDown(widgetstest::MouseAt(*three, { 5, 30 }));
    EXPECT_TRUE(three->IsSelected());
    EXPECT_FALSE(one->IsSelected());
    EXPECT_EQ(three->changes, 1);
    EXPECT_EQ(one->changes, 0);
    EXPECT_EQ(three->GetTitleBar().m_BackgroundColourIds[0], (int) CPID_SelectedWidgetTitle_Bkg);
    EXPECT_EQ(widgetstest::PixelAt(widgetstest::Render(*three), 200, 100), 0xFF607580u);

    one->mouseDown(widgetstest::MouseAt(*one, { 5, 30 }));
    EXPECT_EQ(one->changes, 1);
    EXPECT_EQ(three->changes, 2);
    one->mouseDown(widgetstest::MouseAt(*one, { 5, 30 }));
    one->Select();
    EXPECT_EQ(one->changes, 1);
    EXPECT_EQ(three->GetTitleBar().m_BackgroundColourIds[1], (int) CPID_WidgetTitle_AltBkg);

    // A widget whose title bar is hidden gets the whole widget as content area.
    one->GetTitleBar().setVisible(false);
    one->resized();
    EXPECT_EQ(one->lastArea, juce::Rectangle<int>(0, 0, 400, 59));
}

namespace
{
struct TextRows : VariableHeightItemListBoxModel
{
    int GetNumRows() override { return count; }
    VariableHeightItemBase* RefreshComponentForRow(int, bool, VariableHeightItemBase* existing) override
    {
        return existing != nullptr ? existing : new RowItem(30);
    }
    int count = 0;
};
} // namespace

TEST_F(ToolkitTest, StackableListHeightFollowsItsState)
{
    TextRows rows;
    StackableList list("Devices");
    list.m_ListBox.m_Model = &rows;
    EXPECT_EQ(list.m_ListBox.getName(), "Devices-List");
    EXPECT_TRUE(list.IsOpen());
    EXPECT_TRUE(list.m_TitleBar.m_OpenCloseButton.isVisible());

    list.m_EmptyListLabel.text = "No device";
    list.UpdateContent();
    EXPECT_TRUE(list.m_EmptyListLabel.isVisible());
    EXPECT_EQ(list.GetExpectedHeight(), 35 + 40);

    rows.count = 2;
    list.UpdateContent();
    EXPECT_FALSE(list.m_EmptyListLabel.isVisible());
    list.setSize(300, 200);
    EXPECT_EQ(list.GetExpectedHeight(), 35 + 60);

    list.m_ListBox.m_RowSpacing = 4;
    EXPECT_EQ(list.GetExpectedHeight(), 35 + 4 + 64 + 4);

    list.m_ListBox.m_RowSpacing = 0;
    list.m_TitleBar.m_OpenCloseButton.setToggleState(false);
    EXPECT_EQ(list.GetExpectedHeight(), 35);

    // Too low to lay out: the children stay where they were.
    const juce::Rectangle<int> before = list.m_ListBox.getBounds();
    list.setSize(300, 23);
    EXPECT_EQ(list.m_ListBox.getBounds(), before);
}

TEST_F(ToolkitTest, StackableListContainerAlternatesTitleColoursAndReactsToTheChevron)
{
    TextRows rows;
    rows.count = 2;
    StackableListContainer container("Lists", 0);
    EXPECT_EQ(container.getName(), "StackableListContainer");
    StackableList first("First"), hidden("Hidden"), second("Second");
    for (StackableList* list : { &first, &hidden, &second })
    {
        list->m_ListBox.m_Model = &rows;
        list->UpdateContent();
        container.AddList(list);
    }
    container.AddList(nullptr);
    hidden.setVisible(false);
    container.setSize(400, 600);

    EXPECT_EQ(first.m_TitleBar.m_BackgroundColourIndex, 0);
    EXPECT_EQ(second.m_TitleBar.m_BackgroundColourIndex, 1);
    const int h1 = first.GetExpectedHeight();
    const int h2 = second.GetExpectedHeight();
    EXPECT_EQ(first.getBounds(), juce::Rectangle<int>(0, 0, 400, h1));
    EXPECT_EQ(second.getY(), h1 + 7);
    EXPECT_EQ(container.GetContent().getHeight(), h1 + 7 + h2 + 7 + 10);
    EXPECT_EQ(container.GetViewport().getBounds(), juce::Rectangle<int>(0, 24 + 7, 400, 600 - 31));

    // The chevron closes the list and the container lays everything out again.
    first.m_TitleBar.buttonClicked(&first.m_TitleBar.m_OpenCloseButton);
    EXPECT_FALSE(first.IsOpen());
    EXPECT_EQ(first.getHeight(), 35);
    EXPECT_EQ(second.getY(), 35 + 7);
}

// The document is only passed on by the toolkit; the pages that receive it test it.
static_assert(std::is_base_of<Widget, EnhWidget>::value, "an EnhWidget is a Widget");

TEST_F(ToolkitTest, SelectorMovesTheSelectionWithConsent)
{
    Selector selector;
    SelectorItem a, b;
    selector.addAndMakeVisible(a);
    selector.addAndMakeVisible(b);
    EXPECT_TRUE(a.getWantsKeyboardFocus());

    selector.Select(&a);
    EXPECT_TRUE(a.IsSelected());
    EXPECT_EQ(a.changes, 1);
    EXPECT_EQ(selector.asked, 1);

    // The same item again: the owner is not asked.
    selector.Select(&a);
    EXPECT_EQ(selector.asked, 1);
    EXPECT_EQ(a.changes, 1);

    selector.allow = false;
    selector.Select(&b);
    EXPECT_TRUE(a.IsSelected());
    EXPECT_FALSE(b.IsSelected());
    EXPECT_EQ(selector.GetSelected(), &a);

    selector.allow = true;
    selector.Select(&b);
    EXPECT_FALSE(a.IsSelected());
    EXPECT_TRUE(b.IsSelected());
    EXPECT_EQ(a.changes, 2);
    selector.Select(nullptr);
    EXPECT_FALSE(b.IsSelected());
    EXPECT_EQ(selector.GetSelected(), nullptr);

    EXPECT_FALSE(selector.keyPressed(juce::KeyPress(juce::KeyPress::downKey)));
}

TEST_F(ToolkitTest, SelectorSelectsItemsInsideAListThroughTheList)
{
    struct ItemModel : MultiColumnListBoxModel
    {
        int getListBoxItemCount() override { return 3; }
        void paintListBoxItem(int, juce::Graphics&, int, int, int, int, bool) override {}
        juce::Component* refreshListBoxItemComponent(int, bool, juce::Component* existing, int&) override
        {
            return existing != nullptr ? existing : new SelectorItem();
        }
    };
    Selector selector;
    ItemModel model;
    MultiColumnList list(&model);
    selector.addAndMakeVisible(list);
    list.setSize(400, 100);
    auto* item = dynamic_cast<SelectorItem*>(list.content.GetPlaceHolders()[2]->component);
    ASSERT_NE(item, nullptr);

    selector.Select(item);
    EXPECT_EQ(list.content.m_SelectedIndex, 2);
    EXPECT_FALSE(item->IsSelected()); // the list's model shows it
    EXPECT_EQ(item->changes, 0);

    SelectorItem outside;
    selector.addAndMakeVisible(outside);
    selector.Select(&outside);
    EXPECT_EQ(list.content.m_SelectedIndex, -1);
    EXPECT_TRUE(outside.IsSelected());
}
