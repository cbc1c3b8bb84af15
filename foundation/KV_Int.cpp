#include "foundation/KV_Int.h"

bool KV_Int::Compare(KV_Base* other)
{
    // Bounds are a property of the item kind, not of the value.
    return other != nullptr && other->m_iType == KV_TYPE_INT && static_cast<KV_Int*>(other)->m_iValue == m_iValue;
}

uint32_t KV_Int::GetValueHash()
{
    return _CombineHash((uint32_t) m_iValue);
}

bool KV_Int::IsValid()
{
    return m_iMin <= m_iValue && m_iValue < m_iMax;
}
