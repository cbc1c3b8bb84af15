#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <juce_core/juce_core.h>
#include <rapidjson/document.h>

/** Parses the bytes of a document file (UTF-8, with or without a byte-order mark) into json: quickly when it
    can (see ParseDocumentTextQuickly), else iteratively, so that the depth of the input cannot exhaust the
    stack. Text that is not UTF-8 is refused, as names made from it would not be valid text further on.
    json.HasParseError() tells whether it worked, and why not. */
void ParseDocumentText(const juce::MemoryBlock& bytes, rapidjson::Document& json);

/** As ParseDocumentText, in place: the strings of json are unescaped inside text and point into it, so none is
    copied. text[length] must be a zero byte, and text must outlive json. */
void ParseDocumentTextInPlace(char* text, size_t length, rapidjson::Document& json);

/** The quick way of ParseDocumentText, for text that is UTF-8 throughout and nested only a few levels deep, as
    every document that the tool writes is: one look over the bytes settles the first, then the recursive parser
    reads them without checking each string again, and stops at a depth far within the stack. False when the
    text is not such text or does not parse; json then holds nothing, and only the careful parse tells why. */
bool ParseDocumentTextQuickly(const juce::MemoryBlock& bytes, rapidjson::Document& json);

/** The memory a document reuses from one load or save to the next: the JSON values of one operation start in
    one buffer, which grows to what the document's previous operation of the same kind took (a load's whole
    tree, a save's largest piece, up to a bound), so that a document loaded or saved again does not take and
    return the heap for every value. An operation that outgrows the buffer takes heap pieces, which go back when
    it ends: a document loaded once, as the tool's file lists load them, never holds a buffer its size. A
    document that goes hands the buffer to the next new document of the process, since the tool makes a new
    document for every file it opens. Nothing in it is cleared before use: every byte is written before it is
    read. One operation at a time: the caller holds GetLock() while a Pool is in use or a size is noted. */
class DocumentJSONMemory
{
public:
    using Allocator = rapidjson::MemoryPoolAllocator<>;

    DocumentJSONMemory();
    ~DocumentJSONMemory();

    enum class Use
    {
        Load, // one tree of the whole text
        Save  // piece after piece, cleared in between
    };

    /** A pool allocator over the reused buffer for one operation; it remembers how much the operation took. */
    class Pool
    {
    public:
        /** Beyond the buffer, the pool takes heap pieces of about pieceSize (within bounds): a small document
            then takes little more than it uses, a large one few pieces. */
        Pool(DocumentJSONMemory& memory, Use use, size_t pieceSize);
        ~Pool();

        Allocator& Get() noexcept { return *m_Allocator; }

        /** Frees every value made so far, keeping the buffer; the most held between two clears is what counts
            as the operation's size. */
        void Clear();

    private:
        DocumentJSONMemory& m_Memory;
        const Use m_Use;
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

    juce::CriticalSection m_Lock; // guards m_Buffers, m_Took and m_TextSizeHint
    Buffers m_Buffers;
    size_t m_Took[2] = {}; // what this document's last load and last save took, by Use
    size_t m_TextSizeHint = 0;

    JUCE_DECLARE_NON_COPYABLE(DocumentJSONMemory)
};
