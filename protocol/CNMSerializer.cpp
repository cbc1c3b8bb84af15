/*
 * Codes blocks behind their length, refusing negative ones, and reads 16-byte ids, returning a
 * default id without moving when too few bytes remain.
 */
#include "protocol/CNMSerializer.h"

#include <cstring>

namespace CNM
{

bool Serializer::AppendBlock(const void* data, int32_t length)
{
    if (length < 0)
        return false;
    return AppendU32((uint32_t) length) && m_Block.append(data, length);
}

InstanceID Deserializer::PopInstanceID()
{
    if (GetRemaining() < 16)
        return {};
    InstanceID id(m_pData + m_Position);
    m_Position += 16;
    return id;
}

} // namespace CNM
