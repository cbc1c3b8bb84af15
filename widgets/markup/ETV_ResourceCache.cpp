#include "widgets/markup/ETV_ResourceCache.h"

#include "widgets/look/SafeImageLoader.h"
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
int BigEndian16(const juce::uint8* p)
{
    return (p[0] << 8) | p[1];
}

juce::int64 BigEndian32(const juce::uint8* p)
{
    return ((juce::int64) p[0] << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

/** The pixel size a PNG or JPEG header declares; false when none can be found. Read before decoding, so that
    a small file cannot make the decoder allocate a huge image. */
bool ReadRasterSize(const juce::MemoryBlock& data, juce::int64& width, juce::int64& height)
{
    const auto* bytes = static_cast<const juce::uint8*>(data.getData());
    const size_t size = data.getSize();
    static const juce::uint8 pngSignature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };

    if (size >= 24 && memcmp(bytes, pngSignature, sizeof(pngSignature)) == 0 && memcmp(bytes + 12, "IHDR", 4) == 0)
    {
        width = BigEndian32(bytes + 16);
        height = BigEndian32(bytes + 20);
        return true;
    }

    if (size >= 4 && bytes[0] == 0xff && bytes[1] == 0xd8)
    {
        for (size_t pos = 2; pos + 4 <= size;)
        {
            if (bytes[pos] != 0xff)
                return false;

            const juce::uint8 marker = bytes[pos + 1];

            if (marker == 0xff) // fill byte
            {
                ++pos;
                continue;
            }

            const bool isFrameHeader =
                marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;

            if (isFrameHeader)
            {
                if (pos + 9 > size)
                    return false;

                height = BigEndian16(bytes + pos + 5);
                width = BigEndian16(bytes + pos + 7);
                return true;
            }

            pos += 2 + (size_t) BigEndian16(bytes + pos + 2);
        }
    }

    return false;
}

bool HasEnding(const juce::String& url, const char* ending)
{
    return url.endsWithIgnoreCase(ending);
}
} // namespace

//==============================================================================
/** Loads and decodes one item on a pool thread. A request to stop cancels a transfer in progress. */
class ETV_ResourceCache::Task : public juce::ThreadPoolJob, private juce::Thread::Listener
{
public:
    Task(ETV_ResourceCache& cache, Item& item)
        : juce::ThreadPoolJob("ETV_ResourceCache::Task"), m_Cache(cache), m_Item(item)
    {
        addListener(this);
    }

    ~Task() override { removeListener(this); }

    JobStatus runJob() override
    {
        juce::MemoryBlock data;

        if (! _Fetch(data))
            return jobHasFinished; // no stream, or told to stop: nothing to tell

        juce::Image image;

        if (HasEnding(m_Item.url, ".bmp") || HasEnding(m_Item.url, ".jpg") || HasEnding(m_Item.url, ".png"))
            image = DecodeRaster(data, m_Cache.m_Limits.maxSide);
        else if (HasEnding(m_Item.url, ".svg"))
            image = _DecodeSvg(data);

        data.reset();

        if (shouldExit())
            return jobHasFinished;

        {
            const juce::ScopedLock lock(m_Cache.m_ImageLock);
            m_Item.image = image;
        }

        m_Cache.sendChangeMessage();
        return jobHasFinished;
    }

private:
    void exitSignalSent() override
    {
        const juce::ScopedLock lock(m_StreamLock);

        if (m_pWebStream != nullptr)
            m_pWebStream->cancel();
    }

    /** Reads the whole item into data; false when there was no stream or the job must stop. Data too big for
        the cap is dropped (the load still counts as one that found a stream). */
    bool _Fetch(juce::MemoryBlock& data)
    {
        const juce::String& source = m_Item.url;
        const juce::URL url(source);

        if (url.isLocalFile() || ! source.contains("://"))
        {
            const auto file =
                url.isLocalFile() ? url.getLocalFile() : juce::File::getCurrentWorkingDirectory().getChildFile(source);
            juce::FileInputStream stream(file);

            if (! stream.openedOk() || file.isDirectory())
                return false;

            _ReadCapped(stream, data);
            return ! shouldExit();
        }

        auto web = std::make_unique<juce::WebInputStream>(url, false);
        web->withConnectionTimeout(m_Cache.m_Limits.connectionTimeoutMs).withNumRedirectsToFollow(5);

        {
            const juce::ScopedLock lock(m_StreamLock);

            if (shouldExit())
                return false;

            m_pWebStream = web.get();
        }

        const bool connected = web->connect(nullptr) && ! web->isError();

        if (connected)
            _ReadCapped(*web, data);

        {
            const juce::ScopedLock lock(m_StreamLock);
            m_pWebStream = nullptr;
        }

        return connected && ! shouldExit();
    }

