#pragma once

#include "foundation/ItemIdentity.h"
#include "model/config/DataListHandle.h"
#include "model/config/KDataListBaseItem.h"

/**
    An ordered list of configuration items of kind T, each element holding one reference. Additions,
    clears and deletions are reported to the document that owns the list; a deletion asks the
    document first unless it is forced.

    Used by one thread at a time, like the document that owns it.
*/
template <class T>
class DataList : public DataListHandle
{
public:
    using ItemPtr = juce::ReferenceCountedObjectPtr<T>;

    explicit DataList(KConfigDocument* owner) noexcept : DataListHandle(owner) {}

    /** Clears the list, which also tells the document. */
    ~DataList() override { Clear(); }

    int GetCount() const override { return m_Items.size(); }

    DataListBaseItem* GetPointer(int index) const override
    {
        return juce::isPositiveAndBelow(index, m_Items.size()) ? m_Items.getObjectPointerUnchecked(index) : nullptr;
    }

    /** The item at the index (no reference taken), or null. */
    T* GetItem(int index) const noexcept { return m_Items[index].get(); }

    /** Appends an item of this list's kind and tells the document. An item of another kind is not
        added; like any item passed in that nobody else holds, it is released. */
    void Add(DataListBaseItem* item)
    {
        const DataListBaseItem::Ptr passedIn(item);
        auto* typed = dynamic_cast<T*>(item);
        if (typed == nullptr)
            return;

        m_Items.add(typed);
        if (m_pOwner != nullptr)
        {
            m_pOwner->SetModifiedFlag(true);
            m_pOwner->OnDataListAdd(this);
        }
    }

    /** Deletes the first item of that internal name, after the document agreed unless force is set. */
    void Delete(const juce::String& internalName, bool force)
    {
        const ItemPtr item = Find(internalName);
        if (item == nullptr || m_pOwner == nullptr)
            return;

        const int dataType = item->GetItemType();
        if (! force
            && ! m_pOwner->CheckIfAssetReadyToBeDeleted(dataType, internalName, item.get(),
                                                        ItemIdentity::GetDisplayName(item->GetInternalName())))
            return;

        // The document may have changed the list while it asked; remove the very item it was asked about.
        const int index = m_Items.indexOf(item.get());
        if (index < 0)
            return;
        m_Items.remove(index);

        m_pOwner->AssetDeleted(dataType, internalName);
        m_pOwner->OnDataListDelete(this);
    }

    /** True when an item has the name as internal name or as display name. */
    bool Contains(const juce::String& name) const
    {
        for (auto* item : m_Items)
            if (item->GetInternalName() == name || ItemIdentity::GetDisplayName(item->GetInternalName()) == name)
                return true;
        return false;
    }

    /** Detaches and releases every item, then tells the document (also when the list was empty). */
    void Clear()
    {
        for (auto* item : m_Items)
            item->DetachFromDocument();

        // Release the last item first, as an array of owned items is torn down.
        for (int i = m_Items.size(); --i >= 0;)
            m_Items.remove(i);
        m_Items.clear();

        if (m_pOwner != nullptr)
            m_pOwner->OnDataListClear(this);
    }

    /** The first item of exactly that internal name, or null. */
    ItemPtr Find(const juce::String& internalName) const
    {
        for (auto* item : m_Items)
            if (item->GetInternalName() == internalName)
                return item;
        return nullptr;
    }

    T* const* begin() const noexcept { return m_Items.begin(); }
    T* const* end() const noexcept { return m_Items.end(); }

private:
    juce::ReferenceCountedArray<T> m_Items;
};
