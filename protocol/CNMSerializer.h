#pragma once

#include "protocol/CNMInstanceID.h"
#include "protocol/CNMMemoryBlock.h"
#include "protocol/CNMString.h"

#include <cstring>

namespace CNM
{

/** Appends values in the protocol's little-endian coding to the block it owns.
    Each append returns the block's append result. */
class Serializer
{
public:
    Serializer() : m_Block(64) {}

    bool AppendU8(uint8_t v) { return m_Block.append(&v, 1); }
    bool AppendU16(uint16_t v)
    {
        const uint8_t b[2] = { (uint8_t) v, (uint8_t) (v >> 8) };
        return m_Block.append(b, 2);
    }
    bool AppendU32(uint32_t v)
    {
        const uint8_t b[4] = { (uint8_t) v, (uint8_t) (v >> 8), (uint8_t) (v >> 16), (uint8_t) (v >> 24) };
        return m_Block.append(b, 4);
    }
    bool AppendInstanceID(const InstanceID& id) { return m_Block.append(id.m_Bytes, 16); }
    /** u32 count (length + 1), the bytes up to the first 0, then a 0 byte. */
    bool AppendString(const String& text)
    {
        // c_str() always ends in a zero, so the text up to its first zero and that zero are one copy.
        const auto length = CodedTextLength(text);
        return AppendU32((uint32_t) length + 1) && m_Block.append(text.c_str(), length + 1);
    }
    /** u32 length, then the bytes. */
    bool AppendBlock(const void* data, int32_t length);
    bool AppendBlock(const MemoryBlock& block) { return AppendBlock(block.getData(), block.getSize()); }
    bool AppendRaw(const void* data, int32_t length) { return m_Block.append(data, length); }

    /** For a message that knows its coded size: claims n > 0 bytes at once (null when the block cannot grow),
        which the Put functions then fill without a check per field. The caller writes exactly n bytes. */
    uint8_t* Claim(int32_t n) { return m_Block.claim(n); }
    // A word copied in one go is stored as one: bytes stored one by one through p (which may alias anything) are
    // left separate, and a word read of them soon after (a decode of the same buffer) stalls on them.
    static void PutU16(uint8_t*& p, uint16_t v) noexcept
    {
        v = ToLittleEndian16(v);
        std::memcpy(p, &v, 2);
        p += 2;
    }
    static void PutU32(uint8_t*& p, uint32_t v) noexcept
    {
        v = ToLittleEndian32(v);
        std::memcpy(p, &v, 4);
        p += 4;
    }
    static uint16_t ToLittleEndian16(uint16_t v) noexcept
    {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
        return __builtin_bswap16(v);
#else
        return v;
#endif
    }
    static uint32_t ToLittleEndian32(uint32_t v) noexcept
    {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
        return __builtin_bswap32(v);
#else
        return v;
#endif
    }
    static void PutRaw(uint8_t*& p, const void* data, int32_t length) noexcept
    {
        if (length > 0)
            std::memcpy(p, data, (size_t) length);
        p += length;
    }
    /** A string's coding (as AppendString) for length bytes that hold no 0: 4 + length + 1 bytes. */
    static void PutString(uint8_t*& p, const char* text, int32_t length) noexcept
    {
        PutU32(p, (uint32_t) length + 1);
        PutRaw(p, text, length);
        *p++ = 0;
    }
    /** The length AppendString codes for text: up to its first 0. */
    static int32_t CodedTextLength(const String& text) noexcept
    {
        return (int32_t) std::strlen(text.c_str());
    }

    MemoryBlock& GetBlock() noexcept
    {
        return m_Block;
    }
    const MemoryBlock& GetBlock() const noexcept
    {
        return m_Block;
    }

private:
    MemoryBlock m_Block;
};

/** Reads the protocol's coding from a byte range it does not own; never reads outside it.
    Short scalars read as 0 without moving; strings and blocks that do not fit fail. */
class Deserializer
{
public:
    Deserializer() = default;
    Deserializer(const uint8_t* data, int32_t size, int32_t position = 0) { SetView(data, size, position); }

    void SetView(const uint8_t* data, int32_t size, int32_t position) noexcept
    {
        m_pData = data;
        m_Size = (data != nullptr && size > 0) ? size : 0;
        m_Position = 0;
        SetPosition(position);
    }

    // The scalars are read inline: a message reads a dozen of them, each one a bounds check and a few loads.
    uint8_t PopU8() noexcept
    {
        if (GetRemaining() < 1)
            return 0;
        return m_pData[m_Position++];
    }
    uint16_t PopU16() noexcept
    {
        if (GetRemaining() < 2)
            return 0;
        const uint8_t* p = m_pData + m_Position;
        m_Position += 2;
        return (uint16_t) (p[0] | (p[1] << 8));
    }
    uint32_t PopU32() noexcept
    {
        if (GetRemaining() < 4)
            return 0;
        const uint8_t* p = m_pData + m_Position;
        m_Position += 4;
        return LoadU32(p);
    }
    /** The u32 coded at p, for a caller that checked the bounds itself. */
    static uint32_t LoadU32(const uint8_t* p) noexcept
    {
        return (uint32_t) p[0] | ((uint32_t) p[1] << 8) | ((uint32_t) p[2] << 16) | ((uint32_t) p[3] << 24);
    }
    InstanceID PopInstanceID();
    bool PopString(String& target)
    {
        const char* data;
        int32_t length;
        const bool ok = PopStringView(data, length);
        target.assign(data, (size_t) length);
        return ok;
    }
    /** The text of a string coded at the position, without copying it: data points into the viewed bytes and
        length excludes the terminator. Fails, like PopString, when the string does not fit. */
    bool PopStringView(const char*& data, int32_t& length) noexcept
    {
        data = nullptr;
        length = 0;
        if (GetRemaining() < 4)
            return false;
        // A count that reads negative as a signed 32-bit number can never fit.
        const auto count = (int32_t) PopU32();
        if (count < 0 || count > GetRemaining())
            return false;
        if (count > 0)
        {
            // The last byte is the terminator and is dropped whatever its value.
            data = (const char*) m_pData + m_Position;
            length = count - 1;
        }
        m_Position += count;
        return true;
    }
    bool PopBlock(MemoryBlock& target)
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
        if (! target.assign(m_pData + m_Position, length))
            return false;
        m_Position += length;
        return true;
    }
    /** Fills out[16] and returns true only when all 16 bytes are present. */
    bool PopRaw16(uint8_t* out) noexcept
    {
        if (GetRemaining() < 16)
            return false;
        std::memcpy(out, m_pData + m_Position, 16);
        m_Position += 16;
        return true;
    }

    int32_t GetRemaining() const noexcept { return m_Size - m_Position; }
    int32_t GetPosition() const noexcept { return m_Position; }
    void SetPosition(int32_t p) noexcept { m_Position = p < 0 ? 0 : (p > m_Size ? m_Size : p); }
    void Skip(int32_t n) noexcept { SetPosition(m_Position + n); }
    const uint8_t* GetData() const noexcept { return m_pData; }
    const uint8_t* GetCurrent() const noexcept { return m_pData != nullptr ? m_pData + m_Position : nullptr; }
    int32_t GetSize() const noexcept { return m_Size; }

private:
    const uint8_t* m_pData = nullptr;
    int32_t m_Size = 0;
    int32_t m_Position = 0;
};

} // namespace CNM
