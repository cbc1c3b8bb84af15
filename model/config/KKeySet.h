#pragma once

#include "model/config/KChannelConfig.h"

class DM_KeySet_BP;

/**
    One row of keys of a role (main keys, alternate keys ...). Its kind (a DataTypes value from 17 to 23)
    fixes the number of keys and where the row goes in the native role record. Owned by its role.
    Message thread only.
*/
class KKeySet : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<KKeySet>;

    /** Makes the kind's keys, each with no destination. */
    KKeySet(KConfigDocument* document, int kind);

    /** The number of keys of a key-set kind; 0 for a value that is no key-set kind. */
    static int GetKeyCountForKind(int kind) noexcept;

    int GetKind() const noexcept { return m_Kind; }
    int GetCount() const noexcept { return m_Keys.size(); }
    KChannelConfig* GetKey(int index) const noexcept { return m_Keys[index].get(); }
    const juce::ReferenceCountedArray<KChannelConfig>& GetKeys() const noexcept { return m_Keys; }

    /** Beltpack main keys: key 0 is "left", key 1 "right". */
    void To_DM_KeySet_BP(DM_KeySet_BP& keySet);
    void From_DM_KeySet_BP(const DM_KeySet_BP& keySet, KChannelNames* names = nullptr);

    /** Beltpack alternate keys: keys 0 and 1 into the first record, keys 2 and 3 into the second. */
    void To_DM_BeltpackAltKeySet(DM_KeySet_BP& first, DM_KeySet_BP& second);
    void From_DM_BeltpackAltKeySet(const DM_KeySet_BP& first, const DM_KeySet_BP& second,
                                   KChannelNames* names = nullptr);

    /** Clears the destination of every key that names the deleted asset. */
    void AssetDeleted(int dataType, const juce::String& internalName);

    /** Same kind and keys with equal destination and options (alternate texts are not compared). */
    bool Compare(const KKeySet* other) const;

    /** From the kind, each key as list element n of its key hash. */
    juce::uint32 GetHash() const;

    KConfigDocument* m_pDocument;

private:
    const int m_Kind;
    juce::ReferenceCountedArray<KChannelConfig> m_Keys;

    JUCE_DECLARE_NON_COPYABLE(KKeySet)
};
