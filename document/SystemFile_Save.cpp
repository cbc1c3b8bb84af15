// Saving the document as compact JSON, with a backup of the previous file, and the read-only factory default.
#include "document/SystemFile.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/internal/dtoa.h>
#include <rapidjson/internal/itoa.h>

#include "document/MainMenuMessage_SaveFileAsDialog.h"
#include "document/SystemFileJSON.h"
#include "document/SystemFileLibrary.h"
#include "foundation/KFileNames.h"
#include "foundation/KFileRead.h"
#include "foundation/KFileWrite.h"
#include "foundation/KJSONUtils.h"
#include "foundation/TarvikSettings.h"
#include "foundation/MessageQueue.h"
#include "foundation/WorkingModeMonitor.h"
#include "foundation/QuestionAsker.h"

namespace
{
/** The text of a save, written straight into the memory block the caller gets (its old content is overwritten,
    never read), without a second buffer and a copy. */
class BlockOutput
{
public:
    BlockOutput(juce::MemoryBlock& block, size_t expectedSize) : m_Block(block) { _Grow(expectedSize); }

    void Put(char c)
    {
        if (m_Size == m_Capacity)
            _Grow(1);
        m_Data[m_Size++] = c;
    }

    void Write(const char* text, size_t length)
    {
        std::memcpy(Reserve(length), text, length);
        m_Size += length;
    }

    /** Room for at least count more characters: where they go. Commit tells where they end. */
    char* Reserve(size_t count)
    {
        if (m_Capacity - m_Size < count)
            _Grow(count);
        return m_Data + m_Size;
    }

    void Commit(const char* end) noexcept { m_Size = (size_t) (end - m_Data); }

    size_t GetSize() const noexcept { return m_Size; }

private:
    void _Grow(size_t count)
    {
        m_Capacity = std::max(m_Size + count, m_Capacity + m_Capacity / 2 + 4096);
        m_Block.setSize(m_Capacity, false);
        m_Data = static_cast<char*>(m_Block.getData());
    }

    juce::MemoryBlock& m_Block;
    char* m_Data = nullptr;
    size_t m_Size = 0;
    size_t m_Capacity = 0;
};

/** The escape of each byte in a string, as RapidJSON's writer has it: 0 for none, 'u' for "\u00XX". */
constexpr char EscapeOf(unsigned char c)
{
    switch (c)
    {
        case '\b': return 'b';
        case '\t': return 't';
        case '\n': return 'n';
        case '\f': return 'f';
        case '\r': return 'r';
        case '"': return '"';
        case '\\': return '\\';
        default: return c < 0x20 ? 'u' : 0;
    }
}

struct EscapeTable
{
    char escapes[256] {};

    constexpr EscapeTable()
    {
        for (int c = 0; c < 256; ++c)
            escapes[c] = EscapeOf((unsigned char) c);
    }
};

constexpr EscapeTable escapeTable;

/** The key of every tag as the writer puts it before a value: the quoted short form and the colon. The last
    is the key of a tag past the table. A key is copied as a whole block of fixed size, which the compiler does
    in a few moves instead of a call: the writer puts one before every value. */
struct KeyTexts
{
    struct Key
    {
        char bytes[32] {};
        size_t length = 0; // the text's, at most the block's
    };

    Key keys[DMT_End + 1];

    KeyTexts();
};

/**
    Writes the values the model hands over as compact JSON, byte for byte as RapidJSON's writer with its
    default flags does (the same separators, escapes and number texts), without its per-character stream calls:
    a save writes hundreds of thousands of short keys and values. The model writes most of them straight
    through DM_Writer, without building values first.
*/
class DocumentWriter : public DM_Writer
{
public:
    using Ch = char;

    explicit DocumentWriter(BlockOutput& out) : m_Out(out) { m_Levels.reserve(16); }

    //==============================================================================
    void put(DM_Tag tag, bool value) override
    {
        _Key(tag);
        if (value)
            m_Out.Write("true", 4);
        else
            m_Out.Write("false", 5);
    }

