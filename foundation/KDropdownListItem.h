#pragma once

#include "foundation/DataListBaseItem.h"
#include "foundation/ItemIdentity.h"

#include <juce_core/juce_core.h>

/** One node of the choice trees that drop-down lists and flat check lists show. Nodes are shared by
    reference counting between the builder (the configuration document or a page), the widget and the page.
    A negative id marks a group, which opens its children and is never found by a search. Builders and the
    lists read and write the fields directly. Message thread. */
class KDropdownListItem : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<KDropdownListItem>;

    enum SelectedStatus
    {
        NotSelected = 0,
        PartlySelected = 1,
        Selected = 2,
    };

    KDropdownListItem(int itemId, DataListBaseItem::Ptr item);
    ~KDropdownListItem() override;

    /** Deep comparison: the configuration item (same object), texts, flags, pictures and children agree;
        ids, header flags, indents and the flat-list state are not compared. */
    bool Equals(const KDropdownListItem* other) const;

    /** Disables the items carrying the name (by configuration item, else by display text); a disabled item
        disables its direct children. Never enables anything. */
    void Disable(const juce::String& name);

    int id;
    int unselectedImageID = 4112;
    int selectedImageID = 4112;
    bool enabled = true;
    bool visible = true;
    bool isHeader = false;
    DataListBaseItem::Ptr configItem;
    juce::String displayText;
    juce::String secondText;
    bool quietMode = false;
    int minIndent = -1;
    int minTextIndent = -1;
    juce::ReferenceCountedArray<KDropdownListItem> children;
    int depth = 0;
    KDropdownListItem* parent = nullptr;
    SelectedStatus selectedStatus = NotSelected;

private:
    JUCE_DECLARE_NON_COPYABLE(KDropdownListItem)
};

/** The top-level items of a choice tree, in display order. */
class KDropdownListItemCollection : public juce::ReferenceCountedObject,
                                    public juce::ReferenceCountedArray<KDropdownListItem>
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<KDropdownListItemCollection>;

    /** The first item (pre-order, groups opened) whose configuration item has this internal name and, unless
        the range is empty, whose id lies in it. */
    static KDropdownListItem::Ptr _FindInternalName(const juce::ReferenceCountedArray<KDropdownListItem>& items,
                                                    const juce::String& name, juce::Range<int> idRange);
};

/** Finders over an item array: the first item met in pre-order (a group's children before what follows it)
    that has the id, the identity of its configuration item, or the display text. Null when none has. */
KDropdownListItem::Ptr __FindID(const juce::ReferenceCountedArray<KDropdownListItem>& items, int id);
KDropdownListItem::Ptr __FindIdentity(const juce::ReferenceCountedArray<KDropdownListItem>& items,
                                      const ItemIdentity& identity);
KDropdownListItem::Ptr __FindDisplayText(const juce::ReferenceCountedArray<KDropdownListItem>& items,
                                         const juce::String& text);
