#pragma once

#include <juce_events/juce_events.h>

#include "foundation/SharedTimer.h"
#include "network/FirmwareCacheFile.h"
#include "scenarios/FileSystemWatcher.h"

/** The live list of the firmware images in the shared firmware folder of the current working mode (and its
    subfolders): all valid images in a fixed order, and the newest image per device model. A watch of the folder
    empties the lists on a change and rescans 200 ms later on the thread "FirmwareCache::RescanThread", which
    builds new lists and swaps them in whole, then broadcasts a change (delivered on the message thread).
    Owned by the firmware updater; message thread, except the lists, which any thread may copy. */
class FirmwareCache : public juce::ChangeBroadcaster, public SharedTimer, private FileSystemWatcher::Listener
{
public:
    using ImageList = juce::ReferenceCountedArray<FirmwareCacheFile>;

    /** The cache folders lie in the maker's application-data folder. */
    FirmwareCache();
    /** The cache folders lie in `makerFolder`. */
    explicit FirmwareCache(const juce::File& makerFolder);
    ~FirmwareCache() override;

    /** Empties the lists, removes the leftover "FirmwareCache_Pre" folder, selects (and creates) the folder of
        the current working mode and watches it. */
    void _Reset();

    /** `_Reset`, then a rescan 200 ms later: on a working-mode change and when the folder changed. */
    void Rebuild();

    /** The folder name of a working mode; empty for an unknown mode (the maker's folder itself). */
    static juce::String GetFolderName(int workingMode);

    /** The key of the newest-per-model list for a device type ("KN5PW" for both 79 and 84). */
    static juce::String GetModelKey(juce::uint32 deviceType);

    /** Image a sorts before b: smaller device type, then greater version, then later modification time. */
    static bool FirmwareCacheItemComparator(const FirmwareCacheFile& a, const FirmwareCacheFile& b);

    juce::File GetFolder() const;
    /** Copies of the lists, each image kept by its own reference. */
    ImageList GetImages() const;
    ImageList GetNewestPerModel() const;

    /** Whether a rescan is scheduled (the timer is armed) or running. */
    bool IsRescanPending() const { return IsArmed(); }
    bool IsRescanRunning() const { return m_RescanThread.isThreadRunning(); }

    const FileSystemWatcher& GetWatcher() const noexcept { return m_Watcher; }

    void sharedTimerCallback() override;

private:
    class RescanThread : public juce::Thread
    {
    public:
        explicit RescanThread(FirmwareCache* cache) : juce::Thread("FirmwareCache::RescanThread"), m_pCache(cache) {}
        void run() override { m_pCache->_Rescan(); }

    private:
        FirmwareCache* const m_pCache;
    };

    void folderChanged(const juce::File& folder) override;
    void _Rescan();

    const juce::File m_MakerFolder;

    juce::CriticalSection m_ListsLock; // guards m_Images, m_NewestPerModel, m_Folder and m_Generation
    ImageList m_Images;
    ImageList m_NewestPerModel;
    juce::File m_Folder;
    juce::uint32 m_Generation = 0; // counts resets, so that a scan begun before one does not refill the lists

    RescanThread m_RescanThread { this };
    FileSystemWatcher m_Watcher;

    JUCE_DECLARE_NON_COPYABLE(FirmwareCache)
};