    void put(DM_Tag tag, int32_t value) override
    {
        _Key(tag);
        char text[11];
        m_Out.Write(text, (size_t) (rapidjson::internal::i32toa(value, text) - text));
    }

    void put(DM_Tag tag, uint32_t value) override
    {
        _Key(tag);
        char text[10];
        m_Out.Write(text, (size_t) (rapidjson::internal::u32toa(value, text) - text));
    }

    void put(DM_Tag tag, const char* text) override { putConstant(tag, text); }

    void put(DM_Tag tag, const std::string& text) override
    {
        _Key(tag);
        _WriteString(text.data(), (rapidjson::SizeType) text.size());
    }

    void put(DM_Tag tag, const KIP& address) override
    {
        _Key(tag);
        char text[15];
        _WriteString(text, (rapidjson::SizeType) KJSONUtils::JSONUtils::addressText(address, text));
    }

    void put(DM_Tag tag, const std::vector<std::string>& texts) override
    {
        _Key(tag);
        m_Out.Put('[');
        for (size_t i = 0; i < texts.size(); ++i)
        {
            if (i > 0)
                m_Out.Put(',');
            _WriteString(texts[i].data(), (rapidjson::SizeType) texts[i].size());
        }
        m_Out.Put(']');
    }

    void putConstant(DM_Tag tag, const char* text) override
    {
        _Key(tag);
        if (text == nullptr)
            text = "";
        _WriteString(text, (rapidjson::SizeType) std::strlen(text));
    }

    void beginObject(DM_Tag tag) override
    {
        _Key(tag);
        _Open(false, '{');
    }

    void beginArray(DM_Tag tag) override
    {
        _Key(tag);
        _Open(true, '[');
    }

    void beginElement() override { _Start(false, '{'); }

    void end() override { _End(m_Levels.back().inArray ? ']' : '}'); }

    //==============================================================================

    bool Null()
    {
        _Prefix();
        m_Out.Write("null", 4);
        return true;
    }

    bool Bool(bool b)
    {
        _Prefix();
        if (b)
            m_Out.Write("true", 4);
        else
            m_Out.Write("false", 5);
        return true;
    }

    bool Int(int i)
    {
        char text[11];
        return _Number(text, rapidjson::internal::i32toa(i, text));
    }

    bool Uint(unsigned u)
    {
        char text[10];
        return _Number(text, rapidjson::internal::u32toa(u, text));
    }

    bool Int64(int64_t i)
    {
        char text[21];
        return _Number(text, rapidjson::internal::i64toa(i, text));
    }

    bool Uint64(uint64_t u)
    {
        char text[20];
        return _Number(text, rapidjson::internal::u64toa(u, text));
    }

    bool Double(double d)
    {
        _Prefix();
        // As RapidJSON's writer: no text for NaN and infinity, which JSON cannot hold.
        if (rapidjson::internal::Double(d).IsNanOrInf())
            return false;
        char text[25];
        m_Out.Write(text, (size_t) (rapidjson::internal::dtoa(d, text) - text));
        return true;
    }

    /** As RapidJSON's writer: a raw number goes out as a string. */
    bool RawNumber(const Ch* text, rapidjson::SizeType length, bool) { return String(text, length); }

    bool String(const Ch* text, rapidjson::SizeType length, bool = false)
    {
        _Prefix();
        _WriteString(text, length);
        return true;
    }

    bool Key(const Ch* text, rapidjson::SizeType length, bool = false) { return String(text, length); }
    bool Key(const Ch* text) { return String(text, (rapidjson::SizeType) std::strlen(text)); }

    /** A whole value, as RapidJSON's Accept hands it to a writer but without its calls per value: inside the
        value the separators follow from where each piece is. */
    bool Value(const DM_H::Value& value)
    {
        _Prefix();
        return _WriteValue(value);
    }

    bool StartObject() { return _Start(false, '{'); }
    bool EndObject(rapidjson::SizeType = 0) { return _End('}'); }
    bool StartArray() { return _Start(true, '['); }
    bool EndArray(rapidjson::SizeType = 0) { return _End(']'); }

private:
    struct Level
    {
        size_t valueCount; // keys and values of an object, elements of an array
        bool inArray;
    };

