/*
 * Checks the drop-down list widgets by opening their menus in a window, pressing entries, and
 * comparing the selection, the box's text and colours, and the calls that reached the owner.
 * EntriesOf turns a built menu into plain Entry values for comparison, while OpenEntry finds the
 * components on the screen. A test that chooses an entry goes through Update with a tree, Open,
 * Click and WaitUntilClosed before it looks at the result. The menu opens and closes
 * asynchronously, so the message loop has to run between these steps. Layout, colours and
 * selection by code are checked without opening a menu.
 */
#include "tests/support/X11TestDisplay.h"
#include "tests/widgets/DeskWindowFixture.h"
#include "tests/widgets/ItemTreeFixture.h"
#include "widgets/look/ColourPalette.h"
#include "widgets/editors/KDropdownList.h"
#include "widgets/grid/KDropdownListGridCell.h"
#include "widgets/editors/KIPEditorWithLabel.h"

#include <X11/keysym.h>

#include <cmath>

using desktest::CountingOwner;
using widgetstest::Collection;
using widgetstest::Group;
using widgetstest::Item;
using MenuItemComponent = KDropdownList::MyCombobox::MenuItemComponent;

namespace
{
// Makes an item without a configuration item, so its text comes from the two text fields. In a
// menu they are joined by a bar: "Left" and "Right" give "Left|Right", and "Off" alone gives
// "Off|".
KDropdownListItem::Ptr Text(int id, const juce::String& text, const juce::String& second = {})
{
    KDropdownListItem::Ptr item = Item(id);
    item->displayText = text;
    item->secondText = second;
    return item;
}

// Changes the item it is given and returns the same pointer, so it can wrap an item inside a
// Collection or Group list.
KDropdownListItem::Ptr Disabled(KDropdownListItem::Ptr item)
{
    item->enabled = false;
    return item;
}

/** One menu entry as a test sees it. */
struct Entry
{
    int id;
    // Text held by the entry's own component, where the bar between first and second text is kept.
    juce::String text;
    // Text held by the JUCE menu item, where that bar has become a space, as in "Left Right".
    juce::String title;
    // True when both the menu item and its component are enabled, so a disagreement between the
    // two shows up as disabled.
    bool enabled;
    bool separatorAbove;
    bool hasSubMenu;
    bool imageOnly;

    bool operator==(const Entry& other) const
    {
        return id == other.id && text == other.text && title == other.title && enabled == other.enabled
               && separatorAbove == other.separatorAbove && hasSubMenu == other.hasSubMenu
               && imageOnly == other.imageOnly;
    }
};

std::ostream& operator<<(std::ostream& out, const Entry& e)
{
    return out << "{" << e.id << ", \"" << e.text << "\", \"" << e.title << "\", " << e.enabled << ", "
               << e.separatorAbove << ", " << e.hasSubMenu << ", " << e.imageOnly << "}";
}

// Lists one level of a menu in order. The iterator does not enter sub-menus, so those are compared
// separately through SubMenuOf. Items without a MenuItemComponent are skipped.
std::vector<Entry> EntriesOf(const juce::PopupMenu& menu)
{
    std::vector<Entry> entries;
    for (juce::PopupMenu::MenuItemIterator it(menu, false); it.next();)
    {
        const auto& item = it.getItem();
        auto* entry = dynamic_cast<MenuItemComponent*>(item.customComponent.get());
        if (entry == nullptr)
            continue;
        entries.push_back({ item.itemID, entry->text, item.text, item.isEnabled && entry->isEnabled(),
                            entry->separatorAbove, entry->hasSubMenu, entry->imageOnly });
    }
    return entries;
}

// Takes the first item whose title matches. The result is null both when no title matches and when
// the matching item has no sub-menu; otherwise the menu keeps ownership of it.
const juce::PopupMenu* SubMenuOf(const juce::PopupMenu& menu, const juce::String& title)
{
    for (juce::PopupMenu::MenuItemIterator it(menu, false); it.next();)
        if (it.getItem().text == title)
            return it.getItem().subMenu.get();
    return nullptr;
}

/** A drop-down list in a window, with the menu driven as a user drives it. */
class KDropdownListTest : public desktest::DeskWindowTest
{
protected:
    KDropdownListTest()
    {
        // The default item picture, as the program's image file provides it.
        LookAndFeel().GetImageResources().m_SVGCache.SetSVGDoc(
            4112, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"25\" height=\"25\" viewBox=\"0 0 25 25\">"
                  "<path d=\"M12.5 2 L23 12.5 L12.5 23 L2 12.5 Z\" fill=\"#b3b3b3\"/></svg>");
        // The size of 400 by 35 matters beyond this line: the first expectations of the layout
        // test are worked out from it.
        Show(m_List, { 20, 20, 400, 35 });
    }

    juce::ComboBox& Box() { return m_List.combo.innerComboBox; }
    juce::PopupMenu& RootMenu() { return *Box().getRootMenu(); }

