/*
 * Builds small drop-down item trees for tests: Item makes a leaf, Group a header that may hold
 * leaves or further groups, and Collection the top-level list handed to a widget.
 */
#pragma once

#include "foundation/DataListBaseItem.h"
#include "foundation/KDropdownListItem.h"

namespace widgetstest
{
/** A configuration item of a given type and internal name, with nothing else to it. */
class NamedItem : public DataListBaseItem
{
public:
    NamedItem(int type, const juce::String& name) : DataListBaseItem(nullptr, type, name) {}
    void FindUsage(int, const juce::String&, juce::StringArray&) override {}
    void AssetDeleted(int, const juce::String&) override {}
    juce::uint32 GetHash() override { return 0; }
};

// Without an internal name the item has a null configuration item, so any text it shows must be
// set on it afterwards.
inline KDropdownListItem::Ptr Item(int id, const juce::String& internalName = {}, int type = 1)
{
    DataListBaseItem::Ptr config;
    if (internalName.isNotEmpty())
        config = new NamedItem(type, internalName);
    return new KDropdownListItem(id, config);
}

inline KDropdownListItem::Ptr Group(const juce::String& caption, std::initializer_list<KDropdownListItem::Ptr> children)
{
    // Groups share the id -1 and have no configuration item, so tests find them by caption.
    KDropdownListItem::Ptr group = new KDropdownListItem(-1, nullptr);
    group->displayText = caption;
    group->isHeader = true;
    for (const auto& child : children)
        group->children.add(child);
    return group;
}

inline KDropdownListItemCollection::Ptr Collection(std::initializer_list<KDropdownListItem::Ptr> items)
{
    KDropdownListItemCollection::Ptr collection = new KDropdownListItemCollection();
    for (const auto& item : items)
        collection->add(item);
    return collection;
}
} // namespace widgetstest
