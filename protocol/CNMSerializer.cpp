#include "protocol/CNMSerializer.h"

#include <cstring>

namespace CNM
{

bool Serializer::AppendString(const String& text)
{
    // The text up to its first zero byte, with that zero: c_str() always ends in one.
    const auto length = (uint32_t) std::strlen(text.c_str());
    return AppendU32(length + 1) && m_Block.append(text.c_str(), (int32_t) length + 1);
}

bool Serializer::AppendBlock(const void* data, int32_t length)
{
    if (length < 0)
        return false;
    return AppendU32((uint32_t) length) && m_Block.append(data, length);
}

void Deserializer::SetView(const uint8_t* data, int32_t size, int32_t position)
{
    m_pData = data;
    m_Size = (data != nullptr && size > 0) ? size : 0;
    m_Position = 0;
    SetPosition(position);
}

uint8_t Deserializer::PopU8()
{
    if (GetRemaining() < 1)
        return 0;
    return m_pData[m_Position++];
}

uint16_t Deserializer::PopU16()
{
    if (GetRemaining() < 2)
        return 0;
    const uint8_t* p = m_pData + m_Position;
    m_Position += 2;
    return (uint16_t) (p[0] | (p[1] << 8));
}

uint32_t Deserializer::PopU32()
{
    if (GetRemaining() < 4)
        return 0;
    const uint8_t* p = m_pData + m_Position;
    m_Position += 4;
    return (uint32_t) p[0] | ((uint32_t) p[1] << 8) | ((uint32_t) p[2] << 16) | ((uint32_t) p[3] << 24);
}

InstanceID Deserializer::PopInstanceID()
{
    if (GetRemaining() < 16)
        return {};
    InstanceID id(m_pData + m_Position);
    m_Position += 16;
    return id;
}

bool Deserializer::PopRaw16(uint8_t* out)
{
    if (GetRemaining() < 16)
        return false;
    std::memcpy(out, m_pData + m_Position, 16);
    m_Position += 16;
    return true;
}

bool Deserializer::PopString(String& target)
{
    target.clear();
    if (GetRemaining() < 4)
        return false;
    // A count that reads negative as a signed 32-bit number can never fit.
    const auto count = (int32_t) PopU32();
    if (count < 0 || count > GetRemaining())
        return false;
    if (count > 0)
    {
        // The last byte is the terminator and is dropped whatever its value.
        target = String((const char*) m_pData + m_Position, (size_t) (count - 1));
    }
    m_Position += count;
    return true;
}

bool Deserializer::PopBlock(MemoryBlock& target)
{
    const auto length = (int32_t) PopU32();
    // A length that reads negative is a block that cannot fit, not an empty one.
    if (length < 0 || length > GetRemaining())
        return false;
    if (length == 0)
    {
        target.reset(0);
        return true;
    }
    // Emptied, not cleared: the copy overwrites every byte it keeps.
    if (! target.reset(0) || ! target.append(m_pData + m_Position, length))
        return false;
    m_Position += length;
    return true;
}

} // namespace CNM
