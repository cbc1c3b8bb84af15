#pragma once

#include "protocol/CNMInstanceID.h"
#include "protocol/CNMMemoryBlock.h"
#include "protocol/CNMString.h"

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
    bool AppendString(const String& text);
    /** u32 length, then the bytes. */
    bool AppendBlock(const void* data, int32_t length);
    bool AppendBlock(const MemoryBlock& block) { return AppendBlock(block.getData(), block.getSize()); }
    bool AppendRaw(const void* data, int32_t length) { return m_Block.append(data, length); }

    MemoryBlock& GetBlock() noexcept { return m_Block; }
    const MemoryBlock& GetBlock() const noexcept { return m_Block; }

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

    void SetView(const uint8_t* data, int32_t size, int32_t position);

    uint8_t PopU8();
    uint16_t PopU16();
    uint32_t PopU32();
    InstanceID PopInstanceID();
    bool PopString(String& target);
    bool PopBlock(MemoryBlock& target);
    /** Fills out[16] and returns true only when all 16 bytes are present. */
    bool PopRaw16(uint8_t* out);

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