    // Sends press and release straight to the box, then runs the message loop until a menu window
    // exists. It accepts any menu window, so an earlier menu must have closed before the next
    // call. A failed ASSERT leaves this helper but not the calling test.
    void Open(KDropdownList& list)
    {
        auto& box = list.combo.innerComboBox;
        box.mouseDown(widgetstest::MouseAt(box, { 10.0f, 10.0f }));
        box.mouseUp(widgetstest::MouseAt(box, { 10.0f, 10.0f }));
        ASSERT_TRUE(m_Loop.RunUntil([] { return ! desktest::MenuWindows().isEmpty(); }, 10000));
        Settle(100);
    }

    void Open() { Open(m_List); }

    /** The entries of the open menus (outermost first) whose text is the text. */
    MenuItemComponent* OpenEntry(const juce::String& text)
    {
        // Compares with the component's text, not the title, so an item made by Text or Group
        // needs its trailing bar, as in "Off|" or "Roles|".
        for (auto* window : desktest::MenuWindows())
            for (auto* entry : desktest::FindAll<MenuItemComponent>(*window))
                if (entry->text == text)
                    return entry;
        return nullptr;
    }

    /** Presses on an entry of the open menu and lets the menu close. */
    void Click(const juce::String& text)
    {
        auto* entry = OpenEntry(text);
        ASSERT_NE(entry, nullptr) << text;
        // A press is enough to choose an entry; no release is sent. The call goes directly to the
        // component, so the X server sees no click and moves no focus.
        entry->mouseDown(widgetstest::MouseAt(*entry, { 5.0f, 5.0f }));
        Settle();
    }

    // Returns the outcome instead of asserting it, so the caller can wrap it in ASSERT_TRUE and
    // stop the test itself on a timeout.
    bool WaitUntilClosed()
    {
        const bool closed = m_Loop.RunUntil([] { return desktest::MenuWindows().isEmpty(); }, 10000);
        Settle();
        return closed;
    }

    /** Highlights the first group of the root menu with the keyboard and opens its children. */
    void OpenFirstGroup()
    {
        auto windows = desktest::MenuWindows();
        // The wait below counts windows, so it works only when the root menu is the single one
        // open: one before the right key, two after it.
        ASSERT_EQ(windows.size(), 1);
        windows[0]->keyPressed(juce::KeyPress(juce::KeyPress::downKey));
        windows[0]->keyPressed(juce::KeyPress(juce::KeyPress::rightKey));
        ASSERT_TRUE(m_Loop.RunUntil([] { return desktest::MenuWindows().size() == 2; }, 10000));
        Settle(100);
    }

    // An empty selection gives -100, which no item here uses, so it can't be confused with the -1
    // carried by groups.
    int SelectedID() const { return m_List.combo.selectedItem != nullptr ? m_List.combo.selectedItem->id : -100; }

    juce::Colour Colour(int id) { return LookAndFeel().findColour(id); }

    // Declared before the list, so it is constructed first and destroyed last; the list holds a
    // pointer to it.
    CountingOwner m_Owner;
    // The two flags mean no None entry and with an icon. Tests that need the None entry build
    // their own list with the first flag set.
    KDropdownList m_List { &m_Owner, nullptr, false, true, "Destination", CPID_WidgetOptionContent_Fg, 0 };
};

// One tree with an item for each case the menu has to tell apart: named, grouped, nested, two
// texts, picture only, invisible, empty, disabled and quiet.
KDropdownListItemCollection::Ptr MenuTree()
{
    KDropdownListItem::Ptr image = Item(3);
    KDropdownListItem::Ptr hidden = Text(4, "Hidden");
    hidden->visible = false;
    KDropdownListItem::Ptr nothing = Item(5);
    // Item 5 now has neither text nor picture, and the expected menu leaves it out. Item 3 has no
    // text either but keeps its default picture, so it is listed.
    nothing->selectedImageID = 0;
    KDropdownListItem::Ptr quiet = Item(7, "Quiet|One");
    quiet->quietMode = true;
    return Collection({
        Item(1, "Alpha| One"),
        Group("Roles", { Item(10, "Role A"), Disabled(Item(11, "Role B")), Group("Nested", { Item(12, "Deep") }) }),
        Text(2, "Left", "Right"),
        image,
        hidden,
        nothing,
        Disabled(Text(6, "Off")),
        quiet,
    });
}
} // namespace

