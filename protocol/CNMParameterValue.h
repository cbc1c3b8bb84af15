#pragma once

#include "protocol/CNMReferenceCountedObject.h"
#include "protocol/CNMString.h"

#include <cstdint>

namespace CNM
{

/** One parameter value of a remote application, shared between messages and the cache. */
class ParameterValue : public ReferenceCountedObject
{
public:
    String m_LocalText; // never carried by the protocol
    uint64_t m_Key = 0; // first word low, second word high
    uint16_t m_Kind = 0;
    uint32_t m_Value = 0;
    String m_Text;
    bool m_Valid = false;

    uint32_t GetKeyLow() const noexcept { return (uint32_t) m_Key; }
    uint32_t GetKeyHigh() const noexcept { return (uint32_t) (m_Key >> 32); }
};

} // namespace CNM
