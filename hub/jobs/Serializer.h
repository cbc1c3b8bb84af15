#pragma once

#include <cstddef>

/** The writer of the data-serialisation unit: a growable byte buffer. This build writes nothing into it. */
class Serializer
{
public:
    Serializer() = default;
    virtual ~Serializer();
    Serializer(const Serializer&) = delete;
    Serializer& operator=(const Serializer&) = delete;

    const unsigned char* GetData() const noexcept { return m_pData; }
    std::size_t GetSize() const noexcept { return m_Size; }
    std::size_t GetCapacity() const noexcept { return m_Capacity; }

private:
    unsigned char* m_pData = nullptr;
    std::size_t m_Size = 0;
    std::size_t m_Capacity = 0;
};
