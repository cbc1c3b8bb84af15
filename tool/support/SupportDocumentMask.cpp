/*
 * Copies a JSON text through a streaming parser into a writer and replaces the values of two keys
 * on the way. A matching key leaves a mark in the handler, and the next value takes that mark and
 * clears it, so a new value callback has to go through the same step. The caller's block gets the
 * new text only after the whole input has parsed; when parsing fails, the block is left empty.
 */
#include "tool/support/SupportDocumentMask.h"

#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstring>

const char* const SupportDocumentMask::PasswordHashKey = "pwHsh";
const char* const SupportDocumentMask::PinKey = "pin";

namespace
{
/** Passes the parsed text on to the writer, numbers as they were written, and swaps the secret values. */
class MaskingHandler
{
public:
    using Ch = char;
    using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

    explicit MaskingHandler(Writer& writer) : m_Writer(writer) {}

    // The comma operator discards the returned mark but keeps the clearing, so a null after a
    // secret key uses the mark up.
    bool Null() { return _Value(), m_Writer.Null(); }
    bool Bool(bool b) { return _Value(), m_Writer.Bool(b); }
    // Numbers arrive as their text (the parse does not convert them), so none changes its spelling.
    bool Int(int i) { return _Value(), m_Writer.Int(i); }
    bool Uint(unsigned u) { return _Value(), m_Writer.Uint(u); }
    bool Int64(int64_t i) { return _Value(), m_Writer.Int64(i); }
    bool Uint64(uint64_t u) { return _Value(), m_Writer.Uint64(u); }
    bool Double(double d) { return _Value(), m_Writer.Double(d); }
    bool RawNumber(const Ch* text, rapidjson::SizeType length, bool)
    {
        if (_Value() == Secret::Pin)
        {
            // The replacement goes out as a bare number, so the field keeps its JSON type.
            const auto masked = std::to_string(SupportDocumentMask::MaskedPin);
            return m_Writer.RawValue(masked.data(), masked.size(), rapidjson::kNumberType);
        }
        return m_Writer.RawValue(text, length, rapidjson::kNumberType);
    }
    bool String(const Ch* text, rapidjson::SizeType length, bool)
    {
        if (_Value() == Secret::PasswordHash)
            return m_Writer.String("", 0);
        return m_Writer.String(text, length);
    }
    bool Key(const Ch* text, rapidjson::SizeType length, bool)
    {
        m_Key = Secret::None;
        if (_Is(text, length, SupportDocumentMask::PasswordHashKey))
            m_Key = Secret::PasswordHash;
        else if (_Is(text, length, SupportDocumentMask::PinKey))
            m_Key = Secret::Pin;
        return m_Writer.Key(text, length);
    }
    bool StartObject() { return _Value(), m_Writer.StartObject(); }
    bool EndObject(rapidjson::SizeType count) { return m_Writer.EndObject(count); }
    bool StartArray() { return _Value(), m_Writer.StartArray(); }
    bool EndArray(rapidjson::SizeType count) { return m_Writer.EndArray(count); }

private:
    enum class Secret
    {
        None,
        PasswordHash,
        Pin
    };

    /** Which secret the value that starts now is; a key names only the value right after it. */
    Secret _Value()
    {
        const auto secret = m_Key;
        m_Key = Secret::None;
        return secret;
    }

    static bool _Is(const Ch* text, rapidjson::SizeType length, const char* key)
    {
        // The length test comes first, which keeps memcmp within both texts.
        return length == std::strlen(key) && std::memcmp(text, key, length) == 0;
    }

    Writer& m_Writer;
    Secret m_Key = Secret::None;
};
} // namespace

bool SupportDocumentMask::Apply(juce::MemoryBlock& json)
{
    auto size = json.getSize();
    const auto* bytes = static_cast<const char*>(json.getData());
    const bool zeroEnded = size > 0 && bytes[size - 1] == 0;
    if (zeroEnded)
        --size;

    rapidjson::StringBuffer masked;
    rapidjson::Writer<rapidjson::StringBuffer> writer(masked);
    MaskingHandler handler(writer);
    rapidjson::MemoryStream in(bytes, size);
    rapidjson::Reader reader;
    // Iterative: the depth of the text cannot exhaust the stack.
    constexpr unsigned flags =
        rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseValidateEncodingFlag;
    // Broken UTF-8, an empty block and anything but whitespace after the root value count as
    // errors too.
    if (reader.Parse<flags>(in, handler).IsError())
    {
        // The block still holds the unmasked input here, so it is emptied before the caller gets
        // it back.
        json.reset();
        return false;
    }
    json.replaceAll(masked.GetString(), masked.GetSize());
    // The one byte appended is the literal's own terminator: a 10-byte block ending in zero is
    // parsed as 9 bytes and gets its zero back.
    if (zeroEnded)
        json.append("", 1);
    return true;
}
