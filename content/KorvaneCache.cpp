/*
 * Builds the fixed set of content items and refills it from disk in the background. A reset stops
 * any running scan, picks the root and suffix, and starts a task that fills a fresh set of its
 * own. The finished set is parked under a lock, and an asynchronous update then moves it into the
 * live set on the message thread and notifies listeners. The live set has no lock, so queries
 * belong on the message thread. The index lists are built once and rely on each new set having the
 * same order.
 */
#include "content/KorvaneCache.h"

#include "foundation/KUserFolders.h"
#include "foundation/WorkingModeMonitor.h"

KorvaneCache* KorvaneCache::m_pInstance = nullptr;

// One spelling for the readers and the hub, which writes them: the file system may tell letter case apart.
const char* const KorvaneCache::NewsFolderName = "news";
const char* const KorvaneCache::SoftwareFolderName = "SoftwareUpdateCache";
const char* const KorvaneCache::FirmwareFolderName = "FirmwareCache";

namespace
{
// The exit flag is looked at once per item, so this wait has to cover one item's folder listing
// and file reads; stopThread kills a thread that outlasts it.
constexpr int kTaskStopWaitMs = 5000;
} // namespace

/** Scans the folders into a new set of items; the cache takes the set over on the message thread. */
class KorvaneCache::Task : public juce::Thread
{
public:
    Task(KorvaneCache& owner, const juce::File& root, const juce::String& suffix)
        : juce::Thread("KorvaneCache::Task"), m_Owner(owner), m_Root(root), m_Suffix(suffix)
    {
    }

    // The thread has to end here, while the members that run() uses still exist; the base class
    // destructor would be too late.
    ~Task() override { stopThread(kTaskStopWaitMs); }

    void run() override
    {
        auto items = std::make_unique<ItemArray>(CreateItems());
        bool complete = true;
        for (auto& item : *items)
        {
            if (threadShouldExit())
            {
                complete = false;
                break;
            }
            // This comes before GetFolder and AddFile: it sets the folder and loads the release
            // list that AddFile looks file names up in.
            item->ClearContent(m_Root, m_Suffix);
            const auto& pattern = item->GetFilePattern();
            const auto folder = item->GetFolder();
            if (pattern.containsChar('*'))
            {
                auto files = folder.findChildFiles(juce::File::findFiles, false, pattern);
                // Directory listings come in no fixed order. Sorting makes the result repeatable,
                // which matters because the last listed file added becomes the current one.
                std::sort(files.begin(), files.end(), [](const juce::File& a, const juce::File& b) {
                    return a.getFullPathName() < b.getFullPathName();
                });
                for (auto& file : files)
                    item->AddFile(file);
            }
            else if (const auto file = folder.getChildFile(pattern); file.existsAsFile())
            {
                // A pattern without "*" is a plain file name. When the file is missing, the item
                // stays as empty as ClearContent left it.
                item->AddFile(file);
            }
        }
        // A stopped scan keeps the set readers have; its change message is sent all the same.
        m_Owner._OnScanEnded(complete ? std::move(items) : nullptr);
    }

private:
    // The owner outlives the task, because its destructor resets m_pTask first.
    KorvaneCache& m_Owner;
    const juce::File m_Root;
    const juce::String m_Suffix;
};

KorvaneCache::KorvaneCache() : m_Items(CreateItems())
{
    // With the present table the software list becomes { 6 } and the firmware list { 7, 8, 9, 10
    // }. These are positions, not ids.
    for (int i = 0; i < (int) m_Items.size(); ++i)
    {
        if (m_Items[(size_t) i]->GetKind() == BaseKCItem::KCK_Software)
            m_SoftwareIndices.add(i);
        else if (m_Items[(size_t) i]->GetKind() == BaseKCItem::KCK_Firmware)
            m_FirmwareIndices.add(i);
    }
    m_pInstance = this;
}

KorvaneCache::~KorvaneCache()
{
    // The task goes first: a scan that is still ending could otherwise trigger another update
    // after the cancel.
    m_pTask.reset();
    cancelPendingUpdate();
    if (m_pInstance == this)
        m_pInstance = nullptr;
}

