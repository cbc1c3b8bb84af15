#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

/** A fuzzer's input read front to back: bytes past the end read as 0, so that every input drives a whole run. */
struct FuzzInput
{
    const uint8_t* data;
    size_t size, at = 0;
    bool Done() const { return at >= size; }
    uint8_t Byte() { return at < size ? data[at++] : 0; }
    const uint8_t* Take(size_t n, size_t& got)
    {
        got = std::min(n, size - std::min(at, size));
        const uint8_t* p = data + std::min(at, size);
        at += got;
        return p;
    }
};
