/*
 * Builds a row of keys whose length follows from its kind, and copies the keys to and from native
 * beltpack records by position. The copying itself is left to each key; this code decides which
 * key meets which native side. Comparison and hashing read the same key fields, so a new key
 * option has to be added to both to count as a change in both.
 */
#include "model/config/KKeySet.h"

#include "model/config/KHash.h"
#include "model/native/DM_KeySet.h"

KKeySet::KKeySet(KConfigDocument* document, int kind) : m_pDocument(document), m_Kind(kind)
{
    // Counts down from the kind's key count: 4 runs the body for 3, 2, 1 and 0, while an unknown
    // kind gives 0 and leaves the row empty.
    for (int i = GetKeyCountForKind(kind); --i >= 0;)
        m_Keys.add(new KChannelConfig(document));
}

int KKeySet::GetKeyCountForKind(int kind) noexcept
{
    switch (kind)
    {
        case DT_BeltpackMainKeySet:
        case DT_KWLANMainKeySet: return 2;
        case DT_BeltpackAltKeySet:
        case DT_SpeakerStationMain2WaysKeySet:
        case DT_SpeakerStationMain1WayKeySet:
        case DT_SpeakerStationAltKeySet:
        case DT_KWLANAltKeySet: return 4;
        default: return 0;
    }
}

void KKeySet::To_DM_KeySet_BP(DM_KeySet_BP& keySet)
{
    // GetKey gives null for a position the row lacks, so a row with no keys leaves the native
    // record as it was. A four-key row would write just its first two keys here.
    if (auto* key = GetKey(0))
        key->To_DM_KeySetConfig(keySet.left);
    if (auto* key = GetKey(1))
        key->To_DM_KeySetConfig(keySet.right);
}

void KKeySet::From_DM_KeySet_BP(const DM_KeySet_BP& keySet, KChannelNames* names)
{
    if (auto* key = GetKey(0))
        key->From_DM_KeySetConfig(keySet.left, names);
    if (auto* key = GetKey(1))
        key->From_DM_KeySetConfig(keySet.right, names);
}

void KKeySet::To_DM_BeltpackAltKeySet(DM_KeySet_BP& first, DM_KeySet_BP& second)
{
    // Each native record holds a left and a right key, so four keys need two records: key 2 lands
    // in the left side of the second. From_DM_BeltpackAltKeySet must keep the same order, or keys
    // would swap places on a round trip.
    if (auto* key = GetKey(0))
        key->To_DM_KeySetConfig(first.left);
    if (auto* key = GetKey(1))
        key->To_DM_KeySetConfig(first.right);
    if (auto* key = GetKey(2))
        key->To_DM_KeySetConfig(second.left);
    if (auto* key = GetKey(3))
        key->To_DM_KeySetConfig(second.right);
}

void KKeySet::From_DM_BeltpackAltKeySet(const DM_KeySet_BP& first, const DM_KeySet_BP& second, KChannelNames* names)
{
    if (auto* key = GetKey(0))
        key->From_DM_KeySetConfig(first.left, names);
    if (auto* key = GetKey(1))
        key->From_DM_KeySetConfig(first.right, names);
    if (auto* key = GetKey(2))
        key->From_DM_KeySetConfig(second.left, names);
    if (auto* key = GetKey(3))
        key->From_DM_KeySetConfig(second.right, names);
}

void KKeySet::AssetDeleted(int dataType, const juce::String& internalName)
{
    // Type and name must both match, since a name alone could also belong to an asset of another
    // type. Several keys may name the same asset, so the loop does not stop at the first match.
    for (auto* key : m_Keys)
        if (key->m_DestinationType == dataType && key->m_DestinationName == internalName)
            key->SetChannelIdentity(-1, {});
}

bool KKeySet::Compare(const KKeySet* other) const
{
    if (other == nullptr || other->m_Kind != m_Kind || other->m_Keys.size() != m_Keys.size())
        return false;

    // The unchecked access below relies on the equal sizes established above.
    for (int i = 0; i < m_Keys.size(); ++i)
    {
        const auto* a = m_Keys.getObjectPointerUnchecked(i);
        const auto* b = other->m_Keys.getObjectPointerUnchecked(i);
        if (a->m_DestinationType != b->m_DestinationType || a->m_DestinationName != b->m_DestinationName
            || a->m_TalkMode != b->m_TalkMode || a->m_TalkEnabled != b->m_TalkEnabled
            || a->m_QuietMode != b->m_QuietMode || a->m_Isolate != b->m_Isolate || a->m_IFB != b->m_IFB
            || a->m_CallButton != b->m_CallButton || a->m_RolePriority != b->m_RolePriority)
            return false;
    }
    return true;
}

juce::uint32 KKeySet::GetHash() const
{
    // Starting from the kind lets rows with equal keys but different kinds hash differently.
    KHash hash(KHash::Mix(0, (juce::uint32) m_Kind));
    for (int n = 0; n < m_Keys.size(); ++n)
    {
        const auto* key = m_Keys.getObjectPointerUnchecked(n);
        const auto keyHash = KHash()
                                 .AddInt(key->m_TalkMode)
                                 .AddInt(key->m_DestinationType)
                                 .AddText(key->m_DestinationName)
                                 .AddFlag(key->m_Isolate)
                                 .AddFlag(key->m_IFB)
                                 .AddFlag(key->m_TalkEnabled)
                                 .AddFlag(key->m_CallButton)
                                 .AddFlag(key->m_QuietMode)
                                 .AddInt(key->m_RolePriority)
                                 .Get();
        // The position goes in with the key's hash, so that swapping two different keys can change
        // the result.
        hash.AddElement(n, keyHash);
    }
    return hash.Get();
}