// Checks the root menu, one sub-menu and the flags of the entries, then opens again with another
// tree to show that nothing is left over from the first menu.
TEST_F(KDropdownListTest, MenuIsBuiltFromTheTreeAtEachOpening)
{
    KDropdownList withNone(&m_Owner, nullptr, true, false, {}, CPID_WidgetOptionContent_Fg, 0);
    Show(withNone, { 20, 80, 400, 35 });
    withNone.Update(MenuTree());
    withNone.SetID(10);

    Open(withNone);
    const juce::PopupMenu& root = *withNone.combo.innerComboBox.getRootMenu();
    // Ids 4 and 5 are missing because one is invisible and the other has nothing to show. The
    // first entry has no separator above it and the others do. "Roles" with an empty second text
    // becomes "Roles|" as text and "Roles " as title.
    const std::vector<Entry> expected = {
        { -1, "None", "", true, false, false, false },
        { 1, "Alpha One", "Alpha One", true, true, false, false },
        { -1, "Roles|", "Roles ", true, true, true, false },
        { 2, "Left|Right", "Left Right", true, true, false, false },
        { 3, "", "Icon", true, true, false, true },
        { 6, "Off|", "Off ", false, true, false, false },
        { 7, "Quiet One", "Quiet One", true, true, false, false },
    };
    EXPECT_EQ(EntriesOf(root), expected);

    const juce::PopupMenu* roles = SubMenuOf(root, "Roles ");
    ASSERT_NE(roles, nullptr);
    // Separators start afresh in a sub-menu: its first entry has none, although the group stands
    // in the middle of the root menu.
    const std::vector<Entry> expectedRoles = {
        { 10, "Role A", "Role A", true, false, false, false },
        { 11, "Role B", "Role B", false, true, false, false },
        { -1, "Nested|", "Nested ", true, true, true, false },
    };
    EXPECT_EQ(EntriesOf(*roles), expectedRoles);

    // This iterator does enter sub-menus, which is needed to reach the selected entry 10 inside
    // "Roles". Its group has the id -1 and must not be marked as selected.
    for (juce::PopupMenu::MenuItemIterator it(root, true); it.next();)
    {
        auto* entry = dynamic_cast<MenuItemComponent*>(it.getItem().customComponent.get());
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->isSelection, it.getItem().itemID == 10) << entry->text;
        EXPECT_EQ(entry->quietMode, it.getItem().itemID == 7) << entry->text;
        // An entry holds a picture exactly when it has no text to show; entries with text leave
        // theirs out of the menu.
        EXPECT_EQ(entry->image != nullptr, entry->imageOnly) << entry->text;
    }

    // The first menu has to be gone before the next Open, whose wait would otherwise be satisfied
    // by the old window.
    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE(WaitUntilClosed());

    // The next opening shows the tree as it stands then.
    withNone.combo.allowNone = false;
    withNone.Update(Collection({ Text(40, "Only") }));
    Open(withNone);
    const std::vector<Entry> fresh = { { 40, "Only|", "Only ", true, false, false, false } };
    EXPECT_EQ(EntriesOf(*withNone.combo.innerComboBox.getRootMenu()), fresh);
}

// Keeps one list through five openings and follows two running counts: pre-edit calls grow with
// each opening, change reports only when an entry is chosen.
TEST_F(KDropdownListTest, ChoicesAreReportedAndDismissalIsNot)
{
    m_List.Update(MenuTree());
    m_List.SetID(2);
    EXPECT_TRUE(m_Owner.changes.isEmpty()) << "page operations never report";

    Open();
    EXPECT_EQ(m_Owner.preEditings.size(), 1);
    EXPECT_EQ(m_Owner.preEditings[0], &m_List);
    Click("Alpha One");
    ASSERT_TRUE(WaitUntilClosed());
    EXPECT_EQ(SelectedID(), 1);
    EXPECT_EQ(Box().getText(), "Alpha One");
    ASSERT_EQ(m_Owner.changes.size(), 1);
    EXPECT_EQ(m_Owner.changes[0], &m_List);

    // The entry already selected reports again.
    Open();
    Click("Alpha One");
    ASSERT_TRUE(WaitUntilClosed());
    EXPECT_EQ(m_Owner.changes.size(), 2);
    EXPECT_EQ(m_Owner.preEditings.size(), 2);

    // Dismissed without a choice: no report, the box gets its colours back.
    Open();
    // While the menu is open the box has its pressed background; the checks after closing prove
    // that this is undone even without a choice.
    EXPECT_EQ(Box().findColour(juce::ComboBox::backgroundColourId), Colour(CPID_Combobox_Down_Bkg));
    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE(WaitUntilClosed());
    EXPECT_EQ(m_Owner.changes.size(), 2);
    EXPECT_EQ(SelectedID(), 1);
    EXPECT_EQ(Box().findColour(juce::ComboBox::textColourId), Colour(CPID_WidgetContent_Fg));
    EXPECT_NE(Box().findColour(juce::ComboBox::backgroundColourId), Colour(CPID_Combobox_Down_Bkg));

    // A disabled entry ignores the press and the menu stays open.
    Open();
    // The press is ignored, so the same menu is used for the group press below without another
    // Open.
    Click("Off|");
    Settle(100);
    EXPECT_EQ(desktest::MenuWindows().size(), 1);
    EXPECT_EQ(m_Owner.changes.size(), 2);

    // A press on a group entry closes the menu and keeps the selection.
    Click("Roles|");
    ASSERT_TRUE(WaitUntilClosed());
    EXPECT_EQ(SelectedID(), 1);
    EXPECT_EQ(Box().getText(), "Alpha One");
    EXPECT_EQ(m_Owner.changes.size(), 2);

    // An entry of a sub-menu closes everything and is chosen.
    Open();
    OpenFirstGroup();
    Click("Role A");
    ASSERT_TRUE(WaitUntilClosed());
    EXPECT_EQ(SelectedID(), 10);
    EXPECT_EQ(m_Owner.changes.size(), 3);
    // Five openings gave five pre-edit calls, but only three ended in a choice: "Alpha One" twice
    // and "Role A" once.
    EXPECT_EQ(m_Owner.preEditings.size(), 5);
}

