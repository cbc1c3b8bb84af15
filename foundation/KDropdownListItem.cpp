/*
 * Searches, compares and disables the nodes of a choice tree. The finders differ only in the test
 * they hand to one shared recursive walk, which returns the first match in display order.
 * Comparison and disabling recurse through the children themselves and give a negative id no
 * special treatment. Disabling only ever clears flags, so repeated calls with different names add
 * up.
 */
#include "foundation/KDropdownListItem.h"

#include <functional>

namespace
{
using Test = std::function<bool(const KDropdownListItem&)>;

/** The one walk all finders share: groups are opened, never tested. */
KDropdownListItem::Ptr FindFirst(const juce::ReferenceCountedArray<KDropdownListItem>& items, const Test& test)
{
    for (auto* item : items)
    {
        // Null entries are skipped, so no test has to guard against them.
        if (item == nullptr)
            continue;
        // Only a negative id is descended into; an item with id 0 or above is tested, but its own
        // children are not searched. With a group -1 holding 5 and 7, followed by another 7,
        // looking for 7 gives the one inside the group.
        if (item->id < 0)
        {
            // An empty result from a group does not end the search; the walk goes on with the
            // group's next sibling.
            if (KDropdownListItem::Ptr found = FindFirst(item->children, test))
                return found;
            continue;
        }
        if (test(*item))
            return KDropdownListItem::Ptr(item);
    }
    return nullptr;
}
} // namespace

KDropdownListItem::KDropdownListItem(int itemId, DataListBaseItem::Ptr item) : id(itemId), configItem(std::move(item))
{
}

KDropdownListItem::~KDropdownListItem() = default;

bool KDropdownListItem::Equals(const KDropdownListItem* other) const
{
    if (other == nullptr)
        return false;
    // The child counts must agree here, since the loop below uses one index for both arrays.
    if (configItem != other->configItem || displayText != other->displayText || secondText != other->secondText
        || enabled != other->enabled || selectedImageID != other->selectedImageID
        || unselectedImageID != other->unselectedImageID || quietMode != other->quietMode || visible != other->visible
        || children.size() != other->children.size())
        return false;
    for (int i = 0; i < children.size(); ++i)
    {
        const KDropdownListItem* mine = children[i].get();
        // A null child equals only a null child at the same position.
        if (mine == nullptr ? other->children[i] != nullptr : ! mine->Equals(other->children[i].get()))
            return false;
    }
    return true;
}

void KDropdownListItem::Disable(const juce::String& name)
{
    if (configItem != nullptr)
    {
        // With a configuration item present, only its internal name counts; a matching display
        // text is then ignored.
        if (configItem->GetInternalName() == name)
            enabled = false;
    }
    else if (displayText == name)
    {
        enabled = false;
    }

    for (auto* child : children)
    {
        if (child == nullptr)
            continue;
        // The item's own flag is settled first, because it decides how the children are treated.
        // Under a disabled item the walk stops one level down: for A > B > C, disabling A also
        // clears B, while C keeps its flag. An item that was already disabled passes this on even
        // when the name does not match.
        if (enabled)
            child->Disable(name);
        else
            child->enabled = false;
    }
}

KDropdownListItem::Ptr
KDropdownListItemCollection::_FindInternalName(const juce::ReferenceCountedArray<KDropdownListItem>& items,
                                               const juce::String& name, juce::Range<int> idRange)
{
    return FindFirst(items, [&](const KDropdownListItem& item) {
        // The end of the range is exclusive: 10 to 20 accepts 10 and 19 but not 20.
        return item.configItem != nullptr && item.configItem->GetInternalName() == name
               && (idRange.isEmpty() || (idRange.getStart() <= item.id && item.id < idRange.getEnd()));
    });
}

KDropdownListItem::Ptr __FindID(const juce::ReferenceCountedArray<KDropdownListItem>& items, int id)
{
    // A negative id gives null even when a group carries it, as groups never reach the test.
    return FindFirst(items, [id](const KDropdownListItem& item) { return item.id == id; });
}

KDropdownListItem::Ptr __FindIdentity(const juce::ReferenceCountedArray<KDropdownListItem>& items,
                                      const ItemIdentity& identity)
{
    return FindFirst(items, [&](const KDropdownListItem& item) {
        return item.configItem != nullptr && item.configItem->GetItemType() == identity.m_Type
               && item.configItem->GetInternalName() == identity.m_InternalName;
    });
}

KDropdownListItem::Ptr __FindDisplayText(const juce::ReferenceCountedArray<KDropdownListItem>& items,
                                         const juce::String& text)
{
    return FindFirst(items, [&](const KDropdownListItem& item) { return item.displayText == text; });
}
