#include "protocol/CNMMemoryBlock.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace CNM
{

MemoryBlock::MemoryBlock(int32_t growBy) : m_GrowBy(growBy > 0 ? growBy : 64) {}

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

MemoryBlock::~MemoryBlock()
{
    delete[] m_pData;
}

bool MemoryBlock::ensureCapacity(int32_t n)
{
    if (n < 0)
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

bool MemoryBlock::reset(int32_t n)
{
    if (n < 0)
        return false;
    if (n > m_Capacity && ! ensureCapacity(n))
        return false;
    if (m_pData == nullptr && n != 0)
        return false;
    if (n > 0)
        std::memset(m_pData, 0, (size_t) n);
    m_Size = 0;
    m_Position = 0;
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

void MemoryBlock::setSize(int32_t size) noexcept
{
    m_Size = size < 0 ? 0 : (size > m_Capacity ? m_Capacity : size);
}

void MemoryBlock::setPosition(int32_t position) noexcept
{
    m_Position = position < 0 ? 0 : (position > m_Capacity ? m_Capacity : position);
}

} // namespace CNM
