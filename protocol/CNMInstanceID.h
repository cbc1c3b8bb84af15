#pragma once

#include "protocol/CNMString.h"

#include <cstdint>
#include <cstring>

namespace CNM
{

/** The 16-byte identifier of one running protocol instance, sent in the order held.
    All zero means "no identifier". Ordered by its bytes from byte 0. A plain value. */
class InstanceID
{
public:
    InstanceID() = default;
    explicit InstanceID(const uint8_t* raw16);

    /** A fresh version-4 identifier from an unpredictable source. */
    static InstanceID CreateRandom();

    String ToString() const;
    bool isNull() const noexcept
    {
        // Two word loads: every message being coded asks this of its target.
        uint64_t words[2];
        std::memcpy(words, m_Bytes, 16);
        return (words[0] | words[1]) == 0;
    }

    int compare(const InstanceID& other) const noexcept;
    bool operator==(const InstanceID& o) const noexcept { return compare(o) == 0; }
    bool operator!=(const InstanceID& o) const noexcept { return compare(o) != 0; }
    bool operator<(const InstanceID& o) const noexcept { return compare(o) < 0; }
    bool operator>(const InstanceID& o) const noexcept { return compare(o) > 0; }

    uint8_t m_Bytes[16] {};
};

} // namespace CNM
