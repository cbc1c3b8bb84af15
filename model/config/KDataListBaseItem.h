#pragma once

#include "foundation/DataListBaseItem.h"
#include "foundation/KV_Collection.h"
#include "model/config/KConfigDocument.h"

/**
    Base of every configuration item: the item base (document, data type, internal name) plus the
    item's typed values. A change of a value marks the document modified. Kinds add their fields and
    answer the usage search, the deletion and rename fan-outs, the hash and the content comparison.

    Message thread only (or the one thread that loads the document); reference counts are atomic.
*/
class KDataListBaseItem : public DataListBaseItem, public KV_Collection
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<KDataListBaseItem>;

    ~KDataListBaseItem() override = default;

    /** Appends one line per place where this item uses the asset; appends nothing when it does not. */
    void FindUsage(int dataType, const juce::String& internalName, juce::StringArray& usages) override = 0;
    void AssetDeleted(int dataType, const juce::String& internalName) override = 0;
    juce::uint32 GetHash() override = 0;

    /** Same data type and internal name, and, against another configuration item, the same content. */
    bool Compare(DataListBaseItem* other) override;

    /** True when the other item is of this kind and every kind-specific value equals this item's. */
    virtual bool CompareDLBICustomContent(KDataListBaseItem* other) = 0;

    /** Any value change marks the document modified; an item without document tells nobody. */
    void OnValueCollectionModified(KV_Base* value) override;

    /** The document this item reports to, or null once its list was cleared. */
    KConfigDocument* GetDocument() const noexcept { return static_cast<KConfigDocument*>(m_pSystem); }

    /** Called by a list that lets the item go without deleting it: the item reports to nobody after that. */
    void DetachFromDocument() noexcept { m_pSystem = nullptr; }

protected:
    KDataListBaseItem(KConfigDocument* document, int dataType, const juce::String& internalName)
        : DataListBaseItem(document, dataType, internalName)
    {
    }

    /** SetModifiedFlag (true) on the document, when there is one. */
    void _MarkModified();

private:
    JUCE_DECLARE_NON_COPYABLE(KDataListBaseItem)
};
