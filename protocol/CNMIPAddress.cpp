#include "protocol/CNMIPAddress.h"

#include <array>
#include <cstring>

namespace CNM
{

IPAddress::IPAddress(const uint8_t* raw4)
{
    if (raw4 != nullptr)
        std::memcpy(m_Bytes, raw4, 4);
}

IPAddress::IPAddress(const String& text) : IPAddress(text.c_str(), text.length()) {}

IPAddress::IPAddress(const char* text, int32_t length)
{
    // Lenient on purpose: other characters are ignored and each part wraps at 8 bits.
    int part = 0;
    for (int32_t i = 0; text != nullptr && i < length; ++i)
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
    char text[16];
    return String(text, (size_t) toText(text));
}

namespace
{
// Each byte's decimal digits followed by a dot, and how many characters that is (2 to 4).
struct DottedByte
{
    char text[4];
    uint8_t length;
};

constexpr std::array<DottedByte, 256> MakeDottedBytes()
{
    std::array<DottedByte, 256> table {};
    for (int value = 0; value < 256; ++value)
    {
        auto& entry = table[(size_t) value];
        int length = 0;
        if (value >= 100)
            entry.text[length++] = (char) ('0' + value / 100);
        if (value >= 10)
            entry.text[length++] = (char) ('0' + value / 10 % 10);
        entry.text[length++] = (char) ('0' + value % 10);
        entry.text[length++] = '.';
        entry.length = (uint8_t) length;
    }
    return table;
}

constexpr std::array<DottedByte, 256> kDottedBytes = MakeDottedBytes();
} // namespace

int32_t IPAddress::toText(char (&text)[16]) const noexcept
{
    // From a table, four bytes at a time: this runs for every discovery record coded. Four entries of at most
    // four characters fill the 16 bytes; the last dot is dropped.
    int32_t length = 0;
    for (const uint8_t value : m_Bytes)
    {
        const auto& entry = kDottedBytes[value];
        std::memcpy(text + length, entry.text, 4);
        length += entry.length;
    }
    return length - 1;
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
