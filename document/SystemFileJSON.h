#pragma once

#include <optional>
#include <vector>

#include <juce_core/juce_core.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>

/** Parses the bytes of a document file (UTF-8, with or without a byte-order mark) into json. Iterative, so
    that the depth of the input cannot exhaust the stack; text that is not UTF-8 is refused, as names made
    from it would not be valid text further on. json.HasParseError() tells whether it worked. */
void ParseDocumentText(const juce::MemoryBlock& bytes, rapidjson::Document& json);

/** The memory a document reuses from one load or save to the next: the JSON values of one operation live in
    one buffer that grows to the largest operation seen, and the written text in one string buffer, so that a
    save does not grow and return the heap for every value. One operation at a time: the caller holds
    GetLock() while a Pool or the text buffer is in use. */
class DocumentJSONMemory
{
public:
    using Allocator = rapidjson::MemoryPoolAllocator<>;

    /** A pool allocator over the reused buffer for one operation; it remembers how much the operation took. */
    class Pool
    {
    public:
        explicit Pool(DocumentJSONMemory& memory);
        ~Pool();

        Allocator& Get() noexcept { return *m_Allocator; }

    private:
        DocumentJSONMemory& m_Memory;
        std::optional<Allocator> m_Allocator;

        JUCE_DECLARE_NON_COPYABLE(Pool)
    };

    const juce::CriticalSection& GetLock() const noexcept { return m_Lock; }

    /** The text buffer, emptied, its capacity kept. */
    rapidjson::StringBuffer& GetEmptyText();

private:
    juce::CriticalSection m_Lock; // guards m_Buffer and m_Text
    std::vector<char> m_Buffer;
    rapidjson::StringBuffer m_Text;
};