    /** The separator before a value: ',' between elements and members, ':' between a key and its value. */
    void _Prefix()
    {
        if (m_Levels.empty())
            return;
        auto& level = m_Levels.back();
        if (level.valueCount > 0)
            m_Out.Put(level.inArray || level.valueCount % 2 == 0 ? ',' : ':');
        ++level.valueCount;
    }

    bool _Number(const char* text, const char* end)
    {
        _Prefix();
        m_Out.Write(text, (size_t) (end - text));
        return true;
    }

    bool _Start(bool inArray, char bracket)
    {
        _Prefix();
        _Open(inArray, bracket);
        return true;
    }

    void _Open(bool inArray, char bracket)
    {
        m_Levels.push_back({ 0, inArray });
        m_Out.Put(bracket);
    }

    /** The separator before a member, its key and the colon: what the member's value follows. */
    void _Key(DM_Tag tag)
    {
        static const KeyTexts texts;
        const auto& key = texts.keys[tag < DMT_End ? tag : DMT_End];
        auto& level = m_Levels.back();
        char* out = m_Out.Reserve(1 + sizeof(key.bytes));
        if (level.valueCount > 0)
            *out++ = ',';
        level.valueCount += 2;
        std::memcpy(out, key.bytes, sizeof(key.bytes));
        m_Out.Commit(out + key.length);
    }

    bool _End(char bracket)
    {
        m_Levels.pop_back();
        m_Out.Put(bracket);
        return true;
    }

    bool _WriteValue(const DM_H::Value& value)
    {
        switch (value.GetType())
        {
            case rapidjson::kNullType: m_Out.Write("null", 4); return true;
            case rapidjson::kFalseType: m_Out.Write("false", 5); return true;
            case rapidjson::kTrueType: m_Out.Write("true", 4); return true;
            case rapidjson::kStringType: _WriteString(value.GetString(), value.GetStringLength()); return true;
            case rapidjson::kObjectType:
            {
                m_Out.Put('{');
                bool first = true;
                for (const auto& member : value.GetObject())
                {
                    if (! first)
                        m_Out.Put(',');
                    first = false;
                    _WriteString(member.name.GetString(), member.name.GetStringLength());
                    m_Out.Put(':');
                    if (! _WriteValue(member.value))
                        return false;
                }
                m_Out.Put('}');
                return true;
            }
            case rapidjson::kArrayType:
            {
                m_Out.Put('[');
                bool first = true;
                for (const auto& element : value.GetArray())
                {
                    if (! first)
                        m_Out.Put(',');
                    first = false;
                    if (! _WriteValue(element))
                        return false;
                }
                m_Out.Put(']');
                return true;
            }
            case rapidjson::kNumberType: break;
        }
        // The order in which Accept tells the kinds of number apart.
        char text[25];
        if (value.IsDouble())
        {
            if (rapidjson::internal::Double(value.GetDouble()).IsNanOrInf())
                return false;
            m_Out.Write(text, (size_t) (rapidjson::internal::dtoa(value.GetDouble(), text) - text));
        }
        else if (value.IsInt())
            m_Out.Write(text, (size_t) (rapidjson::internal::i32toa(value.GetInt(), text) - text));
        else if (value.IsUint())
            m_Out.Write(text, (size_t) (rapidjson::internal::u32toa(value.GetUint(), text) - text));
        else if (value.IsInt64())
            m_Out.Write(text, (size_t) (rapidjson::internal::i64toa(value.GetInt64(), text) - text));
        else
            m_Out.Write(text, (size_t) (rapidjson::internal::u64toa(value.GetUint64(), text) - text));
        return true;
    }