KorvaneCache::ItemArray KorvaneCache::CreateItems()
{
    struct Row
    {
        int id;
        BaseKCItem::Kind kind;
        const char *pattern, *subfolder, *name, *description;
        int releaseNotes;
    };
    // The row order fixes the positions kept in the index lists. The last number matches the id of
    // a news row: KL4 has 4, the id of "kl4_release_notes.txt".
    static const Row rows[] = {
        { 2, BaseKCItem::KCK_News, "dovrelnews.txt", NewsFolderName, "", "", 0 },
        { 3, BaseKCItem::KCK_News, "tarviknews.txt", NewsFolderName, "", "", 0 },
        { 4, BaseKCItem::KCK_News, "kl4_release_notes.txt", NewsFolderName, "", "", 0 },
        { 5, BaseKCItem::KCK_News, "kn5_release_notes.txt", NewsFolderName, "", "", 0 },
        { 6, BaseKCItem::KCK_News, "kn5pw_release_notes.txt", NewsFolderName, "", "", 0 },
        { 7, BaseKCItem::KCK_News, "kt6_release_notes.txt", NewsFolderName, "", "", 0 },
        { 10, BaseKCItem::KCK_Software, "TarvikSetup_*.dmg", SoftwareFolderName, "Tarvik",
          "System configuration management tool", 3 },
        { 12, BaseKCItem::KCK_Firmware, "KorvaneKL4_*.bcd", FirmwareFolderName, "KL4", "Beltpack", 4 },
        { 13, BaseKCItem::KCK_Firmware, "KorvaneKN5P_*.bcd", FirmwareFolderName, "KN5P", "Speaker Station", 5 },
        { 14, BaseKCItem::KCK_Firmware, "KorvaneKN5PW_*.bcd", FirmwareFolderName, "KN5PW", "Speaker Station", 6 },
        { 15, BaseKCItem::KCK_Firmware, "KorvaneKT6_*.bcd", FirmwareFolderName, "KT6", "Wall-Mount", 7 },
    };
    ItemArray items;
    for (auto& r : rows)
    {
        switch (r.kind)
        {
            case BaseKCItem::KCK_News:
                items.push_back(std::make_unique<KC_NewsItem>(r.id, r.pattern, r.subfolder));
                break;
            case BaseKCItem::KCK_Software:
                items.push_back(std::make_unique<KC_SoftwareItem>(r.id, r.pattern, r.subfolder, r.name, r.description,
                                                                  r.releaseNotes));
                break;
            case BaseKCItem::KCK_Firmware:
                items.push_back(std::make_unique<KC_FirmwareItem>(r.id, r.pattern, r.subfolder, r.name, r.description,
                                                                  r.releaseNotes));
                break;
        }
    }
    return items;
}

juce::File KorvaneCache::GetDefaultRoot()
{
    return KUserFolders::ApplicationData().getChildFile("Korvane");
}

void KorvaneCache::Reset()
{
    // The old scan ends first (a stopped scan leaves no set, only its change message), so its set can never
    // be taken over after the new one's.
    m_pTask.reset();

    // Root and suffix change at once, while the items still describe the previous scan until the
    // new set is taken over.
    m_Root = GetDefaultRoot();
    const auto mode = WorkingModeMonitor::m_pInstance != nullptr ? WorkingModeMonitor::m_pInstance->GetWorkingMode()
                                                                 : WM_HardProduction;
    m_Suffix = WorkingModeMonitor::GetCacheFolderSuffix(mode);

    m_pTask = std::make_unique<Task>(*this, m_Root, m_Suffix);
    m_pTask->startThread();
}

// Runs on the scan thread as its last step; a null set means that the scan was stopped.
void KorvaneCache::_OnScanEnded(std::unique_ptr<ItemArray> items)
{
    {
        const juce::ScopedLock sl(m_PendingLock);
        // A set not yet taken over is replaced, so of two scans ending before the message thread
        // gets here, the later one counts.
        m_pPending = std::move(items);
        m_ScanEnded = true;
    }
    triggerAsyncUpdate();
}

void KorvaneCache::handleAsyncUpdate()
{
    std::unique_ptr<ItemArray> items;
    {
        const juce::ScopedLock sl(m_PendingLock);
        // The flag is needed beside the pointer, since a null set is also a valid result that
        // still has to be announced.
        if (! m_ScanEnded)
            return;
        m_ScanEnded = false;
        // Moved out under the lock, so that destroying the old items and calling the listeners
        // happen without holding it.
        items = std::move(m_pPending);
    }
    // The new set has the same items in the same order, so the index arrays stay as they are.
    if (items != nullptr)
        m_Items = std::move(*items);
    sendSynchronousChangeMessage();
}

// Ids are not positions: id 10 sits at position 6, hence the search. The item is destroyed when
// the next set is swapped in.
BaseKCItem* KorvaneCache::FindItem(int id) const
{
    for (auto& item : m_Items)
        if (item->GetID() == id)
            return item.get();
    return nullptr;
}

bool KorvaneCache::IsNewVersionAvailable() const
{
    for (int index : m_SoftwareIndices)
    {
        auto* item = dynamic_cast<KC_SoftwareItem*>(m_Items[(size_t) index].get());
        if (item == nullptr)
            continue;
        // Unlisted installers do not count. With no tool found the installed value is 0, so a
        // listed installer of any version above 0 counts as newer. Otherwise the packed values
        // decide: 2.05.0012 is 33882124 and beats 2.04.9999, as the minor number outweighs the
        // build.
        if (auto* entry = item->GetCurrent();
            entry != nullptr && entry->version.value > item->GetInstalledVersion().value)
            return true;
    }
    return false;
}