// A click in a menu window moves the system's keyboard focus there. Once the menu has closed, the keys (the
// tool's Ctrl+S among them) reach the component that had the focus before, without another click.
TEST_F(KDropdownListTest, AfterAChoiceClickedInTheMenuTheKeysReachTheWindowAgain)
{
    // Records each key and reports it as handled, so a key that reaches the window ends up here.
    struct KeyTaker : juce::Component
    {
        KeyTaker() { setWantsKeyboardFocus(true); }
        bool keyPressed(const juce::KeyPress& key) override
        {
            keys.add(key);
            return true;
        }
        juce::Array<juce::KeyPress> keys;
    } taker;
    Show(taker, { 450, 20, 40, 30 });
    m_List.Update(MenuTree());
    // On X11 the native handle is the window's id. It is turned into an integer so that it can be
    // compared with the id of the window that has the focus.
    const auto window = (unsigned long) (juce::pointer_sized_uint) m_Desk.getPeer()->getNativeHandle();
    // The window must have the system's focus before the menu opens; otherwise the check at the
    // end could not tell a lost focus from one never held.
    ASSERT_TRUE(m_Loop.RunUntil([&] { return testsupport::X11FocusWindow() == window; }, 5000));

    for (const bool inSubMenu : { false, true })
    {
        SCOPED_TRACE(inSubMenu ? "an entry of a sub-menu" : "an entry of the menu");
        taker.grabKeyboardFocus();
        Open();
        if (inSubMenu)
            OpenFirstGroup();
        auto* entry = OpenEntry(inSubMenu ? "Role A" : "Alpha One");
        ASSERT_NE(entry, nullptr);
        const auto at = entry->getScreenBounds().getCentre();
        // Unlike Click, this sends the click through the X server at screen coordinates, so the
        // focus really moves to the menu window.
        ASSERT_TRUE(testsupport::X11FakeClick(at.x, at.y));
        ASSERT_TRUE(WaitUntilClosed());
        EXPECT_EQ(SelectedID(), inSubMenu ? 10 : 1);

        // Cleared after the menu has closed, so that only a key sent from here on can satisfy the
        // wait below.
        taker.keys.clear();
        ASSERT_TRUE(testsupport::X11FakeKey(XK_F5, true));
        ASSERT_TRUE(testsupport::X11FakeKey(XK_F5, false));
        EXPECT_TRUE(m_Loop.RunUntil([&] { return ! taker.keys.isEmpty(); }, 5000))
            << "the keyboard focus is on window " << testsupport::X11FocusWindow() << ", the test's is " << window;
    }
    m_Desk.removeChildComponent(&taker);
}

// Choosing None counts as a choice and is reported, although it leaves no item selected.
TEST_F(KDropdownListTest, NoneEntryEmptiesTheSelectionAndReports)
{
    KDropdownList withNone(&m_Owner, nullptr, true, false, {}, CPID_WidgetOptionContent_Fg, 0);
    Show(withNone, { 20, 80, 400, 35 });
    withNone.Update(MenuTree());
    withNone.SetID(1);

    Open(withNone);
    Click("None");
    ASSERT_TRUE(WaitUntilClosed());
    EXPECT_EQ(withNone.combo.selectedItem, nullptr);
    EXPECT_TRUE(withNone.combo.noneSelected);
    // The box's own text stays empty; "None" appears as its placeholder, shown when nothing is
    // selected.
    EXPECT_EQ(withNone.combo.innerComboBox.getText(), "");
    EXPECT_EQ(withNone.combo.innerComboBox.getTextWhenNothingSelected(), "None");
    ASSERT_EQ(m_Owner.changes.size(), 1);
    EXPECT_EQ(m_Owner.changes[0], &withNone);
}

TEST_F(KDropdownListTest, ListGoneWhileItsMenuIsOpen)
{
    auto list = std::make_unique<KDropdownList>(&m_Owner, nullptr, true, false, "Gone", CPID_WidgetOptionContent_Fg, 0);
    Show(*list, { 20, 80, 400, 35 });
    list->Update(MenuTree());
    Open(*list);
    // Fetched while the list still exists but used after it is gone. The entry lives with the open
    // menu window, not with the list.
    auto* entry = OpenEntry("Alpha One");
    ASSERT_NE(entry, nullptr);
    list.reset();

    // The press still closes the menu; its result finds no list and goes nowhere.
    entry->mouseDown(widgetstest::MouseAt(*entry, { 5.0f, 5.0f }));
    ASSERT_TRUE(WaitUntilClosed());
    EXPECT_TRUE(m_Owner.changes.isEmpty());
}

TEST_F(KDropdownListTest, OwnerMayOfferAFreshTreeBeforeTheMenuOpens)
{
    m_List.Update(Collection({ Text(1, "Old") }));
    // The tree is replaced inside the pre-edit call. The menu must therefore be built after that
    // call returns, or it would still show "Old".
    m_Owner.onPreEditing = [this] { m_List.Update(Collection({ Text(1, "New"), Text(2, "Other") })); };
    Open();
    const std::vector<Entry> expected = {
        { 1, "New|", "New ", true, false, false, false },
        { 2, "Other|", "Other ", true, true, false, false },
    };
    EXPECT_EQ(EntriesOf(RootMenu()), expected);
    Click("Other|");
    ASSERT_TRUE(WaitUntilClosed());
    EXPECT_EQ(SelectedID(), 2);
    EXPECT_EQ(m_Owner.changes.size(), 1);
}

