#include "document/SystemFileJSON.h"

#include <algorithm>
#include <utility>

namespace
{
/** Pieces the pool takes from the heap when an operation outgrows the reused buffer. */
constexpr size_t poolChunkSize = 64 * 1024;

/** The most the reused buffer grows to. A save takes the document piece by piece and fits in it; a load's
    whole tree does not, and takes heap pieces that go back when the load ends: kept, they would stay beside
    the model that the tree became, for as long as the process runs. */
constexpr size_t mostKeptValues = 512 * 1024;
} // namespace

void ParseDocumentText(const juce::MemoryBlock& bytes, rapidjson::Document& json)
{
    auto* text = static_cast<const char*>(bytes.getData());
    auto length = bytes.getSize();
    if (length >= 3 && (juce::uint8) text[0] == 0xEF && (juce::uint8) text[1] == 0xBB && (juce::uint8) text[2] == 0xBF)
    {
        text += 3;
        length -= 3;
    }
    json.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag>(text != nullptr ? text : "",
                                                                                       length);
}

void ParseDocumentTextInPlace(char* text, size_t length, rapidjson::Document& json)
{
    if (length >= 3 && (juce::uint8) text[0] == 0xEF && (juce::uint8) text[1] == 0xBB && (juce::uint8) text[2] == 0xBF)
        text += 3;
    json.ParseInsitu<rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag>(text);
}

namespace
{
/** The buffers of the last document that went, for the next new one. */
struct SpareBuffers
{
    std::mutex lock; // guards the fields below
    std::unique_ptr<char[]> values;
    size_t valuesSize = 0;
};

SpareBuffers& Spare()
{
    // Never destroyed: documents may go during the static destruction at exit.
    static auto* spare = new SpareBuffers();
    return *spare;
}
} // namespace

DocumentJSONMemory::DocumentJSONMemory()
{
    auto& spare = Spare();
    const std::lock_guard<std::mutex> sl(spare.lock);
    m_Buffers.values = std::move(spare.values);
    m_Buffers.valuesSize = std::exchange(spare.valuesSize, 0);
}

DocumentJSONMemory::~DocumentJSONMemory()
{
    // The larger buffer stays for the next document; a smaller spare goes.
    auto& spare = Spare();
    const std::lock_guard<std::mutex> sl(spare.lock);
    if (m_Buffers.valuesSize > spare.valuesSize)
    {
        spare.values = std::move(m_Buffers.values);
        spare.valuesSize = m_Buffers.valuesSize;
    }
}

DocumentJSONMemory::Pool::Pool(DocumentJSONMemory& memory) : m_Memory(memory)
{
    auto& buffers = memory.m_Buffers;
    if (buffers.values == nullptr)
        m_Allocator.emplace(poolChunkSize);
    else
        m_Allocator.emplace(buffers.values.get(), buffers.valuesSize, poolChunkSize);
}

void DocumentJSONMemory::Pool::Clear()
{
    m_MostUsed = std::max(m_MostUsed, m_Allocator->Size());
    m_Allocator->Clear();
}

DocumentJSONMemory::Pool::~Pool()
{
    // The allocator lets go of the buffer before it is replaced by a larger one for the next operation.
    const size_t used = std::max(m_MostUsed, m_Allocator->Size());
    m_Allocator.reset();
    auto& buffers = m_Memory.m_Buffers;
    const auto wanted = std::min(used + used / 4 + 1024, mostKeptValues);
    if (used + 256 > buffers.valuesSize && wanted > buffers.valuesSize)
    {
        buffers.valuesSize = wanted;
        buffers.values.reset(new char[buffers.valuesSize]); // default-initialised: no zero-fill
    }
}