    void _WriteString(const Ch* text, rapidjson::SizeType length)
    {
        static constexpr char hexDigits[] = "0123456789ABCDEF";
        // The longest a character becomes is "\u00XX".
        char* out = m_Out.Reserve(2 + (size_t) length * 6);
        *out++ = '"';
        for (rapidjson::SizeType i = 0; i < length; ++i)
        {
            const auto c = (unsigned char) text[i];
            const char escape = escapeTable.escapes[c];
            if (escape == 0)
            {
                *out++ = (char) c;
                continue;
            }
            *out++ = '\\';
            *out++ = escape;
            if (escape == 'u')
            {
                *out++ = '0';
                *out++ = '0';
                *out++ = hexDigits[c >> 4];
                *out++ = hexDigits[c & 0xF];
            }
        }
        *out++ = '"';
        m_Out.Commit(out);
    }

    BlockOutput& m_Out;
    std::vector<Level> m_Levels;
};

KeyTexts::KeyTexts()
{
    // Written by the writer itself, so that a key's bytes are what its string writing makes of them.
    juce::MemoryBlock block;
    for (size_t tag = 0; tag <= DMT_End; ++tag)
    {
        BlockOutput out(block, 64);
        DocumentWriter writer(out);
        const char* text = DM_H::key((DM_Tag) tag);
        writer.String(text, (rapidjson::SizeType) std::strlen(text));
        out.Put(':');
        // Every short form is a few letters: far within the block.
        auto& key = keys[tag];
        key.length = std::min(out.GetSize(), sizeof(key.bytes));
        std::memcpy(key.bytes, block.getData(), key.length);
    }
}

/** Writes each piece of the document as the model hands it over, then frees it: the text is the same as the
    whole tree's, without the tree. */
class StreamToWriter : public DM_Stream
{
public:
    StreamToWriter(DocumentWriter& writer, DocumentJSONMemory::Pool& pool) : m_Writer(writer), m_Pool(pool) {}

    DM_Writer& writer() override { return m_Writer; }

    DM_H::Allocator& allocator() override { return m_Pool.Get(); }

    void writeMembers(DM_H::Value& object) override
    {
        for (const auto& member : object.GetObject())
        {
            m_Writer.Key(member.name.GetString(), member.name.GetStringLength());
            m_Writer.Value(member.value);
        }
        m_Pool.Clear();
    }

