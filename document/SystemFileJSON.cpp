#include "document/SystemFileJSON.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace
{
/** The sizes of the pieces the pool takes from the heap when an operation outgrows the reused buffer. */
constexpr size_t leastPoolChunkSize = 4 * 1024;
constexpr size_t mostPoolChunkSize = 64 * 1024;

/** The most the reused buffer grows to. A save takes the document piece by piece and fits in it; a large
    load's whole tree does not, and takes heap pieces that go back when the load ends: kept, they would stay
    beside the model that the tree became, for as long as the process runs. */
constexpr size_t mostKeptValues = 512 * 1024;

/** The text of the bytes without a UTF-8 byte-order mark. */
std::pair<const char*, size_t> TextWithoutByteOrderMark(const juce::MemoryBlock& bytes)
{
    auto* text = static_cast<const char*>(bytes.getData());
    auto length = bytes.getSize();
    if (text == nullptr)
        return { "", 0 };
    if (length >= 3 && (juce::uint8) text[0] == 0xEF && (juce::uint8) text[1] == 0xBB && (juce::uint8) text[2] == 0xBF)
        return { text + 3, length - 3 };
    return { text, length };
}

/** How deep the recursive parser may nest: far beyond what a document holds, far within a thread's stack. */
constexpr int mostQuickDepth = 128;

/** The length of the well-formed UTF-8 sequence at p, or 0: no overlong form, no surrogate, nothing beyond
    U+10FFFF, as strictly as the parser's own check. */
size_t SequenceLength(const unsigned char* p, const unsigned char* end)
{
    const auto isTail = [](unsigned char b) { return (b & 0xC0) == 0x80; };
    const auto left = (size_t) (end - p);
    const auto c = p[0];
    if (c >= 0xC2 && c <= 0xDF)
        return left >= 2 && isTail(p[1]) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF)
    {
        if (left < 3 || ! isTail(p[1]) || ! isTail(p[2]) || (c == 0xE0 && p[1] < 0xA0) || (c == 0xED && p[1] >= 0xA0))
            return 0;
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4)
    {
        if (left < 4 || ! isTail(p[1]) || ! isTail(p[2]) || ! isTail(p[3]) || (c == 0xF0 && p[1] < 0x90)
            || (c == 0xF4 && p[1] >= 0x90))
            return 0;
        return 4;
    }
    return 0;
}

/** True when the text is well-formed UTF-8. Nearly all of a document is ASCII, which is passed over eight bytes
    at a time. */
bool IsUTF8(const char* text, size_t length)
{
    auto* p = reinterpret_cast<const unsigned char*>(text);
    auto* const end = p + length;
    while (p < end)
    {
        if (end - p >= 8)
        {
            std::uint64_t word;
            std::memcpy(&word, p, sizeof(word));
            if ((word & 0x8080808080808080u) == 0)
            {
                p += 8;
                continue;
            }
        }
        if (*p < 0x80)
        {
            ++p;
            continue;
        }
        const auto sequence = SequenceLength(p, end);
        if (sequence == 0)
            return false;
        p += sequence;
    }
    return true;
}

/** Hands the parser's values on to the document, refusing to nest deeper than mostQuickDepth, so that the
    recursive parser never goes deeper either. */
class ShallowHandler
{
public:
    using Ch = char;

    explicit ShallowHandler(rapidjson::Document& json) : m_Json(json) {}

    bool Null() { return m_Json.Null(); }
    bool Bool(bool b) { return m_Json.Bool(b); }
    bool Int(int i) { return m_Json.Int(i); }
    bool Uint(unsigned i) { return m_Json.Uint(i); }
    bool Int64(int64_t i) { return m_Json.Int64(i); }
    bool Uint64(uint64_t i) { return m_Json.Uint64(i); }
    bool Double(double d) { return m_Json.Double(d); }
    bool RawNumber(const Ch* text, rapidjson::SizeType length, bool copy)
    {
        return m_Json.RawNumber(text, length, copy);
    }
    bool String(const Ch* text, rapidjson::SizeType length, bool copy) { return m_Json.String(text, length, copy); }
    bool Key(const Ch* text, rapidjson::SizeType length, bool copy) { return m_Json.Key(text, length, copy); }
    bool StartObject() { return ++m_Depth <= mostQuickDepth && m_Json.StartObject(); }
    bool EndObject(rapidjson::SizeType count)
    {
        --m_Depth;
        return m_Json.EndObject(count);
    }
    bool StartArray() { return ++m_Depth <= mostQuickDepth && m_Json.StartArray(); }
    bool EndArray(rapidjson::SizeType count)
    {
        --m_Depth;
        return m_Json.EndArray(count);
    }

private:
    rapidjson::Document& m_Json;
    int m_Depth = 0;
};
} // namespace

bool ParseDocumentTextQuickly(const juce::MemoryBlock& bytes, rapidjson::Document& json)
{
    const auto [text, length] = TextWithoutByteOrderMark(bytes);
    // A document that holds an earlier parse's error would keep it: only the careful parse clears it.
    if (json.HasParseError() || ! IsUTF8(text, length))
        return false;

    // The same stream as the careful parse reads. Short strings live inside their values, so this copies less
    // than a parse in place, and needs no copy of the text.
    bool parsed = false;
    const auto parse = [&, text = text, length = length](rapidjson::Document& handler) {
        rapidjson::MemoryStream memory(text, length);
        rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> in(memory);
        rapidjson::Reader reader;
        ShallowHandler shallow(handler);
        parsed = ! reader.Parse<rapidjson::kParseNoFlags>(in, shallow).IsError();
        return parsed;
    };
    json.Populate(parse);
    return parsed;
}

void ParseDocumentText(const juce::MemoryBlock& bytes, rapidjson::Document& json)
{
    if (ParseDocumentTextQuickly(bytes, json))
        return;
    const auto [text, length] = TextWithoutByteOrderMark(bytes);
    json.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag>(text, length);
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

DocumentJSONMemory::Pool::Pool(DocumentJSONMemory& memory, Use use, size_t pieceSize) : m_Memory(memory), m_Use(use)
{
    // Grown before the operation, not after the last one: a document that does it once never holds it.
    auto& buffers = memory.m_Buffers;
    const auto took = memory.m_Took[(size_t) use];
    const auto wanted = std::min(took + took / 4 + 1024, mostKeptValues);
    if (took > 0 && took + 256 > buffers.valuesSize && wanted > buffers.valuesSize)
    {
        buffers.values.reset();                 // before the larger one is taken
        buffers.values.reset(new char[wanted]); // default-initialised: no zero-fill
        buffers.valuesSize = wanted;
    }

    const auto chunkSize = std::clamp(pieceSize, leastPoolChunkSize, mostPoolChunkSize);
    if (buffers.values == nullptr)
        m_Allocator.emplace(chunkSize);
    else
        m_Allocator.emplace(buffers.values.get(), buffers.valuesSize, chunkSize);
}

void DocumentJSONMemory::Pool::Clear()
{
    m_MostUsed = std::max(m_MostUsed, m_Allocator->Size());
    m_Allocator->Clear();
}

DocumentJSONMemory::Pool::~Pool()
{
    m_Memory.m_Took[(size_t) m_Use] = std::max(m_MostUsed, m_Allocator->Size());
}
