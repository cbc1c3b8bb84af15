#include "protocol/CNMMemoryBlock.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace CNM
{

MemoryBlock::MemoryBlock(const MemoryBlock& other) : m_GrowBy(other.m_GrowBy)
{
    operator=(other);
}

MemoryBlock& MemoryBlock::operator=(const MemoryBlock& other)
{
    if (this == &other)
        return *this;

    m_GrowBy = other.m_GrowBy;
    if (other.m_Capacity != m_Capacity)
    {
        uint8_t* fresh = nullptr;
        if (other.m_Capacity > 0)
        {
            fresh = new (std::nothrow) uint8_t[(size_t) other.m_Capacity];
            if (fresh == nullptr)
                return *this;
        }
        delete[] m_pData;
        m_pData = fresh;
        m_Capacity = other.m_Capacity;
    }
    if (m_Capacity > 0)
        std::memcpy(m_pData, other.m_pData, (size_t) m_Capacity);
    m_Size = other.m_Size;
    m_Position = other.m_Position;
    return *this;
}

bool MemoryBlock::_Grow(int64_t n)
{
    if (n < 0 || n > INT32_MAX)
        return false;
    if (n <= m_Capacity)
        return true;

    // Smallest k >= 1 with capacity + k * growBy >= max(n, 1.5 * capacity), computed wide so it cannot
    // overflow; when half again is too much, just enough for n.
    const int64_t wanted = std::max<int64_t>(n, (int64_t) m_Capacity + m_Capacity / 2);
    auto stepsTo = [this](int64_t target) { return (target - m_Capacity + m_GrowBy - 1) / m_GrowBy; };
    int64_t newCapacity = (int64_t) m_Capacity + stepsTo(wanted) * m_GrowBy;
    if (newCapacity > INT32_MAX)
        newCapacity = (int64_t) m_Capacity + stepsTo(n) * m_GrowBy;
    if (newCapacity > INT32_MAX)
        return false;

    auto* fresh = new (std::nothrow) uint8_t[(size_t) newCapacity];
    if (fresh == nullptr)
        return false;
    // Readers fill the room beyond the size before they set it, so all of it is kept.
    if (m_Capacity > 0)
        std::memcpy(fresh, m_pData, (size_t) m_Capacity);
    delete[] m_pData;
    m_pData = fresh;
    m_Capacity = (int32_t) newCapacity;
    return true;
}

bool MemoryBlock::_AppendGrowing(const void* src, int32_t len)
{
    if (len == 0)
        return true;
    if (src == nullptr || len < 0)
        return false;
    const int64_t end = (int64_t) m_Position + len;
    if (end > INT32_MAX || ! ensureCapacity((int32_t) end))
        return false;
    if (m_pData == nullptr)
        return false;
    std::memcpy(m_pData + m_Position, src, (size_t) len);
    m_Position = (int32_t) end;
    if (m_Position > m_Size)
        m_Size = m_Position;
    return true;
}

bool MemoryBlock::_AssignGrowing(const void* src, int32_t len)
{
    if (len < 0 || (len > 0 && src == nullptr))
        return false;
    if (len > m_Capacity)
    {
        // Nothing is kept, so the block is replaced by one of exactly the size needed instead of grown.
        auto* fresh = new (std::nothrow) uint8_t[(size_t) len];
        if (fresh == nullptr)
            return false;
        delete[] m_pData;
        m_pData = fresh;
        m_Capacity = len;
    }
    if (len > 0)
        std::memcpy(m_pData, src, (size_t) len);
    m_Size = m_Position = len;
    return true;
}

uint8_t* MemoryBlock::_ClaimGrowing(int32_t n)
{
    // Grown, the block has the room claim() takes inline.
    return n > 0 && _Grow((int64_t) m_Position + n) ? claim(n) : nullptr;
}

} // namespace CNM