    void writeElement(DM_H::Value& element) override
    {
        m_Writer.Value(element);
        m_Pool.Clear();
    }

private:
    DocumentWriter& m_Writer;
    DocumentJSONMemory::Pool& m_Pool;
};

/** About what the values of one piece of a save take: a role with its keys. */
constexpr size_t savePieceSize = 8 * 1024;

/** A hidden temporary file beside the target holding the bytes, or none when they could not all be written. */
std::unique_ptr<juce::TemporaryFile> WriteBeside(const juce::File& target, const void* data, size_t size,
                                                 juce::String& reason)
{
    auto temporary = std::make_unique<juce::TemporaryFile>(target, juce::TemporaryFile::useHiddenFile);
    bool written = false;
    {
        CheckedFileWriter writer(temporary->getFile());
        written = writer.Write(data, size) && writer.Finish();
        if (! written)
            reason = writer.GetReason();
    }
    if (! written)
    {
        temporary->deleteTemporaryFile();
        return nullptr;
    }
    return temporary;
}

/** A hidden temporary file beside the target holding a copy of the source, or none when the copy is not
    complete. */
std::unique_ptr<juce::TemporaryFile> CopyBeside(const juce::File& target, const juce::File& source,
                                                juce::String& reason)
{
    auto temporary = std::make_unique<juce::TemporaryFile>(target, juce::TemporaryFile::useHiddenFile);
    bool copied = false;
    {
        juce::FileInputStream in(source);
        CheckedFileWriter writer(temporary->getFile());
        const auto size = in.openedOk() ? in.getTotalLength() : -1;
        copied = size >= 0;
        juce::HeapBlock<char> buffer(CheckedFileWriter::ChunkSize);
        for (juce::int64 done = 0; copied && done < size;)
        {
            const auto wanted = (int) juce::jmin((juce::int64) CheckedFileWriter::ChunkSize, size - done);
            const auto read = in.read(buffer.get(), wanted);
            copied = read == wanted && writer.Write(buffer.get(), (size_t) read);
            done += read;
        }
        copied = copied && writer.Finish();
        if (! copied)
            reason = in.openedOk() ? writer.GetReason() : in.getStatus().getErrorMessage();
    }
    if (! copied)
    {
        temporary->deleteTemporaryFile();
        return nullptr;
    }
    return temporary;
}

/** Moves the temporary file over its target in one rename; the target is never removed before. */
bool MoveOverTarget(juce::TemporaryFile& temporary, juce::String& reason)
{
    std::error_code error;
    std::filesystem::rename(std::filesystem::u8path(temporary.getFile().getFullPathName().toStdString()),
                            std::filesystem::u8path(temporary.getTargetFile().getFullPathName().toStdString()), error);
    if (error)
    {
        reason = juce::String(error.message());
        temporary.deleteTemporaryFile();
        return false;
    }
    return true;
}

/** The system name that a document file holds ("cfgName" in any of its key forms), or none when the file
    cannot be read as a document. */
std::optional<juce::String> ReadStoredSystemName(const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (KFileRead::ReadBytes(file, SystemFile::maxDocumentFileSize, bytes) != KFileRead::Result::Read)
        return std::nullopt;

    rapidjson::Document json;
    ParseDocumentText(bytes, json);
    std::string name;
    if (json.HasParseError() || ! json.IsObject() || ! DM_H::__jget(json, DMT_cfgName, name))
        return std::nullopt;
    return juce::String::fromUTF8(name.data(), (int) name.size());
}

/** True when the library file holds the document of a system other than the named one: a file that carries
    another name than the system's (made from it by replacing characters, or numbered) unless it holds this
    system, and a file of the system's very name that holds the system whose library file it is. */
bool IsHeldByAnotherSystem(const juce::File& file, const juce::String& systemName)
{
    if (! file.exists())
        return false;
    // A folder, pipe or device under the name is nobody's document, and is never opened nor replaced.
    if (! SystemFileLibrary::IsRegularFile(file))
        return true;

    const auto stored = ReadStoredSystemName(file);
    if (stored.has_value() && stored->equalsIgnoreCase(systemName))
        return false;

    const auto stem = file.getFileNameWithoutExtension();
    if (! stem.equalsIgnoreCase(systemName))
        return true;
    return stored.has_value() && SystemFile::GetLibraryFileNameForSystemName(*stored).equalsIgnoreCase(stem);
}

bool IsReservedDeviceName(const juce::String& name)
{
    // Names that some systems give to devices, with or without an extension.
    const auto stem = name.upToFirstOccurrenceOf(".", false, false).trimEnd().toUpperCase();
    static const char* const reserved[] = { "CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$" };
    for (auto* word : reserved)
        if (stem == word)
            return true;
    if (stem.length() == 4 && (stem.startsWith("COM") || stem.startsWith("LPT")) && stem[3] >= '0' && stem[3] <= '9')
        return true;
    return false;
}
} // namespace

//==============================================================================
bool SystemFile::IsFactoryDefault() const
{
    return m_SystemName.equalsIgnoreCase(factoryDefaultName);
}

bool SystemFile::InitiateSaveAsIfThisIsFactoryDefault()
{
    if (m_Decoding || ! IsFactoryDefault())
        return false;

    QuestionAsker::Message(QuestionAsker::IconInformation,
                           juce::translate("Factory Default Configuration is read only"),
                           juce::translate("You have to rename the configuration in order to save it."));
    MessageQueue::QueueMessage(new MainMenuMessage_SaveFileAsDialog());
    return true;
}

