#pragma once

#include "foundation/KV_Base.h"

/**
    An integer value of a configuration item with its valid range [m_iMin, m_iMax).

    Message thread only.
*/
class KV_Int : public KV_Base
{
public:
    KV_Int(int id, int value, int min, int max) : KV_Base(KV_TYPE_INT, id), m_iValue(value), m_iMin(min), m_iMax(max) {}

    bool Compare(KV_Base* other) override;
    uint32_t GetValueHash() override;
    bool IsValid() override;

    int m_iReserved = 0; ///< kept for layout; unused
    int m_iValue;
    int m_iMin; ///< inclusive
    int m_iMax; ///< exclusive
};
