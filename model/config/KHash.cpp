/*
 * Supplies the text hash and the hash of a typed value collection; each value enters with its id
 * and its position, so the order of values matters.
 */
#include "model/config/KHash.h"

#include "foundation/KV_Collection.h"
#include "foundation/KV_String.h"

juce::uint32 KHash::Text(const juce::String& text) noexcept
{
    return (juce::uint32) KV_String::TextHash(text);
}

juce::uint32 KHash::ValueCollection(const KV_Collection& values)
{
    KHash hash(0xA0B1C2D3u);
    const auto& all = values.GetValues();
    for (int n = 0; n < all.size(); ++n)
    {
        auto* value = all.getUnchecked(n);
        hash.AddInt(value->m_iID);
        hash.AddElement(n, value->GetValueHash());
    }
    return hash.Get();
}