// A range excludes its end: 29999 lies outside 20000 to 29999, so "Last" gets no prefix. Where
// ranges overlap, the one set first wins: 20005 is in the first and the third, and shows "CALL on
// ".
TEST_F(KDropdownListTest, PrefixesByIdRangeShowInTheBoxOnly)
{
    m_List.SetPrefixForIDRange({ 20000, 29999 }, "CALL on ");
    m_List.SetPrefixForIDRange({ 30000, 39999 }, "TALK on ");
    m_List.SetPrefixForIDRange({ 20000, 20010 }, "never ");
    m_List.Update(Collection({ Item(20005, "Chan|One"), Item(29999, "Last"), Item(30001, "Talky"), Item(5, "Plain") }));

    struct Case
    {
        int id;
        const char* shown;
    };
    for (const Case& c : { Case { 20005, "CALL on Chan One" }, Case { 29999, "Last" }, Case { 30001, "TALK on Talky" },
                           Case { 5, "Plain" } })
    {
        m_List.SetID(c.id);
        EXPECT_EQ(Box().getText(), juce::String(c.shown)) << c.id;
    }

    // The menu shows the same names without their prefixes, since those are added only for the
    // box.
    Open();
    juce::StringArray texts;
    for (const auto& entry : EntriesOf(RootMenu()))
        texts.add(entry.text);
    EXPECT_EQ(texts, juce::StringArray({ "Chan One", "Last", "Talky", "Plain" }));
}

TEST_F(KDropdownListTest, SelectionByIdTextNameAndIdentity)
{
    // Being invisible keeps a group out of the menu but not out of the search by id.
    KDropdownListItem::Ptr hiddenGroup = Group("Hidden", { Item(50, "Child") });
    hiddenGroup->visible = false;
    KDropdownListItemCollection::Ptr tree =
        Collection({ Item(5, "Name"), Item(20005, "Name"), Text(2, "Left", "Right"), hiddenGroup });
    m_List.Update(tree);

    m_List.SetID(50);
    EXPECT_EQ(SelectedID(), 50) << "an invisible group's children can still be selected";
    // Clears the selection even though the hidden group in this tree has the id -1. An unknown id
    // such as 99 clears it too.
    m_List.SetID(-1);
    EXPECT_EQ(m_List.combo.selectedItem, nullptr);
    m_List.SetID(99);
    EXPECT_EQ(m_List.combo.selectedItem, nullptr);

    m_List.SetDisplayText("Left");
    EXPECT_EQ(SelectedID(), 2);
    EXPECT_EQ(Box().getText(), "Left") << "the second text is not shown in the box";
    m_List.SetDisplayText({});
    EXPECT_EQ(m_List.combo.selectedItem, nullptr);

    // Two items are called "Name". The range narrows the search to the second, 20005; with an
    // empty range there is no limit and the first in tree order, 5, is taken.
    m_List.combo.SetInternalName("Name", { 20000, 29999 });
    EXPECT_EQ(SelectedID(), 20005);
    m_List.combo.SetInternalName("Name", {});
    EXPECT_EQ(SelectedID(), 5);

    KDropdownListGridCell cell(&m_Owner, false, false, "Role", 0);
    // An identity is a type and a name together. Items made by Item have type 1 unless told
    // otherwise, so type 2 with the same name below finds nothing and clears the selection.
    cell.SetIdentity(ItemIdentity(1, "Name"));
    EXPECT_EQ(cell.dropdownList.combo.selectedItem, nullptr) << "without a tree nothing happens";
    cell.Update(tree);
    cell.SetIdentity(ItemIdentity(1, "Name"));
    ASSERT_NE(cell.dropdownList.combo.selectedItem, nullptr);
    EXPECT_EQ(cell.dropdownList.combo.selectedItem->id, 5);
    cell.SetIdentity(ItemIdentity(2, "Name"));
    EXPECT_EQ(cell.dropdownList.combo.selectedItem, nullptr);

    EXPECT_TRUE(m_Owner.changes.isEmpty());
}

