/*
 * Keeps sorted lists of the firmware images found in one folder and renews them whenever that
 * folder changes. A change or an explicit rebuild empties the lists, raises a generation number
 * and arms a timer; the timer starts a worker thread, which scans the folder and swaps its results
 * in if the generation is still the same. The lists, the folder and the generation share one lock,
 * and readers receive copies. Change listeners are told after a scan and then fetch the lists
 * themselves.
 */
#include "scenarios/FirmwareCache.h"

#include "foundation/NSLogger.h"
#include "foundation/WorkingModeMonitor.h"

namespace
{
constexpr int kRescanDelayMs = 200;
constexpr int kRescanRetryMs = 5000;
constexpr int kThreadStopMs = 1000;

// Indexed by working mode: modes 0 and 1 share the first name, and -1 or 5 falls outside and
// yields an empty name.
const char* const kFolderNames[] = { "FirmwareCache", "FirmwareCache", "FirmwareCache_Test", "FirmwareCache_Dev",
                                     "FirmwareCache_Cod" };

struct ModelKey
{
    juce::uint32 deviceType;
    const char* key;
};
const ModelKey kModelKeys[] = { { 77, "KN5" }, { 78, "KL4" },   { 79, "KN5PW" },
                                { 80, "KT6" }, { 84, "KN5PW" }, { 255, "KWLAN" } };
} // namespace

FirmwareCache::FirmwareCache() : FirmwareCache(WorkingModeMonitor::GetMarkerFolder().getParentDirectory()) {}

FirmwareCache::FirmwareCache(const juce::File& makerFolder) : SharedTimer("FirmwareCache"), m_MakerFolder(makerFolder)
{
    m_Watcher.addListener(this);
}

FirmwareCache::~FirmwareCache()
{
    // The order matters: with the listener gone no folder change can arm the timer again, and with
    // the timer stopped no new scan can start. Only then is the thread asked to exit and waited
    // for, up to one second; the scan looks for that request before each file.
    m_Watcher.removeListener(this);
    stop();
    m_RescanThread.stopThread(kThreadStopMs);
}

juce::String FirmwareCache::GetFolderName(int workingMode)
{
    if (workingMode < 0 || workingMode >= int(std::size(kFolderNames)))
        return {};
    return kFolderNames[workingMode];
}

juce::String FirmwareCache::GetModelKey(juce::uint32 deviceType)
{
    for (const auto& entry : kModelKeys)
        if (entry.deviceType == deviceType)
            return entry.key;
    return "Unknown";
}

bool FirmwareCache::FirmwareCacheItemComparator(const FirmwareCacheFile& a, const FirmwareCacheFile& b)
{
    // Types compare as signed numbers, so one with the top bit set, such as 0xFFFFFFFF (-1), sorts
    // before 77.
    if (a.deviceType != b.deviceType)
        return juce::int32(a.deviceType) < juce::int32(b.deviceType);
    if (a.version.value != b.version.value)
        return a.version.value > b.version.value;
    return a.time > b.time;
}

void FirmwareCache::_Reset()
{
    // Without a monitor the cache works as in mode 0.
    const int mode = WorkingModeMonitor::m_pInstance != nullptr ? WorkingModeMonitor::m_pInstance->GetWorkingMode() : 0;
    const auto name = GetFolderName(mode);
    const auto folder = name.isEmpty() ? m_MakerFolder : m_MakerFolder.getChildFile(name);

    {
        const juce::ScopedLock sl(m_ListsLock);
        m_Images.clear();
        m_NewestPerModel.clear();
        m_Folder = folder;
        // Raised under the same lock that empties the lists, so a scan copies either the old lists
        // with the old number or the empty lists with the new one.
        ++m_Generation;
    }

    const auto leftover = m_MakerFolder.getChildFile("FirmwareCache_Pre");
    if (leftover.isDirectory())
        leftover.deleteRecursively();
    // The folder has to exist before the watch, which accepts existing folders only. Later resets
    // for the same folder add no second watch.
    if (! folder.isDirectory())
        folder.createDirectory();
    m_Watcher.WatchFolder(folder);
}

