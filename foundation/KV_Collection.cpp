/*
 * Keeps a configuration item's values and changes their text by id, calling the owner's hook only
 * when the text differs.
 */
#include "foundation/KV_Collection.h"

#include "foundation/KV_String.h"

KV_Collection::~KV_Collection()
{
    m_Values.clear(true); // OwnedArray deletes from the last value to the first
}

void KV_Collection::AddValue(KV_Base* value)
{
    if (value == nullptr)
        return;

    value->m_pOwner = this;
    m_Values.add(value);
}

void KV_Collection::Set(int id, const juce::String& text)
{
    auto* value = GetValue(id);
    if (value == nullptr)
        return;

    if (value->m_iType != KV_Base::KV_TYPE_STRING && value->m_iType != KV_Base::KV_TYPE_SDP)
        return;

    // KV_SDP derives from KV_String, so this cast holds for both kinds let through above.
    auto* textValue = static_cast<KV_String*>(value);
    if (textValue->m_sText == text)
        return;

    // Stored before the hook runs, so an override already reads the new text.
    textValue->m_sText = text;
    if (value->m_pOwner != nullptr)
        value->m_pOwner->OnValueCollectionModified(value);
}

KV_Base* KV_Collection::GetValue(int id) const
{
    // The last value added with the id holds it.
    for (int i = m_Values.size(); --i >= 0;)
        if (auto* value = m_Values.getUnchecked(i); value->m_iID == id)
            return value;
    return nullptr;
}
