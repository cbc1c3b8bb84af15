/*
 * Creates, prints and orders 16-byte identifiers, working on the raw bytes throughout.
 */
#include "protocol/CNMInstanceID.h"

#include <cstring>
#include <random>

namespace CNM
{

InstanceID::InstanceID(const uint8_t* raw16)
{
    if (raw16 != nullptr)
        std::memcpy(m_Bytes, raw16, 16);
}

InstanceID InstanceID::CreateRandom()
{
    std::random_device device;
    std::mt19937_64 generator((uint64_t(device()) << 32) ^ device());
    InstanceID id;
    for (int i = 0; i < 16; i += 8)
    {
        const uint64_t v = generator();
        std::memcpy(id.m_Bytes + i, &v, 8);
    }
    // Bits fixed by the UUID format: the high half of byte 6 becomes 4, so 0xAB turns into 0x4B,
    // and the top bits of byte 8 become 10, so 0xFF turns into 0xBF.
    id.m_Bytes[6] = (uint8_t) ((id.m_Bytes[6] & 0x0F) | 0x40);
    id.m_Bytes[8] = (uint8_t) ((id.m_Bytes[8] & 0x3F) | 0x80);
    return id;
}

String InstanceID::ToString() const
{
    static const char* hex = "0123456789abcdef";
    std::string s;
    s.reserve(32);
    for (auto b : m_Bytes)
    {
        s += hex[b >> 4];
        s += hex[b & 15];
    }
    return String(s);
}

int InstanceID::compare(const InstanceID& other) const noexcept
{
    // memcmp promises only a sign, so the result is reduced to -1, 0 or 1.
    const int r = std::memcmp(m_Bytes, other.m_Bytes, 16);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

} // namespace CNM
