#pragma once

#include <cstdint>
#include <cstring>

namespace CNM
{

/** A growable byte buffer that the coding layer writes into and the transport reads into.
    Capacity only grows, in whole steps of growBy, by at least half of itself each time so that a block
    filled by many appends is copied a few times only. Not synchronised; one thread at a time. */
class MemoryBlock
{
public:
    explicit MemoryBlock(int32_t growBy = 64);
    MemoryBlock(const MemoryBlock& other);
    MemoryBlock& operator=(const MemoryBlock& other);
    ~MemoryBlock();

    /** Makes room for n bytes, zero-fills the first n and sets size and position to 0; the bytes beyond are
        left as they are (a reader fills them or a writer overwrites them). */
    bool reset(int32_t n);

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

    /** Grows the capacity (in growBy steps) until it holds at least n bytes; content is kept. */
    bool ensureCapacity(int32_t n);

    uint8_t* getData() noexcept { return m_pData; }
    const uint8_t* getData() const noexcept { return m_pData; }
    int32_t getCapacity() const noexcept { return m_Capacity; }
    int32_t getSize() const noexcept { return m_Size; }
    int32_t getPosition() const noexcept { return m_Position; }
    int32_t getGrowBy() const noexcept { return m_GrowBy; }

    /** Both are clamped to the capacity. */
    void setSize(int32_t size) noexcept;
    void setPosition(int32_t position) noexcept;

private:
    bool _AppendGrowing(const void* src, int32_t len);

    uint8_t* m_pData = nullptr;
    int32_t m_Capacity = 0;
    int32_t m_Size = 0;
    int32_t m_Position = 0;
    int32_t m_GrowBy = 64;
};

} // namespace CNM
