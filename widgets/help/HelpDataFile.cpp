/*
 * Loads a zip archive whose single entry is a little-endian blob: a 4-byte header, then chunks of
 * id, length and data. load() empties the old content and unpacks the entry, _ReadBlob walks the
 * chunks, and _ForEachRecord walks the records inside the list chunks and hands them to a handler
 * that fills the lists, id maps and image store. The Find methods and Get() then answer from
 * those. The readers share one stream but keep their own positions. A failed load is reported, yet
 * what was read before the failure stays.
 */
#include "widgets/help/HelpDataFile.h"

#include "widgets/look/SafeImageLoader.h"
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
constexpr int kBufferSize = 32768;
constexpr int kMinImageBytes = 5;
const char* const kImagePrefix = "hres://";

// A function-local static is built on first use, so a reporter can be set during static
// initialisation; it is shared by the instances.
std::function<void(const juce::File&)>& FailureReporter()
{
    static std::function<void(const juce::File&)> reporter;
    return reporter;
}
} // namespace

void HelpDataFile::SetFailureReporter(std::function<void(const juce::File&)> reporter)
{
    FailureReporter() = std::move(reporter);
}

//==============================================================================
HelpDataFile::BlobReader::BlobReader(juce::InputStream& stream, int kind, juce::int64 start, juce::int64 end)
    : m_Stream(&stream), m_Kind(kind), m_Start(start), m_End(end), m_Position(start)
{
    juce::ignoreUnused(m_Kind, m_Start);
}

// Seeks before reading because other readers move the same stream. It leaves m_Position alone: the
// callers advance it. Once set here, m_Short stays set, so a caller can read several fields and
// check once.
bool HelpDataFile::BlobReader::_ReadRaw(void* destination, int count)
{
    if (! m_Stream->setPosition(m_Position))
    {
        m_Short = true;
        return false;
    }
    const int read = m_Stream->read(destination, count);
    if (read != count)
        m_Short = true;
    return read == count;
}

juce::int32 HelpDataFile::BlobReader::ReadInt()
{
    if (IsAtEnd())
        return 0;
    juce::uint8 bytes[4] {};
    const bool complete = _ReadRaw(bytes, 4);
    // Moves on by the full field even after a short read, unlike ReadBytes, which advances by what
    // it got.
    m_Position += 4;
    return complete ? (juce::int32) juce::ByteOrder::littleEndianInt(bytes) : 0;
}

int HelpDataFile::BlobReader::ReadUInt16()
{
    if (IsAtEnd())
        return 0;
    juce::uint8 bytes[2] {};
    const bool complete = _ReadRaw(bytes, 2);
    m_Position += 2;
    return complete ? (int) juce::ByteOrder::littleEndianShort(bytes) : 0;
}

// The text is a 16-bit byte count followed by that many bytes. The whole count is consumed even if
// a zero byte ends the text early, so the next field is found: count 5 with "ab", a zero and two
// more bytes gives "ab" and moves on by 7.
juce::String HelpDataFile::BlobReader::ReadString()
{
    if (IsAtEnd())
        return {};
    const int count = ReadUInt16();
    if (count == 0)
        return {};

    juce::HeapBlock<juce::uint8> bytes((size_t) count);
    const int read = ReadBytes(bytes.get(), count);
    if (read != count)
        return {};

    // One element more than the count, zero-filled, so that the text is terminated even when it
    // uses the full count.
    juce::HeapBlock<juce::juce_wchar> text((size_t) count + 1, true);
    int length = 0;
    while (length < count && bytes[length] != 0)
    {
        text[length] = (juce::juce_wchar) bytes[length]; // ISO-8859-1 maps onto the first 256 code points
        ++length;
    }
    return juce::String(juce::CharPointer_UTF32(reinterpret_cast<juce::CharPointer_UTF32::CharType*>(text.get())));
}

int HelpDataFile::BlobReader::ReadBytes(void* destination, int count)
{
    if (count <= 0)
        return 0;
    if (! m_Stream->setPosition(m_Position))
    {
        m_Short = true;
        return 0;
    }
    // A negative result, which a stream may give for an error, counts as nothing read and must not
    // move the position back.
    const int read = juce::jmax(0, m_Stream->read(destination, count));
    if (read != count)
        m_Short = true;
    m_Position += read;
    return read;
}

//==============================================================================
HelpDataFile::HelpDataFile() = default;

HelpDataFile::~HelpDataFile() = default;

