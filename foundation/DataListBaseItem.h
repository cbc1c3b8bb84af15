#pragma once

#include <juce_core/juce_core.h>

class BaseSystem;

/** Base of every item of the configuration lists: a reference-counted object with an item type, a unique
    internal name within its type (what other items store to refer to it) and the document it belongs to.
    Message thread only. */
class DataListBaseItem : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<DataListBaseItem>;

    DataListBaseItem(BaseSystem* system, int itemType, const juce::String& internalName);
    ~DataListBaseItem() override = default;

    /** Renames the item: every item holding the old name is updated first, then this one takes the new name
        and the document is marked modified. Nothing happens without a document. */
    virtual void SetInternalName(BaseSystem* system, const juce::String& newName);

    /** Appends a description of every place where this item uses the named item of that type. */
    virtual void FindUsage(int itemType, const juce::String& name, juce::StringArray& usages) = 0;

    /** Removes this item's references to a deleted item. */
    virtual void AssetDeleted(int itemType, const juce::String& name) = 0;

    /** Replaces this item's references to an item whose name changed; nothing by default. */
    virtual void ChangeInternalName(int itemType, const juce::String& oldName, const juce::String& newName);

    /** Reaction to a control output whose type changed; nothing by default. */
    virtual void ChangeControlOutputType(const juce::String& name);

    /** Whether list views mark the item with a dot; false by default. */
    virtual bool ShowDot();

    /** A hash of the item's content, to detect changes. */
    virtual juce::uint32 GetHash() = 0;

    /** By default: same item type and the same internal name. */
    virtual bool Compare(DataListBaseItem* other);

    BaseSystem* GetSystem() const noexcept { return m_pSystem; }
    int GetItemType() const noexcept { return m_ItemType; }
    const juce::String& GetInternalName() const noexcept { return m_InternalName; }

protected:
    BaseSystem* m_pSystem;
    int m_ItemType;
    juce::String m_InternalName;
};
