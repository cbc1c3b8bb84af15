#include "document/SystemFileJSON.h"

namespace
{
/** Pieces the pool takes from the heap when an operation outgrows the reused buffer. */
constexpr size_t poolChunkSize = 64 * 1024;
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

DocumentJSONMemory::Pool::Pool(DocumentJSONMemory& memory) : m_Memory(memory)
{
    auto& buffer = memory.m_Buffer;
    if (buffer.empty())
        m_Allocator.emplace(poolChunkSize);
    else
        m_Allocator.emplace(buffer.data(), buffer.size(), poolChunkSize);
}

DocumentJSONMemory::Pool::~Pool()
{
    // The allocator lets go of the buffer before it is replaced by a larger one for the next operation.
    const size_t used = m_Allocator->Size();
    m_Allocator.reset();
    auto& buffer = m_Memory.m_Buffer;
    if (used + 256 > buffer.size())
        buffer = std::vector<char>(used + used / 4 + 1024);
}

rapidjson::StringBuffer& DocumentJSONMemory::GetEmptyText()
{
    m_Text.Clear();
    return m_Text;
}
