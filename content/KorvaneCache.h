#pragma once

#include <juce_events/juce_events.h>

#include <memory>
#include <vector>

#include "content/KorvaneCacheItems.h"

/** The downloaded content that the hub keeps in the maker's application-data folder: news and release notes,
    the tool's installers and the device firmware images. One cache per process (m_pInstance).
    A scan runs on the thread "KorvaneCache::Task" and builds a whole new set of items; the set is swapped in
    on the message thread, where all readers run, and a change message follows. Readers therefore never see
    an item half rebuilt, and whatever they hold stays valid until the next change message. */
class KorvaneCache : public juce::ChangeBroadcaster, private juce::AsyncUpdater
{
public:
    using ItemArray = std::vector<std::unique_ptr<BaseKCItem>>;

    KorvaneCache();
    ~KorvaneCache() override;

    /** Starts a new scan of the working mode's folders; a scan still running is stopped first. Message thread. */
    void Reset();

    /** True when some software item's listed installer is newer than the installed tool. */
    bool IsNewVersionAvailable() const;

    const ItemArray& GetItems() const noexcept { return m_Items; }
    /** Positions of the software and firmware items in the item array. */
    const juce::Array<int>& GetSoftwareIndices() const noexcept { return m_SoftwareIndices; }
    const juce::Array<int>& GetFirmwareIndices() const noexcept { return m_FirmwareIndices; }
    /** The first item with that id, or null. */
    BaseKCItem* FindItem(int id) const;

    const juce::File& GetRoot() const noexcept { return m_Root; }
    const juce::String& GetSuffix() const noexcept { return m_Suffix; }

    /** The cache folders' names in the maker folder, before the working mode's suffix; the hub fills them. */
    static const char* const NewsFolderName;
    static const char* const SoftwareFolderName;
    static const char* const FirmwareFolderName;

    /** The maker's folder in the user's application-data folder, where the hub keeps the content. */
    static juce::File GetDefaultRoot();
    /** The empty set of items, in their fixed order. */
    static ItemArray CreateItems();

    static KorvaneCache* m_pInstance;

private:
    class Task;

    void handleAsyncUpdate() override;
    void _OnScanEnded(std::unique_ptr<ItemArray> items);

    std::unique_ptr<Task> m_pTask;
    juce::File m_Root;
    juce::String m_Suffix;
    ItemArray m_Items;
    juce::Array<int> m_SoftwareIndices, m_FirmwareIndices;

    juce::CriticalSection m_PendingLock; // guards m_pPending and m_ScanEnded
    std::unique_ptr<ItemArray> m_pPending;
    bool m_ScanEnded = false;

    JUCE_DECLARE_NON_COPYABLE(KorvaneCache)
};
