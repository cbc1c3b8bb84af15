/*
 * Checks how trees of dropdown items are searched, compared and disabled, without any window. Each
 * test builds a small tree with helpers such as Item, Group and Collection, calls one operation
 * and looks at the item returned or the flags changed. Items are reference counted, so a test can
 * hold a pointer to one and also put it into a tree, then compare the two by identity.
 */
#include "tests/widgets/ItemTreeFixture.h"

#include <gtest/gtest.h>

using namespace widgetstest;

TEST(DropdownItemTree, FindersOpenGroupsAndTakeTheFirstInPreOrder)
{
    KDropdownListItem::Ptr nested = Item(7, "Roles|Nested");
    KDropdownListItem::Ptr later = Item(7, "Roles|Later");
    auto tree = Collection({ Item(1, "A"), Group("Roles", { Item(5, "Roles|One"), nested }), later });

    // Both nested and later have ID 7. The search enters the group before it goes on to the next
    // top-level item, so nested is met first.
    EXPECT_EQ(__FindID(*tree, 7), nested);
    EXPECT_EQ(__FindID(*tree, -1), nullptr);
    EXPECT_EQ(__FindID(*tree, 99), nullptr);
    EXPECT_EQ(__FindDisplayText(*tree, "Roles"), nullptr); // a group is never tested

    // Identity: type and name, exactly; items without a configuration item never pass.
    tree->add(Item(30));
    // This item has a display text but no configuration item, so the text search below finds it
    // while the identity searches pass it over.
    tree->getLast()->displayText = "Plain";
    EXPECT_EQ(__FindIdentity(*tree, ItemIdentity(1, "Roles|Later")), later);
    EXPECT_EQ(__FindIdentity(*tree, ItemIdentity(2, "Roles|Later")), nullptr);
    EXPECT_EQ(__FindIdentity(*tree, ItemIdentity(1, "roles|later")), nullptr);
    EXPECT_EQ(__FindDisplayText(*tree, "Plain"), tree->getLast());
    EXPECT_EQ(__FindDisplayText(*tree, "plain"), nullptr);

    // A null entry in the list is skipped: the search steps over index 0 and returns the item at
    // index 1.
    juce::ReferenceCountedArray<KDropdownListItem> withNull;
    withNull.add(nullptr);
    withNull.add(Item(3));
    EXPECT_EQ(__FindID(withNull, 3), withNull[1]);
}

TEST(DropdownItemTree, FindInternalNameHonoursTheIdRange)
{
    KDropdownListItem::Ptr inside = Item(29998, "Source");
    KDropdownListItem::Ptr atEnd = Item(29999, "Source");
    juce::ReferenceCountedArray<KDropdownListItem> items;
    items.add(atEnd);
    items.add(inside);
    // The end of the range is exclusive: atEnd comes first in the list, but its ID 29999 lies
    // outside, so the item with 29998 is found. The empty range { 0, 0 } on the next line means no
    // limit, and the first match in list order wins.
    EXPECT_EQ(KDropdownListItemCollection::_FindInternalName(items, "Source", { 20000, 29999 }), inside);
    EXPECT_EQ(KDropdownListItemCollection::_FindInternalName(items, "Source", { 0, 0 }), atEnd);
    EXPECT_EQ(KDropdownListItemCollection::_FindInternalName(items, "Other", { 0, 0 }), nullptr);
}

TEST(DropdownItemTree, EqualsComparesContentNotIds)
{
    DataListBaseItem::Ptr shared = new NamedItem(1, "X");
    // Builds a root and one child with consecutive IDs, 1 and 2 or 100 and 101. The roots share
    // one configuration item object, so the two trees differ in their IDs alone.
    auto make = [&](int firstId) {
        KDropdownListItem::Ptr root = new KDropdownListItem(firstId, shared);
        KDropdownListItem::Ptr child = new KDropdownListItem(firstId + 1, nullptr);
        child->displayText = "child";
        root->children.add(child);
        return root;
    };
    KDropdownListItem::Ptr a = make(1), b = make(100);
    EXPECT_TRUE(a->Equals(b.get()));
    EXPECT_FALSE(a->Equals(nullptr));

    b->children[0]->secondText = "x";
    EXPECT_FALSE(a->Equals(b.get()));
    b->children[0]->secondText = {};
    b->quietMode = true;
    EXPECT_FALSE(a->Equals(b.get()));
    b->quietMode = false;
    // The selection status and the minimum indent take no part in the comparison, so the items
    // stay equal after both are changed.
    b->selectedStatus = KDropdownListItem::Selected;
    b->minIndent = 3;
    EXPECT_TRUE(a->Equals(b.get()));

    // The configuration item is compared by object, not by content.
    KDropdownListItem::Ptr c = new KDropdownListItem(1, new NamedItem(1, "X"));
    // The child matches the one in a, which leaves the separate NamedItem object as the reason for
    // the difference. The list keeps the child alive after its temporary root is gone.
    c->children.add(make(1)->children[0]);
    EXPECT_FALSE(a->Equals(c.get()));
}

TEST(DropdownItemTree, DisableReachesOnlyDirectChildrenOfADisabledItem)
{
    KDropdownListItem::Ptr grandChild = Item(3, "G");
    KDropdownListItem::Ptr child = Item(2, "C");
    child->children.add(grandChild);
    KDropdownListItem::Ptr group = Group("Roles", { child });
    // The match disables the group and the items directly in it, and stops there: the grandchild
    // stays enabled.
    group->Disable("Roles");
    EXPECT_FALSE(group->enabled);
    EXPECT_FALSE(child->enabled);
    EXPECT_TRUE(grandChild->enabled);

    // By configuration item name, deeper in the tree; the display text of such an item does not count.
    KDropdownListItem::Ptr named = Item(4, "Name");
    named->displayText = "Other";
    KDropdownListItem::Ptr root = Group("Top", { named });
    root->Disable("Other");
    EXPECT_TRUE(named->enabled);
    // The name is found one level down. Only the matching item is disabled, not the group that
    // holds it.
    root->Disable("Name");
    EXPECT_TRUE(root->enabled);
    EXPECT_FALSE(named->enabled);
}