void HelpDataFile::_Clear()
{
    // The id maps go before the lists, so that no map entry is left for an item its list has
    // dropped.
    m_HelpItemsById.clear();
    m_HelpItems.clear();
    m_OverlayDescriptionsById.clear();
    m_OverlayDescriptions.clear();
    m_HelpIdSetName.clear();
    m_OverlayIdSetName.clear();
    // Change messages are delivered later from the message loop, so listeners run after the images
    // below are cleared too.
    sendChangeMessage();
    m_ImageInfo.clear();
    m_Images.Clear();
}

void HelpDataFile::load(const juce::File& file)
{
    _Clear();
    m_SourceFile = file;

    bool valid = false;
    {
        juce::ZipFile zip(new juce::FileInputSource(file));
        // A file that is missing or is no zip archive has no entries and so ends as a failure as
        // well.
        if (zip.getNumEntries() == 1)
        {
            std::unique_ptr<juce::InputStream> entry(zip.createStreamForEntry(0));
            if (entry != nullptr)
            {
                // The false leaves ownership with entry, which is declared earlier and therefore
                // outlives this stream.
                juce::BufferedInputStream stream(entry.get(), kBufferSize, false);
                valid = _ReadBlob(stream);
            }
        }
    }

    if (! valid)
        _ReportFailure();
    sendChangeMessage();
}

bool HelpDataFile::_ReadBlob(juce::InputStream& stream)
{
    const juce::int64 end = stream.getTotalLength();
    if (end <= 0)
        return false;

    BlobReader header(stream, 0, 0, end);
    const auto magic = (juce::uint32) header.ReadInt();
    // The upper half of the number, the third and fourth bytes of the blob, must match; the lower
    // half is not checked.
    if (header.IsShort() || (magic >> 16) != s_Magic)
        return false;

    bool valid = true;
    juce::int64 position = 4;
    while (position < end)
    {
        BlobReader chunk(stream, 0, position, end);
        const int id = chunk.ReadInt();
        // If the blob ends right after the id, the length stays 0 and dataStart lies 4 bytes past
        // the end, so the test below refuses the chunk.
        const int length = chunk.GetPosition() < end ? chunk.ReadInt() : 0;
        const juce::int64 dataStart = position + 8;
        // A chunk that is cut short, or whose length is negative or runs past the blob, ends the walk:
        // nothing after it can be found, and nothing is read outside the blob.
        if (chunk.IsShort() || length < 0 || dataStart + length > end)
            return false;
        const juce::int64 dataEnd = dataStart + length;

        switch (id)
        {
            case Chunk_FileInfo:
            {
                BlobReader names(stream, id, dataStart, dataEnd);
                m_HelpIdSetName = names.ReadString();
                m_OverlayIdSetName = names.ReadString();
                break;
            }
            // The read stands before "&& valid" so that a chunk after a bad one is still loaded;
            // the other way round it would be skipped.
            case Chunk_HelpItems: valid = _ReadHelpItems(stream, dataStart, dataEnd) && valid; break;
            case Chunk_OverlayDescriptions:
                valid = _ReadOverlayDescriptions(stream, dataStart, dataEnd) && valid;
                break;
            case Chunk_Images: valid = _ReadImages(stream, dataStart, dataEnd) && valid; break;
            default: valid = false; break; // an unknown chunk: reported, the walk goes on
        }
        // Taken from the announced length, not from where a reader stopped, so unread bytes are
        // skipped: a chunk at 4 with length 20 has its data at 12 and is followed by the next at
        // 32.
        position = dataEnd;
    }
    return valid;
}

// Walks a 16-bit record count and then records of type, length and data. The handler gets a reader
// that starts at the record's data; returning false ends the walk and fails the chunk, while
// returning true for a type it does not know just skips that record.
template <typename Handler>
bool HelpDataFile::_ForEachRecord(juce::InputStream& stream, juce::int64 start, juce::int64 end, Handler&& handler)
{
    BlobReader list(stream, 0, start, end);
    const int count = list.ReadUInt16();
    juce::int64 position = list.GetPosition();
    for (int i = 0; i < count; ++i)
    {
        // Records announced but not there would all read as empty records of no type: nothing to take.
        if (position >= end)
            return true;
        BlobReader header(stream, 0, position, end);
        const int type = header.ReadInt();
        const int length = header.GetPosition() < end ? header.ReadInt() : 0;
        const juce::int64 dataStart = position + 8;
        if (header.IsShort() || length < 0 || dataStart + length > end)
            return false;
        BlobReader record(stream, type, dataStart, dataStart + length);
        if (! handler(type, record))
            return false;
        position = dataStart + length;
    }
    return true;
}