    void _ReadCapped(juce::InputStream& stream, juce::MemoryBlock& data)
    {
        const auto started = juce::Time::getMillisecondCounter();
        juce::HeapBlock<char> buffer(65536);

        for (;;)
        {
            const auto elapsed = juce::Time::getMillisecondCounter() - started;

            if (shouldExit() || elapsed > (juce::uint32) m_Cache.m_Limits.transferTimeoutMs)
            {
                data.reset();
                return;
            }

            const int read = stream.read(buffer.get(), 65536);

            if (read <= 0)
                return;

            if ((juce::int64) data.getSize() + read > m_Cache.m_Limits.maxBytes)
            {
                data.reset();
                return;
            }

            data.append(buffer.get(), (size_t) read);
        }
    }

    juce::Image _DecodeSvg(const juce::MemoryBlock& data)
    {
        if (data.isEmpty())
            return {};

        auto xml = juce::XmlDocument::parse(juce::String::createStringFromData(data.getData(), (int) data.getSize()));

        if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase("svg"))
            return {};

        // A drawable is a component: it is built and painted with the message thread held. The lock gives up
        // when the job is told to stop, so a cache being destroyed never waits for it.
        const juce::MessageManagerLock messageLock(this);

        if (! messageLock.lockWasGained())
            return {};

        auto drawable = juce::Drawable::createFromSVG(*xml);

        if (drawable == nullptr)
            return {};

        const int width = drawable->getWidth();
        const int height = drawable->getHeight();

        const int maxSide = m_Cache.m_Limits.maxSide;

        if (width <= 0 || height <= 0 || width > maxSide || height > maxSide)
            return {};

        juce::Image image(juce::Image::ARGB, width, height, true);
        juce::Graphics g(image);
        drawable->draw(g, 1.0f);
        return image;
    }

    ETV_ResourceCache& m_Cache;
    Item& m_Item;
    juce::CriticalSection m_StreamLock;           ///< guards m_pWebStream against a cancel from another thread
    juce::WebInputStream* m_pWebStream = nullptr; ///< the transfer in progress, if any
};

//==============================================================================
juce::Image ETV_ResourceCache::DecodeRaster(const juce::MemoryBlock& data, int maxSide)
{
    juce::int64 width = 0, height = 0;

    if (! ReadRasterSize(data, width, height) || width <= 0 || height <= 0 || width > maxSide || height > maxSide)
        return {};

    return SafeImageLoader::LoadImage(data.getData(), data.getSize());
}

ETV_ResourceCache::ETV_ResourceCache() : ETV_ResourceCache(Limits()) {}

ETV_ResourceCache::ETV_ResourceCache(Limits limits) : m_Limits(limits) {}

ETV_ResourceCache::~ETV_ResourceCache()
{
    // The jobs write into the items: they must be gone before the items are.
    if (m_pPool != nullptr)
        m_pPool->removeAllJobs(true, 5000);
}

void ETV_ResourceCache::PreLoad(const juce::String& url)
{
    if (m_Index.contains(url))
        return;

    auto* item = m_Items.add(new Item { url, {} });
    m_Index.set(url, item);
    // A pool starts all its threads at once: most viewers show no picture, so theirs start with the first.
    if (m_pPool == nullptr)
        m_pPool = std::make_unique<juce::ThreadPool>(juce::jmax(1, juce::SystemStats::getNumCpus()));
    m_pPool->addJob(new Task(*this, *item), true);
}

bool ETV_ResourceCache::Lookup(const juce::String& url, juce::Image& image) const
{
    if (! m_Index.contains(url))
        return false;

    const juce::ScopedLock lock(m_ImageLock);
    image = m_Index[url]->image;
    return true;
}
