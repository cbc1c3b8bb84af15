/*
 * Builds one page of the toolkit's list widgets, filled with fixed sample data: two stackable
 * lists, a widget list, a grouped check list, a button bar, a two-column check list and three
 * icons. Small local classes supply the rows, widgets and named items. The constructor fills each
 * widget before it is laid out, and the final setSize triggers the layout at fixed positions. The
 * widget selection is left for later: ShowListsSelection casts a generic component back to this
 * page and selects the widget remembered during construction.
 */
#include "tests/support/gallery/GalleryPages.h"

#include "foundation/DataListBaseItem.h"
#include "widgets/buttons/ButtonBar.h"
#include "widgets/look/ColourPalette.h"
#include "widgets/lists/FlatList.h"
#include "widgets/look/ImageResources.h"
#include "widgets/look/KIcon.h"
#include "widgets/look/KLabel.h"
#include "widgets/grid/MultiColumnFlatListGridCell.h"
#include "widgets/lists/StackableListContainer.h"
#include "widgets/buttons/SVGButton.h"
#include "widgets/lists/WidgetList.h"

#include <memory>
#include <vector>

namespace gallery
{
namespace
{
/** A configuration item that is nothing but a name. */
class NamedItem : public DataListBaseItem
{
public:
    // The usage and deletion hooks below do nothing, as a sample item refers to no other data.
    explicit NamedItem(const juce::String& name) : DataListBaseItem(nullptr, 1, name) {}
    void FindUsage(int, const juce::String&, juce::StringArray&) override {}
    void AssetDeleted(int, const juce::String&) override {}
    // The same for each item, so the hash cannot tell two of them apart.
    juce::uint32 GetHash() override { return 0; }
};

// A leaf of a check list: both image ids are set to 0 and the given state is stored as it is. The
// name is handed on unchanged, including the bar in names such as "Port|A".
KDropdownListItem::Ptr NamedEntry(int id, const juce::String& name, KDropdownListItem::SelectedStatus state)
{
    KDropdownListItem::Ptr item = new KDropdownListItem(id, new NamedItem(name));
    item->unselectedImageID = item->selectedImageID = 0;
    item->selectedStatus = state;
    return item;
}

// A header has no data item behind it, so its caption goes into displayText and its id is -1. Its
// own selected status is not set here; the constructor has it worked out from the children once
// the tree is complete.
KDropdownListItem::Ptr GroupEntry(const juce::String& caption, std::initializer_list<KDropdownListItem::Ptr> children)
{
    KDropdownListItem::Ptr group = new KDropdownListItem(-1, nullptr);
    group->displayText = caption;
    group->isHeader = true;
    group->unselectedImageID = group->selectedImageID = 0;
    for (const auto& child : children)
        group->children.add(child);
    return group;
}

/** A row of a stackable list: a device name in a label. */
class DeviceRow : public VariableHeightItemBase
{
public:
    explicit DeviceRow(const juce::String& name)
    {
        m_Label.text = name;
        m_Label.colourID = CPID_WidgetOptionContent_Fg;
        addAndMakeVisible(m_Label);
    }
    int GetExpectedHeight(int) override { return 30; }
    void resized() override { m_Label.setBounds(14, 0, getWidth() - 28, getHeight()); }
    void paint(juce::Graphics& g) override { g.fillAll(findColour(CPID_WidgetOptionContent_Bkg0)); }

private:
    KLabel m_Label;
};

class DeviceRows : public VariableHeightItemListBoxModel
{
public:
    explicit DeviceRows(juce::StringArray names) : m_Names(std::move(names)) {}
    int GetNumRows() override { return m_Names.size(); }
    // Creates a row only when the list offers no existing one. An existing row comes back
    // untouched, so a name is read once, when its row is created. The model keeps no pointer to
    // the rows it makes.
    VariableHeightItemBase* RefreshComponentForRow(int row, bool, VariableHeightItemBase* existing) override
    {
        return existing != nullptr ? existing : new DeviceRow(m_Names[row]);
    }

private:
    juce::StringArray m_Names;
};

/** A widget showing one line of text. */
class TextWidget : public Widget
{
public:
    // The lines argument is the line count reported to the list, independent of the text: "Rear
    // panel" asks for 2 although its text is a single string.
    TextWidget(const juce::String& title, const juce::String& text, int lines) : Widget(title, 0), m_Lines(lines)
    {
        m_Text.text = text;
        addAndMakeVisible(m_Text);
    }
    void OnResized(juce::Rectangle<int> area) override { m_Text.setBounds(area.reduced(14, 0)); }
    int GetWidgetListItemLineCount() override { return m_Lines; }
    // Switches the text to the colour that goes with the selected or the normal background. Only
    // the colour id changes, hence the explicit repaint.
    void OnSelectionChanged() override
    {
        m_Text.colourID = IsSelected() ? CPID_SelectedWidgetContent_Fg : CPID_WidgetContent_Fg;
        m_Text.repaint();
    }

private:
    KLabel m_Text;
    int m_Lines;
};

class ListsPage : public juce::Component
{
public:
    ListsPage()
        : m_DeviceRows(juce::StringArray { "Station 1 (desk)", "Station 2 (stage)", "Beltpack 7" }),
          m_NoRows(juce::StringArray {}), m_Container("Stackable lists", 0), m_Devices("Devices"), m_Alarms("Alarms"),
          m_FlatList(nullptr, nullptr, 0), m_TwoColumns(nullptr, 0)
    {
        m_Devices.m_TitleBar.m_Title = "Devices";
        m_Devices.m_TitleBar.AddTextButton(1, "Add", 0);
        // The list gets the address of a page member. Model and row spacing are set before
        // UpdateContent, so that it finds both in place.
        m_Devices.m_ListBox.m_Model = &m_DeviceRows;
        m_Devices.m_ListBox.m_RowSpacing = 2;
        m_Devices.UpdateContent();
        m_Alarms.m_TitleBar.m_Title = "Alarms";
        m_Alarms.m_TitleBar.AddOnOffButton(2, "Mute", "ON", "OFF", 0);
        // A model with no names reports 0 rows, which is what brings up the empty-list message set
        // below.
        m_Alarms.m_ListBox.m_Model = &m_NoRows;
        m_Alarms.m_EmptyListLabel.text = "No alarm is active";
        m_Alarms.m_EmptyListLabel.justification = juce::Justification::centred;
        m_Alarms.UpdateContent();
        m_Container.AddList(&m_Devices);
        m_Container.AddList(&m_Alarms);
        addAndMakeVisible(m_Container);

        auto* first = new TextWidget("Front panel", "Four keys, two level knobs", 1);
        auto* second = new TextWidget("Rear panel", "Analog inputs and outputs, GPIO", 2);
        auto* third = new TextWidget("Interfaces", "Two network ports", 1);
        m_Widgets.AddWidget(first);
        m_Widgets.AddWidget(second);
        m_Widgets.AddWidget(third);
        // Only remembered here; SelectWidget makes the selection later.
        m_Selected = second;
        addAndMakeVisible(m_Widgets);

        using S = KDropdownListItem::SelectedStatus;
        // Two groups and one entry outside them: "Wired" has both children selected, "Wireless"
        // one of two, so the headers cover a full and a partial selection.
        m_Tree = new KDropdownListItemCollection();
        m_Tree->add(
            GroupEntry("Wired", { NamedEntry(1, "Port|A", S::Selected), NamedEntry(2, "Port|B", S::Selected) }));
        m_Tree->add(GroupEntry("Wireless",
                               { NamedEntry(3, "Radio|1", S::Selected), NamedEntry(4, "Radio|2", S::NotSelected) }));
        m_Tree->add(NamedEntry(5, "Loopback", S::NotSelected));
        // Needs the finished tree, as a header's state follows from its children, and comes before
        // Update so that the list receives the headers already settled.
        FlatList::_UpdateGroupHeaderSelection(m_Tree.get());
        m_FlatList.Update(m_Tree);
        addAndMakeVisible(m_FlatList);

        // Ids run from 1 while the captions are indexed from 0, hence i - 1. Id 2, selected after
        // the loop, is therefore "ANALOG OUTS".
        for (int i = 1; i <= 4; ++i)
            m_Tabs.Add(i, new SVGButton(KLayoutManager::MT_None, 0,
                                        juce::StringArray { "ANALOG INS", "ANALOG OUTS", "GP INS", "GP OUTS" }[i - 1],
                                        CPID_Header_ButtonFg, CPID_Header_ButtonBkg, CPID_Header_DownButtonFg,
                                        CPID_Header_DownButtonBkg, 0));
        m_Tabs.SetSelectedID(2);
        addAndMakeVisible(m_Tabs);

        KDropdownListItemCollection::Ptr outputs = new KDropdownListItemCollection();
        // Five entries, an odd number, so the two columns cannot come out equally full.
        for (int i = 1; i <= 5; ++i)
            outputs->add(NamedEntry(i, "GP out|" + juce::String(i), S::NotSelected));
        m_TwoColumns.Update(outputs);
        // These must match names made in the loop above, here the second and fifth, and follow
        // Update, which brings in the entries they refer to.
        m_TwoColumns.SetInternalNames({ "GP out|2", "GP out|5" });
        addAndMakeVisible(m_TwoColumns);

        const int icons[] = { ImageResources::IMG_Warning, ImageResources::IMG_Error, ImageResources::IMG_Info };
        const int colours[] = { CPID_PopupInfo_WarningIcon, CPID_PopupInfo_ErrorIcon, CPID_PopupInfo_InfoIcon };
        // Icons and colours are paired by index; a further icon needs an entry in both arrays and
        // a higher bound here.
        for (int i = 0; i < 3; ++i)
        {
            auto icon = std::make_unique<KIcon>();
            icon->SetImageID(icons[i], colours[i]);
            addAndMakeVisible(*icon);
            m_Icons.push_back(std::move(icon));
        }

        // Stays last: it runs resized() at once, which asks the two-column list for its height and
        // places the icons, so both must be filled by now.
        setSize(1000, 720);
    }

