#include "protocol/CNMBaseMsg.h"

#include "protocol/CNMThreadStore.h"

#include <cstring>

namespace CNM
{

namespace
{
constexpr int32_t kInitialCapacity = 1024;
constexpr int32_t kShortHeaderBytes = 32; // a UDP record's 28 and a TCP frame's 8 bytes fit

/** Larger coded blocks go back to the heap rather than stay with the thread. */
constexpr int32_t kLargestSpareWriter = 64 * 1024;

/** The message allocations one thread freed last, by size, and the coded block of the last coded message it
    dropped; returned to the heap when the thread ends. */
struct SpareMessages
{
    static constexpr int kSlots = 4;

    ~SpareMessages()
    {
        for (auto* block : blocks)
            ::operator delete(block);
        delete[] writerData;
    }

    std::size_t sizes[kSlots] {};
    void* blocks[kSlots] {};
    uint8_t* writerData = nullptr; // from new[], writerCapacity bytes
    int32_t writerCapacity = 0;
};
} // namespace

void* BaseMsg::operator new(std::size_t size)
{
    if (kRecyclesAllocations)
    {
        auto* spares = ThreadStore<SpareMessages>::Get();
        for (int i = 0; spares != nullptr && i < SpareMessages::kSlots; ++i)
        {
            if (spares->blocks[i] != nullptr && spares->sizes[i] == size)
            {
                void* block = spares->blocks[i];
                spares->blocks[i] = nullptr;
                return block;
            }
        }
    }
    return ::operator new(size);
}

void BaseMsg::operator delete(void* p, std::size_t size) noexcept
{
    if (kRecyclesAllocations && p != nullptr)
    {
        auto* spares = ThreadStore<SpareMessages>::Get();
        for (int i = 0; spares != nullptr && i < SpareMessages::kSlots; ++i)
        {
            if (spares->blocks[i] == nullptr)
            {
                spares->blocks[i] = p;
                spares->sizes[i] = size;
                return;
            }
        }
    }
    ::operator delete(p);
}

BaseMsg::~BaseMsg()
{
    // A sender makes, codes and drops a message per answer (a transfer thousands of chunk replies): its coded
    // block is kept for the next message this thread codes instead of going back to the heap.
    auto& block = m_Writer.GetBlock();
    if (kRecyclesAllocations && block.getCapacity() > 0 && block.getCapacity() <= kLargestSpareWriter)
    {
        auto* spares = ThreadStore<SpareMessages>::Get();
        if (spares != nullptr && spares->writerData == nullptr)
            spares->writerData = block.release(spares->writerCapacity);
    }
}

void BaseMsg::_AdoptSpareWriter()
{
    auto& block = m_Writer.GetBlock();
    if (kRecyclesAllocations && block.getCapacity() == 0)
    {
        auto* spares = ThreadStore<SpareMessages>::Get();
        if (spares != nullptr && spares->writerData != nullptr)
        {
            block.adopt(spares->writerData, spares->writerCapacity);
            spares->writerData = nullptr;
        }
    }
}

void BaseMsg::_ResetWriter()
{
    // Only the header words are cleared: the payload overwrites the rest.
    _AdoptSpareWriter();
    auto& block = m_Writer.GetBlock();
    block.ensureCapacity(kInitialCapacity);
    const int32_t headerBytes = block.getCapacity() >= m_HeaderWords * 4 ? m_HeaderWords * 4 : 0;
    if (headerBytes <= kShortHeaderBytes && block.getCapacity() >= kShortHeaderBytes)
    {
        // A fixed-size clear is a store or two inline where a sized one is a call; what it clears past the
        // header is free room that the payload overwrites.
        std::memset(block.getData(), 0, kShortHeaderBytes);
        block.reset(0);
    }
    else
        block.reset(headerBytes);
    block.setSize(headerBytes);
    block.setPosition(headerBytes);
}

uint8_t* BaseMsg::_ClaimCoded(int32_t headerWords, int32_t bytes)
{
    _AdoptSpareWriter();
    auto& block = m_Writer.GetBlock();
    m_HeaderWords = headerWords;
    if (bytes < headerWords * 4 || ! block.ensureCapacity(bytes > kInitialCapacity ? bytes : kInitialCapacity))
    {
        block.reset(0);
        return nullptr;
    }
    block.setSize(bytes);
    block.setPosition(bytes);
    return block.getData();
}

bool BaseMsg::Serialize(int32_t headerWords)
{
    m_HeaderWords = (headerWords >= 0 && headerWords <= 64) ? headerWords : 0;
    _ResetWriter();

    // The type word (and target) claimed and written at once rather than appended field by field.
    if (uint8_t* p = m_Writer.Claim(_HeadBytes()))
    {
        _PutHead(p);
        if (OnSerialize())
            return true;
    }

    _ResetWriter();
    return false;
}

} // namespace CNM
