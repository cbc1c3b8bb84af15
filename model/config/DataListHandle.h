#pragma once

#include "foundation/DataListBaseItem.h"
#include "model/config/KConfigDocument.h"

/**
    The part of every item list that does not depend on the item kind: its document, the count and
    untyped access by index. The document's list hooks receive lists as handles.
*/
class DataListHandle
{
public:
    explicit DataListHandle(KConfigDocument* owner) noexcept : m_pOwner(owner) {}
    virtual ~DataListHandle() = default;

    virtual int GetCount() const = 0;

    /** The item at the index without taking a reference, or null when the index is out of range. */
    virtual DataListBaseItem* GetPointer(int index) const = 0;

    KConfigDocument* GetOwner() const noexcept { return m_pOwner; }

protected:
    KConfigDocument* const m_pOwner;

private:
    JUCE_DECLARE_NON_COPYABLE(DataListHandle)
};
