#include "protocol/CNMIPAddress.h"

#include <cstring>

namespace CNM
{

IPAddress::IPAddress(const uint8_t* raw4)
{
    if (raw4 != nullptr)
        std::memcpy(m_Bytes, raw4, 4);
}

IPAddress::IPAddress(const String& text)
{
    // Lenient on purpose: other characters are ignored and each part wraps at 8 bits.
    int part = 0;
    for (int i = 0; i < text.length(); ++i)
    {
        const char c = text[i];
        if (c == '.')
            ++part;
        else if (c >= '0' && c <= '9' && part < 4)
            m_Bytes[part] = (uint8_t) (m_Bytes[part] * 10 + (c - '0'));
    }
}

IPAddress IPAddress::fromNetworkOrder(uint32_t value)
{
    IPAddress a;
    std::memcpy(a.m_Bytes, &value, 4);
    return a;
}

uint32_t IPAddress::toNetworkOrder() const noexcept
{
    uint32_t v;
    std::memcpy(&v, m_Bytes, 4);
    return v;
}

String IPAddress::toString() const
{
    // Dotted decimal, at most 15 characters, made in place: this runs for every discovery record coded.
    char text[16];
    int length = 0;
    for (int i = 0; i < 4; ++i)
    {
        if (i > 0)
            text[length++] = '.';
        const int value = m_Bytes[i];
        if (value >= 100)
            text[length++] = (char) ('0' + value / 100);
        if (value >= 10)
            text[length++] = (char) ('0' + value / 10 % 10);
        text[length++] = (char) ('0' + value % 10);
    }
    return String(text, (size_t) length);
}

IPAddress IPAddress::operator&(const IPAddress& mask) const
{
    return IPAddress((uint8_t) (m_Bytes[0] & mask.m_Bytes[0]), (uint8_t) (m_Bytes[1] & mask.m_Bytes[1]),
                     (uint8_t) (m_Bytes[2] & mask.m_Bytes[2]), (uint8_t) (m_Bytes[3] & mask.m_Bytes[3]));
}

bool IPAddress::operator==(const IPAddress& o) const noexcept
{
    return std::memcmp(m_Bytes, o.m_Bytes, 4) == 0;
}

} // namespace CNM
