#include "foundation/KV_String.h"

bool KV_String::Compare(KV_Base* other)
{
    // Both KV_String and KV_SDP keep their text here; the type tells them apart.
    return other != nullptr && other->m_iType == m_iType && static_cast<KV_String*>(other)->m_sText == m_sText;
}

uint32_t KV_String::TextHash(const juce::String& text)
{
    uint32_t h = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        h = 31u * h + (uint32_t) p.getAndAdvance();
    return h % 0x7FFFFFFFu;
}

uint32_t KV_String::GetValueHash()
{
    return _CombineHash(TextHash(m_sText));
}

bool KV_String::IsValid()
{
    return m_sText.isNotEmpty();
}
