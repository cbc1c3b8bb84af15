/*
 * Parses readable specs into bytes and prints bytes as spaced lowercase hex, which Bytes reads
 * back to the same values.
 */
#pragma once

// Test helper: byte vectors written as hex pairs, with 'quoted' runs of ASCII text.
// "09 00 00 00 '10.0.0.7' 00" is the coded string 10.0.0.7.

#include <cstdint>
#include <string>
#include <vector>

namespace testhex
{

inline std::vector<uint8_t> Bytes(const std::string& spec)
{
    std::vector<uint8_t> out;
    size_t i = 0;
    while (i < spec.size())
    {
        const char c = spec[i];
        if (c == ' ' || c == '\n' || c == '|')
        {
            ++i;
        }
        else if (c == '\'')
        {
            const size_t end = spec.find('\'', i + 1);
            // Copied verbatim, so a space or bar inside quotes is data, not a separator.
            for (size_t k = i + 1; k < end; ++k)
                out.push_back((uint8_t) spec[k]);
            i = end + 1;
        }
        else
        {
            // Takes exactly two characters, so a small value needs its leading zero: "0a" gives
            // 10.
            out.push_back((uint8_t) std::stoul(spec.substr(i, 2), nullptr, 16));
            i += 2;
        }
    }
    return out;
}

inline std::string Hex(const uint8_t* data, size_t size)
{
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < size; ++i)
    {
        // Separates bytes without a trailing space; empty input gives an empty string.
        if (i > 0)
            s += ' ';
        s += digits[data[i] >> 4];
        s += digits[data[i] & 15];
    }
    return s;
}

inline std::string Hex(const std::vector<uint8_t>& v)
{
    return Hex(v.data(), v.size());
}

} // namespace testhex
