#pragma once

#include "protocol/CNMString.h"

#include <cstdint>

namespace CNM
{

/** An IPv4 address held as 4 bytes in network order (a.b.c.d is a, b, c, d).
    All zero means that there is no address. A plain value. */
class IPAddress
{
public:
    IPAddress() = default;
    IPAddress(uint8_t a, uint8_t b, uint8_t c, uint8_t d) : m_Bytes { a, b, c, d } {}
    explicit IPAddress(const uint8_t* raw4);
    explicit IPAddress(const String& text);
    /** Reads dotted decimal from length bytes, as the String form does. */
    IPAddress(const char* text, int32_t length);
    explicit IPAddress(const char* text) : IPAddress(String(text)) {}

    /** From a 32-bit value in network byte order, as the socket layer holds it. */
    static IPAddress fromNetworkOrder(uint32_t value);
    uint32_t toNetworkOrder() const noexcept;

    String toString() const;
    /** Writes the dotted decimal form (at most 15 characters, no terminator) to text; returns its length. */
    int32_t toText(char (&text)[16]) const noexcept;
    bool isNull() const noexcept { return (m_Bytes[0] | m_Bytes[1] | m_Bytes[2] | m_Bytes[3]) == 0; }

    IPAddress operator&(const IPAddress& mask) const;

    bool operator==(const IPAddress& o) const noexcept;
    bool operator!=(const IPAddress& o) const noexcept { return ! operator==(o); }

    uint8_t m_Bytes[4] {};
};

} // namespace CNM