// The outline takes the error colour when nothing is selected, None is not allowed and the list is
// enabled. The steps below change one of these conditions at a time.
TEST_F(KDropdownListTest, UnknownNameMarksTheOutlineUnlessNoneIsAllowed)
{
    const juce::Colour error = Colour(CPID_Error);
    const auto outline = [this] { return Box().findColour(juce::ComboBox::outlineColourId); };

    m_List.Update(Collection({ Item(1, "Known") }));
    EXPECT_EQ(outline(), error) << "a new tree without selection";
    m_List.combo.SetInternalName("Known", {});
    EXPECT_EQ(outline(), m_List.defaultOutlineColour);
    m_List.combo.SetInternalName("Missing", {});
    EXPECT_EQ(m_List.combo.selectedItem, nullptr);
    EXPECT_TRUE(m_List.combo.noneSelected);
    EXPECT_EQ(outline(), error);

    m_List.combo.allowNone = true;
    // The name is set again after the flag has changed, because the outline is checked as a result
    // of that call.
    m_List.combo.SetInternalName("Missing", {});
    EXPECT_EQ(outline(), m_List.defaultOutlineColour);
    m_List.combo.allowNone = false;

    m_List.setEnabled(false);
    m_List.combo.SetInternalName("Missing", {});
    EXPECT_EQ(outline(), m_List.defaultOutlineColour) << "a disabled list is never marked";
    m_List.setEnabled(true);

    KDropdownList bare(&m_Owner, nullptr, false, true, {}, CPID_WidgetOptionContent_Fg, 0);
    bare.combo.SetInternalName("Raw|Name", {});
    EXPECT_EQ(bare.combo.innerComboBox.getText(), "Raw|Name") << "without a tree the name itself is shown";
    EXPECT_TRUE(bare.combo.noneSelected);
}

// An equal tree is dropped and the old one kept; a different tree replaces it, and the selection
// moves to the item with the same id or is cleared when there is none.
TEST_F(KDropdownListTest, UpdateKeepsAnEqualTreeAndFollowsTheIdIntoANewOne)
{
    m_List.Update(Collection({ Item(1, "A"), Item(2, "B") }));
    m_List.SetID(2);
    KDropdownListItem* first = m_List.combo.selectedItem.get();

    // Ids aside the same tree (the configuration items are the very same objects): nothing changes.
    KDropdownListItemCollection::Ptr renumbered = Collection({ Item(7, {}), Item(8, {}) });
    // Sharing the configuration objects makes both trees equal except for the ids, 7 and 8 instead
    // of 1 and 2, which the comparison must ignore.
    for (int i = 0; i < 2; ++i)
        renumbered->getUnchecked(i)->configItem = m_List.combo.collection->getUnchecked(i)->configItem;
    // A colour the widget would not set by itself, so any repaint of the outline by Update would
    // overwrite it and be noticed.
    const juce::Colour marker(0xff123456);
    Box().setColour(juce::ComboBox::outlineColourId, marker);
    m_List.Update(renumbered);
    EXPECT_EQ(m_List.combo.selectedItem.get(), first);
    EXPECT_NE(m_List.combo.collection, renumbered);
    EXPECT_EQ(Box().findColour(juce::ComboBox::outlineColourId), marker) << "not even the outline";

    // Id 2 exists here as a different object with another name. The selection must point into the
    // new tree, and the box must show the new text.
    KDropdownListItemCollection::Ptr next = Collection({ Item(2, "B2"), Item(3, "C") });
    m_List.Update(next);
    EXPECT_EQ(m_List.combo.selectedItem.get(), next->getUnchecked(0));
    EXPECT_EQ(Box().getText(), "B2");
    EXPECT_EQ(Box().findColour(juce::ComboBox::outlineColourId), m_List.defaultOutlineColour);

    m_List.Update(Collection({ Item(3, "C") }));
    EXPECT_EQ(m_List.combo.selectedItem, nullptr);
    EXPECT_EQ(Box().findColour(juce::ComboBox::outlineColourId), Colour(CPID_Error));

    m_List.setEnabled(false);
    m_List.Update(Collection({ Item(4, "D") }));
    EXPECT_EQ(Box().findColour(juce::ComboBox::outlineColourId), m_List.defaultOutlineColour);
    EXPECT_TRUE(m_Owner.changes.isEmpty());
}

// An item without text has its picture drawn inside the box, while one with text has it in the
// icon beside the box.
TEST_F(KDropdownListTest, PictureOnlyItemIsDrawnInTheBox)
{
    KDropdownListItem::Ptr picture = Item(3);
    m_List.Update(Collection({ picture, Item(1, "Text") }));
    m_List.SetID(3);
    EXPECT_EQ(Box().getText(), "");
    EXPECT_EQ(Box().getTextWhenNothingSelected(), "") << "the placeholder must not show over the picture";
    ASSERT_NE(m_List.combo.selectedImage, nullptr);
    EXPECT_EQ(m_List.icon.GetImageID(), 0) << "without text the icon shows nothing";

    const juce::Image withPicture = m_List.combo.createComponentSnapshot(m_List.combo.getLocalBounds());
    m_List.SetID(-1);
    EXPECT_EQ(Box().getTextWhenNothingSelected(), "None");
    EXPECT_EQ(m_List.icon.GetImageID(), 0);
    // Without the "None" placeholder both snapshots have no text, so a difference inside the box
    // comes from the picture.
    m_List.SetTextWhenNoneSelected({});
    const juce::Image empty = m_List.combo.createComponentSnapshot(m_List.combo.getLocalBounds());

    int differing = 0;
    // Compares rows 4 to 20 and columns 6 to 39, which keeps clear of the box's edge, so a change
    // of outline colour does not count.
    for (int y = 4; y < 21; ++y)
        for (int x = 6; x < 40; ++x)
            differing += withPicture.getPixelAt(x, y) != empty.getPixelAt(x, y) ? 1 : 0;
    EXPECT_GT(differing, 20) << "the picture is drawn at the left of the box";

    m_List.SetID(1);
    EXPECT_EQ(m_List.icon.GetImageID(), 4112) << "an item with text shows its picture in the icon";
}