bool HelpDataFile::_ReadHelpItems(juce::InputStream& stream, juce::int64 start, juce::int64 end)
{
    return _ForEachRecord(stream, start, end, [this](int type, BlobReader& record) {
        if (type != Record_HelpItem)
            return true;
        HelpItem::Ptr item = new HelpItem();
        item->id = record.ReadInt();
        item->name = record.ReadString();
        item->bubbleText = record.ReadString();
        item->overlayText = record.ReadString();

        // After every item with an equal id, so that the later one of two equal ids comes later.
        int low = 0, high = m_HelpItems.size();
        // For ids 3, 5, 5, 9 and a new 5, the search tries index 2, then 3, and inserts at 3,
        // behind both equal ids.
        while (low < high)
        {
            const int middle = (low + high) / 2;
            if (m_HelpItems.getUnchecked(middle)->id <= item->id)
                low = middle + 1;
            else
                high = middle;
        }
        m_HelpItems.insert(low, item);
        // Replaces an earlier entry, so a lookup finds the later of two equal ids although the
        // list keeps both.
        m_HelpItemsById.set(item->id, item.get());
        sendChangeMessage();
        return true;
    });
}

bool HelpDataFile::_ReadOverlayDescriptions(juce::InputStream& stream, juce::int64 start, juce::int64 end)
{
    return _ForEachRecord(stream, start, end, [this](int type, BlobReader& record) {
        if (type != Record_OverlayDescription)
            return true;
        OverlayDescriptionItem::Ptr item = new OverlayDescriptionItem();
        item->id = record.ReadInt();
        item->name = record.ReadString();
        const int count = record.ReadUInt16();
        for (int i = 0; i < count; ++i)
            item->helpIds.add(record.ReadInt());
        // Kept in file order, unlike the help items, which are sorted by id.
        m_OverlayDescriptions.add(item);
        m_OverlayDescriptionsById.set(item->id, item.get());
        sendChangeMessage();
        return true;
    });
}

bool HelpDataFile::_ReadImages(juce::InputStream& stream, juce::int64 start, juce::int64 end)
{
    return _ForEachRecord(stream, start, end, [this](int type, BlobReader& record) {
        const int imageId = record.ReadInt();
        if (m_ImageInfo.contains(imageId))
            return true; // the first record of an id wins

        if (type == Record_RasterImage)
        {
            const int byteCount = record.ReadInt();
            // A count beyond the record is refused rather than allocated and read past the record.
            if (byteCount < 0 || byteCount > record.GetEnd() - record.GetPosition())
                return false;
            juce::Image image;
            if (byteCount > 0)
            {
                juce::MemoryBlock bytes((size_t) byteCount, true);
                record.ReadBytes(bytes.getData(), byteCount);
                if (byteCount >= kMinImageBytes)
                    image = SafeImageLoader::LoadImage(bytes.getData(), bytes.getSize());
            }
            // An empty, tiny or undecodable picture is stored as a null image, and its id still
            // counts as taken, so a later record cannot fill it.
            m_Images.SetPng(imageId, image);
            m_ImageInfo.set(imageId, { imageId, 0 });
        }
        else if (type == Record_SVGImage)
        {
            m_Images.m_SVGCache.SetSVGDoc(imageId, record.ReadString());
            m_ImageInfo.set(imageId, { imageId, 1 });
        }
        return true;
    });
}

// A reporter that has been set replaces the message box. The box is shown asynchronously, so
// load() does not wait for the user.
void HelpDataFile::_ReportFailure()
{
    if (FailureReporter())
    {
        FailureReporter()(m_SourceFile);
        return;
    }
    juce::AlertWindow::showAsync(
        juce::MessageBoxOptions()
            .withIconType(juce::MessageBoxIconType::WarningIcon)
            .withTitle(juce::translate("Error"))
            .withMessage(juce::translate("Failed to load the file ") + m_SourceFile.getFullPathName())
            .withButton(juce::translate("OK")),
        nullptr);
}

std::unique_ptr<KDrawable> HelpDataFile::Get(const juce::String& source)
{
    if (! source.substring(0, 7).equalsIgnoreCase(kImagePrefix))
        return nullptr;
    const int imageId = source.substring(7).getIntValue();
    if (imageId <= 0)
        return nullptr;
    return m_Images.GetDrawable(imageId);
}

HelpDataFile::HelpItem::Ptr HelpDataFile::FindHelpItem(int helpId) const
{
    // An id that is not in the map gives a null pointer, which the caller must check for.
    return m_HelpItemsById[helpId];
}

HelpDataFile::OverlayDescriptionItem::Ptr HelpDataFile::FindOverlayDescription(int overlayId) const
{
    return m_OverlayDescriptionsById[overlayId];
}
