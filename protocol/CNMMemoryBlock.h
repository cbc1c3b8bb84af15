#pragma once

#include <cstdint>
#include <cstring>
#include <utility>

namespace CNM
{

/** A growable byte buffer that the coding layer writes into and the transport reads into.
    Capacity only grows, in whole steps of growBy, by at least half of itself each time so that a block
    filled by many appends is copied a few times only (assign, which keeps nothing, takes just what it needs).
    Not synchronised; one thread at a time. */
class MemoryBlock
{
public:
    explicit MemoryBlock(int32_t growBy = 64) noexcept : m_GrowBy(growBy > 0 ? growBy : 64) {}
    MemoryBlock(const MemoryBlock& other);
    MemoryBlock& operator=(const MemoryBlock& other);
    ~MemoryBlock()
    {
        // Most messages never use some of their blocks; skipping the call for those is measurable.
        if (m_pData != nullptr)
            delete[] m_pData;
    }

    /** Makes room for n bytes, zero-fills the first n and sets size and position to 0; the bytes beyond are
        left as they are (a reader fills them or a writer overwrites them). */
    bool reset(int32_t n)
    {
        if (n < 0 || (n > m_Capacity && ! _Grow(n)) || (m_pData == nullptr && n != 0))
            return false;
        if (n > 0)
            std::memset(m_pData, 0, (size_t) n);
        m_Size = 0;
        m_Position = 0;
        return true;
    }

    /** Copies len bytes at the position, growing as needed. */
    bool append(const void* src, int32_t len)
    {
        // The coding layer appends a few bytes at a time into room it already has.
        if (len > 0 && src != nullptr && len <= m_Capacity - m_Position)
        {
            std::memcpy(m_pData + m_Position, src, (size_t) len);
            m_Position += len;
            if (m_Position > m_Size)
                m_Size = m_Position;
            return true;
        }
        return _AppendGrowing(src, len);
    }

    /** Makes room for n > 0 bytes at the position and moves past them, growing as needed; the caller writes all
        n bytes at the pointer returned. Null when the block cannot grow. */
    uint8_t* claim(int32_t n)
    {
        // Inline when there is room, as there is for every message after the first: the call cost more than this.
        if (n <= 0 || n > m_Capacity - m_Position)
            return _ClaimGrowing(n);
        uint8_t* p = m_pData + m_Position;
        m_Position += n;
        if (m_Position > m_Size)
            m_Size = m_Position;
        return p;
    }

    /** Replaces the content with len bytes from src (size and position len); an empty block that has to grow
        gets exactly len bytes, so a decoded payload costs one allocation of its own size. */
    bool assign(const void* src, int32_t len)
    {
        if (len > 0 && src != nullptr && len <= m_Capacity)
        {
            std::memcpy(m_pData, src, (size_t) len);
            m_Size = m_Position = len;
            return true;
        }
        return _AssignGrowing(src, len);
    }

    /** Grows the capacity (in growBy steps) until it holds at least n bytes; content is kept. */
    bool ensureCapacity(int32_t n) { return (n >= 0 && n <= m_Capacity) || _Grow(n); }

    uint8_t* getData() noexcept { return m_pData; }
    const uint8_t* getData() const noexcept { return m_pData; }
    int32_t getCapacity() const noexcept { return m_Capacity; }
    int32_t getSize() const noexcept { return m_Size; }
    int32_t getPosition() const noexcept { return m_Position; }
    int32_t getGrowBy() const noexcept { return m_GrowBy; }

    /** Hands the storage (from new[], capacity bytes) to the caller and leaves the block empty. Field by field,
        like adopt: a block moved as a whole is loaded wider than its fields were just stored, which stalls. */
    uint8_t* release(int32_t& capacity) noexcept
    {
        uint8_t* data = m_pData;
        capacity = m_Capacity;
        m_pData = nullptr;
        m_Capacity = m_Size = m_Position = 0;
        return data;
    }

    /** Takes over storage from new[] of capacity bytes as an empty block; one it held before is freed. */
    void adopt(uint8_t* data, int32_t capacity) noexcept
    {
        if (m_pData != nullptr)
            delete[] m_pData;
        m_pData = data;
        m_Capacity = data != nullptr ? capacity : 0;
        m_Size = m_Position = 0;
    }

    /** Exchanges storage and state with other. */
    void swap(MemoryBlock& other) noexcept
    {
        std::swap(m_pData, other.m_pData);
        std::swap(m_Capacity, other.m_Capacity);
        std::swap(m_Size, other.m_Size);
        std::swap(m_Position, other.m_Position);
        std::swap(m_GrowBy, other.m_GrowBy);
    }

    /** Both are clamped to the capacity. */
    void setSize(int32_t size) noexcept { m_Size = size < 0 ? 0 : (size > m_Capacity ? m_Capacity : size); }
    void setPosition(int32_t position) noexcept
    {
        m_Position = position < 0 ? 0 : (position > m_Capacity ? m_Capacity : position);
    }

private:
    bool _AppendGrowing(const void* src, int32_t len);
    bool _AssignGrowing(const void* src, int32_t len);
    uint8_t* _ClaimGrowing(int32_t n);
    bool _Grow(int64_t n);

    uint8_t* m_pData = nullptr;
    int32_t m_Capacity = 0;
    int32_t m_Size = 0;
    int32_t m_Position = 0;
    int32_t m_GrowBy = 64;
};

} // namespace CNM
