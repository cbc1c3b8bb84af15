#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <juce_core/juce_core.h>
#include <rapidjson/document.h>

/** Parses the bytes of a document file (UTF-8, with or without a byte-order mark) into json. Iterative, so
    that the depth of the input cannot exhaust the stack; text that is not UTF-8 is refused, as names made
    from it would not be valid text further on. json.HasParseError() tells whether it worked. */
void ParseDocumentText(const juce::MemoryBlock& bytes, rapidjson::Document& json);

/** As ParseDocumentText, in place: the strings of json are unescaped inside text and point into it, so none is
    copied. text[length] must be a zero byte, and text must outlive json. */
void ParseDocumentTextInPlace(char* text, size_t length, rapidjson::Document& json);

/** The memory a document reuses from one load or save to the next: the JSON values of one operation live in
    one buffer that grows to the largest operation seen (up to a bound that a save's pieces fit in), so that a
    save does not grow and return the heap for every value. A document that goes hands it to the next new document of the process, since the tool makes a
    new document for every file it opens. Nothing in it is cleared before use: every byte is written before it
    is read. One operation at a time: the caller holds GetLock() while a Pool is in use or a size is noted. */
class DocumentJSONMemory
{
public:
    using Allocator = rapidjson::MemoryPoolAllocator<>;

    DocumentJSONMemory();
    ~DocumentJSONMemory();

    /** A pool allocator over the reused buffer for one operation; it remembers how much the operation took. */
    class Pool
    {
    public:
        explicit Pool(DocumentJSONMemory& memory);
        ~Pool();

        Allocator& Get() noexcept { return *m_Allocator; }

        /** Frees every value made so far, keeping the buffer (and noting how much was used). */
        void Clear();

    private:
        DocumentJSONMemory& m_Memory;
        std::optional<Allocator> m_Allocator;
        size_t m_MostUsed = 0;

        JUCE_DECLARE_NON_COPYABLE(Pool)
    };

    const juce::CriticalSection& GetLock() const noexcept { return m_Lock; }

    /** The size of the text last loaded or saved: what the next save will likely write. */
    size_t GetTextSizeHint() const noexcept { return m_TextSizeHint; }
    void NoteTextSize(size_t size) noexcept { m_TextSizeHint = size; }

private:
    struct Buffers
    {
        std::unique_ptr<char[]> values; // not zero-filled: the pool writes before it reads
        size_t valuesSize = 0;
    };

    juce::CriticalSection m_Lock; // guards m_Buffers and m_TextSizeHint
    Buffers m_Buffers;
    size_t m_TextSizeHint = 0;

    JUCE_DECLARE_NON_COPYABLE(DocumentJSONMemory)
};
