#pragma once

#include <juce_core/juce_core.h>

#include "foundation/KV_Base.h"

/**
    The typed values of one configuration item, kept in insertion order and
    found by id. The collection owns its values. An item derives from it and
    overrides OnValueCollectionModified to mark its document modified.

    Message thread only.
*/
class KV_Collection
{
public:
    KV_Collection() = default;
    virtual ~KV_Collection();

    /** Called after a value was changed through Set. */
    virtual void OnValueCollectionModified(KV_Base* value) {}

    /** Takes ownership of the value, found by its id from then on; a later
        value with the same id takes over the id (both stay owned). */
    void AddValue(KV_Base* value);

    /** Sets the text of the text or SDP value with this id and reports a real
        change; unknown ids and integer values are ignored. */
    void Set(int id, const juce::String& text);

    /** The value with this id, or nullptr. */
    KV_Base* GetValue(int id) const;

    /** The values in the order they were added. */
    const juce::OwnedArray<KV_Base>& GetValues() const noexcept { return m_Values; }

private:
    // An item has a handful of values, so GetValue looks through them rather than keeping an index: a
    // document loads thousands of items, and a table of their own would cost each one allocations.
    juce::OwnedArray<KV_Base> m_Values;

    JUCE_DECLARE_NON_COPYABLE(KV_Collection)
};