juce::String SystemFile::GetFileNameProblem(const juce::String& systemName)
{
    if (systemName.isEmpty())
        return juce::translate("A file name cannot be empty.");
    for (auto p = systemName.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p < 32 || *p == 127 || juce::String("/\\:*?\"<>|").containsChar(*p))
            return juce::translate("A file name cannot contain any of these characters: / \\ : * ? \" < > |");
    // "~" would be read as a home folder, a leading dot hides the file or names a folder.
    if (systemName.startsWithChar('~') || systemName.startsWithChar('.'))
        return juce::translate("A file name cannot begin with \"~\" or \".\".");
    // Some file systems drop them, which would merge two names.
    if (systemName.endsWithChar('.') || systemName.endsWithChar(' '))
        return juce::translate("A file name cannot end with a dot or a blank.");
    if (IsReservedDeviceName(systemName))
        return juce::translate("\"%name%\" is reserved for devices and cannot be a file name.")
            .replace("%name%", systemName);
    if ((int) systemName.getNumBytesAsUTF8() > maxFileNameBytes)
        return juce::translate("The name is too long for a file name (at most %n% characters).")
            .replace("%n%", juce::String(maxFileNameBytes));
    // The last word is the shared rule of what names a file of a folder.
    if (! KFileNames::IsPlainChildName(systemName + ".rlns")
        || SystemFileLibrary::IsTemporaryFileName(systemName + ".rlns"))
        return juce::translate("This name cannot be a file name.");
    return {};
}

juce::String SystemFile::GetLibraryFileNameForSystemName(const juce::String& systemName)
{
    if (GetFileNameProblem(systemName).isEmpty())
        return systemName;
    return KFileNames::MakeLegal(systemName, maxFileNameBytes);
}

//==============================================================================
void SystemFile::SaveToJSONString(juce::MemoryBlock& block, bool force)
{
    // The document's JSON memory first, then the models' lock, as a load takes them.
    const juce::ScopedLock memoryLock(m_JSONMemory->GetLock());
    const juce::ScopedLock sl(_GetNativeModelLock());
    BuildNativeDataModel(force);

    // Room for about the text the document last loaded or saved, so the block seldom grows on the way.
    const auto hint = m_JSONMemory->GetTextSizeHint();
    BlockOutput text(block, hint + hint / 16 + 4096);
    {
        DocumentJSONMemory::Pool pool(*m_JSONMemory, DocumentJSONMemory::Use::Save, savePieceSize);
        DocumentWriter writer(text);
        StreamToWriter stream(writer, pool);
        writer.StartObject();
        m_NativeModel.writeTo(stream);
        writer.EndObject();
    }

    // The text and one zero byte.
    const auto length = text.GetSize();
    m_JSONMemory->NoteTextSize(length);
    block.setSize(length + 1, false);
    static_cast<char*>(block.getData())[length] = 0;
}

bool SystemFile::SaveToJSONFile(const juce::File& file, bool force)
{
    return _WriteDocumentFile(file, force, false, true);
}

juce::File SystemFile::GetLibraryFileForSave() const
{
    const auto library = TarvikSettings::GetLibraryFolder();
    if (library == juce::File())
        return {};
    const auto base = GetLibraryFileNameForSystemName(m_SystemName);

    // A system keeps the file it lives in: the one it was opened from or saved to when that is its library
    // file (its name, in any letter case, or the file name made of it), else a file of its very name.
    const juce::File own[] = {
        m_CurrentFile.getParentDirectory() == library
                && (m_CurrentFile.getFileNameWithoutExtension().equalsIgnoreCase(m_SystemName)
                    || m_CurrentFile.getFileNameWithoutExtension() == base)
                && m_CurrentFile.getFileExtension() == ".rlns"
            ? m_CurrentFile
            : juce::File(),
        KFileNames::ChildOf(library, m_SystemName + ".rlns"),
    };
    for (const auto& file : own)
        if (file != juce::File() && file.existsAsFile() && ! IsHeldByAnotherSystem(file, m_SystemName))
            return file;

    // A file that another system's document holds is never written over: this system's file then gets a
    // number, as the name of a new system does.
    auto file = KFileNames::ChildOf(library, base + ".rlns");
    for (int n = 1; file != juce::File() && IsHeldByAnotherSystem(file, m_SystemName); ++n)
        file = KFileNames::ChildOf(library, base + " (" + juce::String(n) + ").rlns");
    return file;
}

void SystemFile::_SetSaveFailure(const juce::File& file, const juce::String& what, const juce::String& cause)
{
    m_LastSaveFailure = { file, what, cause };
    m_LastSaveError = what + (file != juce::File() ? " (" + file.getFullPathName() + ")" : juce::String())
                      + (cause.isNotEmpty() ? ": " + cause : juce::String());
}