TEST_F(KDropdownListTest, QuietItemColoursTheBox)
{
    KDropdownListItem::Ptr quiet = Item(7, "Quiet");
    quiet->quietMode = true;
    m_List.Update(Collection({ quiet, Item(1, "Loud") }));
    // Kept before the quiet item is selected, so the last check can tell that the background was
    // really put back.
    const juce::Colour normalBackground = Box().findColour(juce::ComboBox::backgroundColourId);

    m_List.SetID(7);
    EXPECT_EQ(Box().findColour(juce::ComboBox::textColourId), Colour(CPID_QuietMode_Fg));
    EXPECT_EQ(Box().findColour(juce::ComboBox::backgroundColourId), Colour(CPID_QuietMode_Bkg));
    EXPECT_EQ(Box().findColour(juce::ComboBox::outlineColourId), Colour(CPID_WidgetContent_Fg));

    m_List.SetID(1);
    EXPECT_EQ(Box().findColour(juce::ComboBox::textColourId), Colour(CPID_WidgetContent_Fg));
    EXPECT_EQ(Box().findColour(juce::ComboBox::backgroundColourId), normalBackground)
        << "the quiet background goes with the quiet item";
}

// With the caption taking half of 400, the box starts at 200. The icon is as wide as the row is
// high, 35, and ends 2 pixels before the box: 200 - 2 - 35 = 163, which is also the caption's
// width. The box is 25 high and centred: (35 - 25) / 2 = 5.
TEST_F(KDropdownListTest, LayoutWithCaptionIconAndCell)
{
    EXPECT_EQ(m_List.icon.getBounds(), juce::Rectangle<int>(163, 2, 35, 31));
    EXPECT_EQ(m_List.captionLabel.getBounds(), juce::Rectangle<int>(0, 0, 163, 35));
    EXPECT_EQ(m_List.combo.getBounds(), juce::Rectangle<int>(200, 5, 200, 25));
    EXPECT_EQ(Box().getBounds(), juce::Rectangle<int>(0, 0, 200, 25));

    // Set before the resize, which does the layout. 0.4 of 300 puts the box at 120 and the icon at
    // 120 - 2 - 40 = 78; (40 - 25) / 2 is cut to 7.
    m_List.labelWidthFraction = 0.4f;
    m_List.setSize(300, 40);
    EXPECT_EQ(m_List.combo.getBounds(), juce::Rectangle<int>(120, 7, 180, 25));
    EXPECT_EQ(m_List.icon.getBounds(), juce::Rectangle<int>(78, 2, 40, 36));

    KDropdownList captionOnly(&m_Owner, nullptr, false, false, "Caption", CPID_WidgetOptionContent_Fg, 0);
    captionOnly.setSize(400, 35);
    EXPECT_EQ(captionOnly.captionLabel.getBounds(), juce::Rectangle<int>(0, 0, 200, 35));
    EXPECT_FALSE(captionOnly.icon.isShowing());

    KDropdownList iconOnly(&m_Owner, nullptr, false, true, {}, CPID_WidgetOptionContent_Fg, 0);
    iconOnly.setSize(400, 35);
    EXPECT_EQ(iconOnly.icon.getBounds(), juce::Rectangle<int>(0, 2, 35, 31));
    // Without a caption the box follows the icon directly, with no gap of 2 pixels.
    EXPECT_EQ(iconOnly.combo.getBounds(), juce::Rectangle<int>(35, 5, 365, 25));

    KDropdownList boxOnly(&m_Owner, nullptr, false, false, {}, CPID_WidgetOptionContent_Fg, 0);
    boxOnly.setSize(400, 20);
    // The box keeps its height of 25 in a row of 20, so it starts above the row: (20 - 25) / 2 is
    // cut to -2.
    EXPECT_EQ(boxOnly.combo.getBounds(), juce::Rectangle<int>(0, -2, 400, 25));
    EXPECT_FALSE(boxOnly.isOpaque());

    KDropdownListGridCell cell(&m_Owner, false, false, "Role", 0);
    cell.setSize(300, 35);
    // The cell leaves 20 pixels free on both sides: 300 - 2 * 20 = 260.
    EXPECT_EQ(cell.dropdownList.getBounds(), juce::Rectangle<int>(20, 0, 260, 35));
    EXPECT_EQ(cell.GetExpectedHeight(1000), 35);
    EXPECT_EQ(cell.dropdownList.captionLabel.colourID, (int) CPID_WidgetOptionContent_Fg);
    EXPECT_EQ(cell.dropdownList.editionCaller.m_Source, &cell);
}

