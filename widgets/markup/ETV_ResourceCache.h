#pragma once

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <memory>

/**
    The images that the IMG tags of note markup name (local files or URLs), loaded on a thread pool and kept by
    their "SRC" text for the life of the cache. A change message follows every load that found data. Lookups
    and PreLoad run on the message thread; the jobs publish their decoded image under the cache's lock.
    Loading is bounded: remote reads time out and every image is limited in bytes and in pixels.
*/
class ETV_ResourceCache : public juce::ChangeBroadcaster
{
public:
    /** How far one load may go. */
    struct Limits
    {
        int connectionTimeoutMs = 10000; ///< connection, and the longest stall of a transfer
        int transferTimeoutMs = 30000;   ///< the longest a whole transfer may take
        juce::int64 maxBytes = 16 << 20; ///< bigger data is not read to the end and gives no image
        int maxSide = 8192;              ///< images wider or taller are not decoded
    };

    ETV_ResourceCache();
    explicit ETV_ResourceCache(Limits limits);
    ~ETV_ResourceCache() override;

    /** Starts loading the url unless it is known already (loaded, loading, or failed: never retried). */
    void PreLoad(const juce::String& url);

    /** False when the url is unknown; otherwise true, with its image (still null while loading or after a
        failure). */
    bool Lookup(const juce::String& url, juce::Image& image) const;

    /** Decodes the bytes of a fetched PNG or JPEG: none when they do not decode, or when their header declares
        no size or a side larger than maxSide (checked before decoding, so that a few bytes cannot claim a huge
        picture). Any thread. */
    static juce::Image DecodeRaster(const juce::MemoryBlock& data, int maxSide);

    /** The number of jobs still queued or running. */
    int GetNumPendingJobs() const { return m_pPool != nullptr ? m_pPool->getNumJobs() : 0; }

private:
    struct Item
    {
        juce::String url;  ///< the "SRC" text as written
        juce::Image image; ///< null until decoded; written by its job under the lock
    };

    class Task;

    const Limits m_Limits;
    juce::OwnedArray<Item> m_Items;
    juce::HashMap<juce::String, Item*> m_Index;
    mutable juce::CriticalSection m_ImageLock; ///< guards the image of every item
    std::unique_ptr<juce::ThreadPool> m_pPool; ///< made with the first load

    JUCE_DECLARE_NON_COPYABLE(ETV_ResourceCache)
};