void FirmwareCache::Rebuild()
{
    _Reset();
    startSingleShot(kRescanDelayMs);
}

void FirmwareCache::folderChanged(const juce::File&)
{
    Rebuild();
}

void FirmwareCache::sharedTimerCallback()
{
    // Only one scan at a time: a change during a scan waits for it to end.
    if (m_RescanThread.isThreadRunning())
    {
        // The timer fires once, so it must be armed again here or the change that set it off would
        // never be scanned.
        startSingleShot(kRescanRetryMs);
        return;
    }
    m_RescanThread.startThread();
}

juce::File FirmwareCache::GetFolder() const
{
    const juce::ScopedLock sl(m_ListsLock);
    return m_Folder;
}

FirmwareCache::ImageList FirmwareCache::GetImages() const
{
    const juce::ScopedLock sl(m_ListsLock);
    return m_Images;
}

FirmwareCache::ImageList FirmwareCache::GetNewestPerModel() const
{
    const juce::ScopedLock sl(m_ListsLock);
    return m_NewestPerModel;
}

void FirmwareCache::_Rescan()
{
    juce::File folder;
    ImageList images, newest;
    juce::uint32 generation = 0;
    {
        // Lists, folder and generation are copied together, so the comparison at the end covers
        // everything this scan started from.
        const juce::ScopedLock sl(m_ListsLock);
        folder = m_Folder;
        images = m_Images;
        newest = m_NewestPerModel;
        generation = m_Generation;
    }

    // The new lists are built aside and swapped in whole, so readers never see one half built.
    const auto files = folder.findChildFiles(juce::File::findFiles, true, "*.bcd");
    for (const auto& file : files)
    {
        if (m_RescanThread.threadShouldExit())
            break;

        // Paths are compared without regard to case; a file already listed is not read again.
        bool known = false;
        for (const auto* image : images)
            known = known || image->file.getFullPathName().equalsIgnoreCase(file.getFullPathName());
        if (known)
            continue;

        FirmwareCacheFile::Ptr image = new FirmwareCacheFile(file);
        if (! image->valid)
        {
            NSLogger::Write(NSLogger::LevelWarning, "FirmwareCache", "Image left out",
                            file.getFullPathName() + ": "
                                + FirmwareImageHeader::DescribeResult(image->GetHeaderResult()));
            continue;
        }
        images.add(image);

        // Among images of one model the first scanned stays the newest unless a later one is strictly newer.
        const auto key = GetModelKey(image->deviceType);
        // Types 79 and 84 have the same key and compete for one entry: a type-79 image of version
        // value 5 followed by a type-84 image of value 7 leaves only the latter.
        bool found = false;
        for (int i = 0; i < newest.size(); ++i)
        {
            if (GetModelKey(newest[i]->deviceType) != key)
                continue;
            found = true;
            if (newest[i]->version.value < image->version.value)
                newest.set(i, image);
        }
        if (! found)
            newest.add(image);
    }

    // The sort moves raw pointers within the array, but it ends as a permutation, so each image's
    // reference count stays right. Images equal in type, version and time keep their scan order.
    if (images.size() >= 2)
        std::stable_sort(images.begin(), images.end(), [](const FirmwareCacheFile* a, const FirmwareCacheFile* b) {
            return FirmwareCacheItemComparator(*a, *b);
        });

    {
        const juce::ScopedLock sl(m_ListsLock);
        // A reset during the scan emptied the lists and scheduled a scan of its own; this one is stale.
        if (generation == m_Generation)
        {
            m_Images.swapWith(images);
            m_NewestPerModel.swapWith(newest);
        }
    }
    // Released outside the lock: the old lists may hold the last references to large images.
    images.clear();
    newest.clear();
    // Sent even when a stale result was dropped, so listeners must read the current lists and not
    // take the message as proof of new images.
    sendChangeMessage();
}