juce::String SystemFile::GetLastSaveFailureText() const
{
    const auto& failure = m_LastSaveFailure;
    if (failure.what.isEmpty())
        return {};
    juce::String text;
    if (failure.file != juce::File())
        text << QuestionAsker::AsWritten(failure.file.getFullPathName()) << "\n";
    text << failure.what;
    if (failure.cause.isNotEmpty())
        text << " (" << failure.cause << ")";
    return text;
}

bool SystemFile::SaveToJSONFileIfNeeded(bool force)
{
    m_LastSaveError.clear();
    m_LastSaveFailure = {};
    const auto library = TarvikSettings::GetLibraryFolder();
    if (library == juce::File())
    {
        _SetSaveFailure({}, juce::translate("No library folder is set."), {});
        return false;
    }

    const auto file = GetLibraryFileForSave();
    if (file == juce::File())
    {
        _SetSaveFailure(library, juce::translate("The library folder cannot hold a file of this name."), {});
        return false;
    }
    m_CurrentFile = file;
    if (const auto created = library.createDirectory(); created.failed())
    {
        _SetSaveFailure(library, juce::translate("The library folder cannot be written to."),
                        created.getErrorMessage());
        return false;
    }

    if (! force && ! m_Modified && ! m_NetworkSettingsModified && file.existsAsFile())
        return true;

    // The file name comes from the system name (made safe): it does not rename the system.
    return _WriteDocumentFile(file, false, true, false);
}

bool SystemFile::_WriteDocumentFile(juce::File file, bool force, bool keepBackup, bool takeNameFromFile)
{
    // The file is taken by value: the build below may clear the current file, which the caller may have passed.
    // A save-as names the system after its file only once the file is written: the build writes the new name
    // into the file, and a failed or refused save gives the old name and file back.
    const auto previousName = m_SystemName;
    const auto previousFile = m_CurrentFile;
    const auto name = file.getFileNameWithoutExtension();
    if (takeNameFromFile && ! name.equalsIgnoreCase(m_SystemName))
        m_SystemName = name;
    const auto failed = [&] {
        if (takeNameFromFile)
        {
            m_SystemName = previousName;
            m_CurrentFile = previousFile;
        }
        return false;
    };

    m_LastSaveError.clear();
    m_LastSaveFailure = {};
    // The user has been told already about the factory default: no reason to repeat.
    if (_GetWorkingMode() != WM_AppCoding && InitiateSaveAsIfThisIsFactoryDefault())
        return failed();
    const auto cannotWrite = juce::translate("The file could not be written.");

    juce::MemoryBlock block;
    SaveToJSONString(block, force);
    const auto length = block.getSize() > 0 ? block.getSize() - 1 : 0;

    m_CurrentFile = file;

    const auto folder = file.getParentDirectory();
    if (folder == TarvikSettings::GetLibraryFolder())
        SystemFileLibrary::RemoveLeftoverTemporaryFiles(folder);

    // Never a moment without a complete file: the new content goes to a temporary file beside the target,
    // a complete copy of the previous content replaces the backup, then the temporary file replaces the
    // target, each in one rename. Whatever fails leaves the target and the previous backup as they were.
    juce::String reason;
    auto temporary = WriteBeside(file, block.getData(), length, reason);
    if (temporary == nullptr)
    {
        _SetSaveFailure(file, cannotWrite, reason);
        return failed();
    }

    if (keepBackup && SystemFileLibrary::IsRegularFile(file))
    {
        const auto backupFile = file.withFileExtension(".bak");
        auto backup = CopyBeside(backupFile, file, reason);
        if (backup == nullptr || ! MoveOverTarget(*backup, reason))
        {
            temporary->deleteTemporaryFile();
            _SetSaveFailure(backupFile, juce::translate("The backup of the file could not be written."), reason);
            return failed();
        }
    }

    if (! MoveOverTarget(*temporary, reason))
    {
        _SetSaveFailure(file, cannotWrite, reason);
        return failed();
    }

    ClearModifiedFlag();
    TarvikSettings::SetLastFile(m_CurrentFile.getFullPathName());
    return true;
}
