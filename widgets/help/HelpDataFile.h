#pragma once

#include "widgets/markup/IHTMLEditor_ResourceCache.h"
#include "widgets/look/ImageResources.h"

#include <juce_core/juce_core.h>

#include <functional>

/** The help content of the tool, read from a ".khlp" file: a zip archive with one entry holding a little-endian
    chunked blob of help items (bubble and overlay texts by help id), overlay descriptions (which help ids an
    overlay annotates) and images. The help layer owns the loaded file; HTML viewers use it as their resource
    cache for "hres://" image sources. Message thread only. */
class HelpDataFile : public IHTMLEditor_ResourceCache
{
public:
    class ItemBase : public juce::ReferenceCountedObject
    {
    public:
        ~ItemBase() override = default;

        int id = 0;
        juce::String name;
    };

    class HelpItem : public ItemBase
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<HelpItem>;

        juce::String bubbleText;
        juce::String overlayText;
    };

    class OverlayDescriptionItem : public ItemBase
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<OverlayDescriptionItem>;

        juce::Array<int> helpIds;
    };

    struct ImageResourceInfo
    {
        int id = 0;
        int kind = 0; // 0 raster image, 1 SVG document
    };

    /** A cursor over one region of the blob. Every read is positioned explicitly, so readers may share the
        stream. A read that starts at or past the region's end gives 0 (or an empty text) and leaves the cursor;
        a read the stream cannot supply marks the reader as short. */
    class BlobReader
    {
    public:
        BlobReader(juce::InputStream& stream, int kind, juce::int64 start, juce::int64 end);

        juce::int32 ReadInt();
        int ReadUInt16();
        /** A 16-bit byte count and that many ISO-8859-1 bytes, up to the first zero; empty when the bytes
            cannot all be read. */
        juce::String ReadString();
        /** Fills the block from the cursor as far as the stream goes; the number of bytes read. */
        int ReadBytes(void* destination, int count);

        juce::int64 GetPosition() const { return m_Position; }
        juce::int64 GetEnd() const { return m_End; }
        bool IsAtEnd() const { return m_Position >= m_End; }
        /** A read ran into the end of the stream. */
        bool IsShort() const { return m_Short; }

    private:
        bool _ReadRaw(void* destination, int count);

        juce::InputStream* m_Stream;
        int m_Kind;
        juce::int64 m_Start;
        juce::int64 m_End;
        juce::int64 m_Position;
        bool m_Short = false;
    };

    /** Chunk ids of the blob, and record types inside chunks. */
    enum ChunkIds
    {
        Chunk_FileInfo = 1,
        Chunk_HelpItems = 2,
        Record_HelpItem = 3,
        Chunk_OverlayDescriptions = 4,
        Record_OverlayDescription = 5,
        Chunk_Images = 6,
        Record_RasterImage = 7,
        Record_SVGImage = 8,
    };

    static constexpr juce::uint32 s_Magic = 0x4E79;

    HelpDataFile();
    ~HelpDataFile() override;

    /** Replaces the content by the file's. A file that cannot be read, or is damaged, is reported with an
        (asynchronous) alert; whatever was read before the damage stays loaded. */
    void load(const juce::File& file);

    /** "hres://" (any case) and a decimal image id: a new picture of that image; anything else: none. */
    std::unique_ptr<KDrawable> Get(const juce::String& source) override;

    /** Who reports a file that cannot be loaded; null restores the alert window. For tools and tests that
        run without a display. */
    static void SetFailureReporter(std::function<void(const juce::File&)> reporter);

    HelpItem::Ptr FindHelpItem(int helpId) const;
    OverlayDescriptionItem::Ptr FindOverlayDescription(int overlayId) const;
    const juce::File& GetSourceFile() const { return m_SourceFile; }

    const juce::ReferenceCountedArray<HelpItem>& GetHelpItems() const { return m_HelpItems; }
    const juce::ReferenceCountedArray<OverlayDescriptionItem>& GetOverlayDescriptions() const
    {
        return m_OverlayDescriptions;
    }
    ImageResources& GetImages() { return m_Images; }
    bool HasImageInfo(int imageId) const { return m_ImageInfo.contains(imageId); }
    ImageResourceInfo GetImageInfo(int imageId) const { return m_ImageInfo[imageId]; }
    const juce::String& GetHelpIdSetName() const { return m_HelpIdSetName; }
    const juce::String& GetOverlayIdSetName() const { return m_OverlayIdSetName; }

private:
    void _Clear();
    /** Reads the blob; false when it is damaged (the content read so far stays). */
    bool _ReadBlob(juce::InputStream& stream);
    bool _ReadHelpItems(juce::InputStream& stream, juce::int64 start, juce::int64 end);
    bool _ReadOverlayDescriptions(juce::InputStream& stream, juce::int64 start, juce::int64 end);
    bool _ReadImages(juce::InputStream& stream, juce::int64 start, juce::int64 end);
    void _ReportFailure();

    /** Walks the records of a record-list chunk; false when one runs past the chunk. */
    template <typename Handler>
    bool _ForEachRecord(juce::InputStream& stream, juce::int64 start, juce::int64 end, Handler&& handler);

    juce::ReferenceCountedArray<HelpItem> m_HelpItems; // ascending id order
    juce::HashMap<int, HelpItem*> m_HelpItemsById;
    juce::ReferenceCountedArray<OverlayDescriptionItem> m_OverlayDescriptions; // file order
    juce::HashMap<int, OverlayDescriptionItem*> m_OverlayDescriptionsById;
    juce::HashMap<int, ImageResourceInfo> m_ImageInfo;
    ImageResources m_Images { ImageResources::Content::Empty }; // the file's pictures only
    juce::String m_HelpIdSetName;
    juce::String m_OverlayIdSetName;
    juce::File m_SourceFile;

    JUCE_DECLARE_NON_COPYABLE(HelpDataFile)
};