    void paint(juce::Graphics& g) override { g.fillAll(findColour(juce::ResizableWindow::backgroundColourId)); }

    // Fixed positions for a page 1000 wide, with gaps of 16 between the columns: 16 + 320 + 16 =
    // 352, 352 + 300 + 16 = 668, and 668 + 316 leaves 16 at the right edge.
    void resized() override
    {
        m_Container.setBounds(16, 16, 320, 420);
        m_Widgets.setBounds(352, 16, 300, 420);
        m_FlatList.setBounds(668, 16, 316, 245);
        m_Tabs.setBounds(16, 452, 420, 42);
        // The height depends on the entries and on the width, so the width passed in must equal
        // the one set, 440.
        m_TwoColumns.setBounds(16, 510, 440, m_TwoColumns.GetExpectedHeight(440));
        int x = 668;
        for (auto& icon : m_Icons)
        {
            icon->setBounds(x, 280, 40, 40);
            // 40 for the icon and 16 for the gap, which puts the three at 668, 724 and 780.
            x += 56;
        }
    }

    void SelectWidget()
    {
        if (m_Selected != nullptr)
            m_Selected->Select();
    }

private:
    // Both models are declared ahead of the lists that point to them. Members are destroyed in
    // reverse order, so the models outlive the lists; keep that order.
    DeviceRows m_DeviceRows;
    DeviceRows m_NoRows;
    StackableListContainer m_Container;
    StackableList m_Devices;
    StackableList m_Alarms;
    WidgetList m_Widgets;
    // Not owned by this pointer: it refers to one of the widgets given to m_Widgets.
    Widget* m_Selected = nullptr;
    KDropdownListItemCollection::Ptr m_Tree;
    FlatList m_FlatList;
    ButtonBar m_Tabs;
    MultiColumnFlatListGridCell m_TwoColumns;
    std::vector<std::unique_ptr<KIcon>> m_Icons;
};
} // namespace

std::unique_ptr<juce::Component> CreateListsPage()
{
    return std::make_unique<ListsPage>();
}

// Does nothing for a page of another type, so it can be called with whichever page is shown.
void ShowListsSelection(juce::Component& page)
{
    if (auto* lists = dynamic_cast<ListsPage*>(&page))
        lists->SelectWidget();
}
} // namespace gallery