// Paints entries straight into an image without a window, so it sets up its own message loop and
// toolkit in place of the fixture.
TEST(KDropdownMenuEntryTest, EntryColoursAndSeparator)
{
    testsupport::MessageLoop loop;
    widgetstest::Toolkit toolkit;
    auto& lookAndFeel = toolkit.m_LookAndFeel;

    struct Case
    {
        bool enabled;
        bool selection;
        bool quiet;
        int fillId;
        int baseId;
        // How far the base colour is darkened before the enabled state is considered. A quiet
        // entry is darkened by 0.4 unless it is the selected one.
        float darker;
    };
    const Case cases[] = {
        { true, false, false, CPID_Combobox_Menu_Bkg, CPID_Combobox_Menu_Fg, 0.0f },
        { true, true, false, CPID_Combobox_Menu_Bkg, CPID_Combobox_Menu_Selected_Fg, 0.0f },
        { false, false, false, CPID_Combobox_Menu_Bkg, CPID_Combobox_Menu_Fg, 0.0f },
        { true, true, true, CPID_QuietMode_Bkg, CPID_QuietMode_Fg, 0.0f },
        { true, false, true, CPID_QuietMode_Bkg, CPID_QuietMode_Fg, 0.4f },
    };
    for (const auto& c : cases)
    {
        MenuItemComponent entry;
        entry.text = "HHHHHHHH";
        entry.setEnabled(c.enabled);
        entry.isSelection = c.selection;
        entry.quietMode = c.quiet;
        entry.separatorAbove = true;
        entry.setSize(200, 32);
        juce::Image image(juce::Image::ARGB, 200, 32, true);
        {
            // The inner scope ends the Graphics object, and with it the drawing, before the pixels
            // are read.
            juce::Graphics g(image);
            g.fillAll(juce::Colours::black);
            entry.paintEntireComponent(g, false);
        }
        // Palette colours may be partly transparent, so the expected pixel is the colour laid over
        // the black the image was filled with.
        const juce::Colour fill = juce::Colours::black.overlaidWith(lookAndFeel.findColour(c.fillId));
        juce::Colour ink = lookAndFeel.findColour(c.baseId);
        if (c.darker > 0.0f)
            ink = ink.darker(c.darker);
        // Disabling darkens the text on top of the case's own darkening; the fill stays the same.
        if (! c.enabled)
            ink = ink.darker(0.4f);

        EXPECT_EQ(image.getPixelAt(3, 16), fill);
        EXPECT_EQ(image.getPixelAt(20, 0),
                  juce::Colours::black.overlaidWith(lookAndFeel.findColour(CPID_Combobox_Menu_Separator)));
        EXPECT_EQ(image.getPixelAt(3, 0), fill) << "the separator starts 7 pixels in";
        EXPECT_TRUE(widgetstest::AreaHasColour(image, { 7, 4, 100, 24 }, juce::Colours::black.overlaidWith(ink)))
            << "enabled " << c.enabled << " selection " << c.selection << " quiet " << c.quiet;
    }

    MenuItemComponent first;
    first.text = "First";
    int w = 0, h = 0;
    first.getIdealSize(w, h);
    EXPECT_EQ(h, 32);
    // The width is the rounded-up text width plus 14, but at least 60. A text 30.2 wide would give
    // 31 + 14 = 45 and so 60; one 50.5 wide would give 51 + 14 = 65.
    EXPECT_EQ(w, juce::jmax(60, (int) std::ceil(lookAndFeel.getPopupMenuFont().getStringWidthFloat("First")) + 14));
    first.setSize(200, 32);
    EXPECT_NE(widgetstest::Render(first).getPixelAt(20, 0), lookAndFeel.findColour(CPID_Combobox_Menu_Separator));
}

TEST_F(KDropdownListTest, ScreenshotOfAnOpenMenuWithAGroupAndAnAddressError)
{
    m_Desk.setSize(700, 500);
    m_List.Update(MenuTree());
    // Selects an entry that is not quiet, so the box keeps its normal colours and the quiet colour
    // found below must come from the menu.
    m_List.SetID(10);

    KIPEditorWithLabel address(&m_Owner, "Gateway", 0);
    KIP wrong(KIP::Kind_Plain);
    // The third part, 1234, is above 255. CheckErrors has to notice this, since the highlight two
    // lines below is taken from its result.
    wrong.SetFromString("192.168.1234.1");
    address.editor.SetIP(wrong);
    address.editor.errorHighlight = wrong.CheckErrors() != 0;
    Show(address, { 20, 400, 400, 30 });

    Open();
    OpenFirstGroup();
    const juce::File png = desktest::ScreenshotFolder().getChildFile("dropdown_open_menu.png");
    ASSERT_TRUE(desktest::ScreenshotOfScreen(png));

    // The saved file is read back, so the checks apply to the picture that was written.
    const juce::Image shot = juce::ImageFileFormat::loadFrom(png);
    ASSERT_TRUE(shot.isValid());
    // The box starts at 20 + 200 = 220 and is 200 wide, so the menu is looked for from 220 and the
    // sub-menu from 420, where the box ends.
    EXPECT_TRUE(widgetstest::AreaHasColour(shot, { 220, 40, 200, 300 }, Colour(CPID_QuietMode_Bkg)))
        << "the menu is on the screen below the box, with its quiet entry";
    EXPECT_TRUE(widgetstest::AreaHasColour(shot, { 420, 40, 200, 300 }, Colour(CPID_Combobox_Menu_Separator)))
        << "the group's children are shown beside the menu";
    EXPECT_TRUE(widgetstest::AreaHasColour(shot, { 20, 400, 400, 30 }, Colour(CPID_Error)));
}
