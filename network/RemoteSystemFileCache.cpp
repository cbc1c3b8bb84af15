#include "network/RemoteSystemFileCache.h"

#include "document/SystemFile.h"
#include "foundation/MessageQueue.h"
#include "foundation/WorkingModeMonitor.h"
#include "network/NetworkModel.h"
#include "network/NetworkModelDevice.h"
#include "network/NetworkModelLimits.h"
#include "network/NetworkModelMessageTypes.h"

#include <algorithm>
#include <map>

RemoteSystemFileCache* RemoteSystemFileCache::m_Instance = nullptr;

static_assert(NetworkModelLimits::MaxCacheFileBytes == SystemFile::maxDocumentFileSize,
              "a cached configuration is a document: the same cap");

namespace
{
namespace Texts
{
const char* const downloadFile = "Download file";
const char* const failedToDownload = "Failed to download file";
} // namespace Texts

bool mayShareWithAnotherInstance()
{
    const auto* monitor = WorkingModeMonitor::m_pInstance;
    const auto mode = monitor != nullptr ? monitor->GetWorkingMode() : WM_HardProduction;
    return mode == WM_Development || mode == WM_AppCoding;
}

bool isDeviceAccessible(NetworkModelDevice& device)
{
    auto* model = NetworkModel::m_pInstance;
    return model != nullptr && model->GetPhysicalNetworks().IsDeviceAccessible(device);
}
} // namespace

RSFCItem::RSFCItem(RemoteSystemFileCache& owner, juce::uint32 configId, const juce::String& systemName,
                   const juce::File& file)
    : m_ConfigId(configId), m_SystemName(systemName), m_File(file), m_Owner(owner)
{
}

void RSFCItem::SetSourceInstanceForDownload(const CNM::InstanceID& source)
{
    m_Source = source;
    m_AttemptsLeft = 4;
    m_DownloadDue = juce::Time::getMillisecondCounter() + RemoteSystemFileCache::FirstDownloadDelayMs;
    m_Downloading = true;
}

RemoteSystemFileCache::RemoteSystemFileCache() : SharedTimer("RemoteSystemFileCache")
{
    m_Instance = this;
}

RemoteSystemFileCache::~RemoteSystemFileCache()
{
    stop();
    if (m_Instance == this)
        m_Instance = nullptr;
    const juce::ScopedLock sl(m_Lock);
    m_Items.clear();
}

void RemoteSystemFileCache::SetFolder(const juce::File& folder, const juce::File& library)
{
    m_Folder = folder;
    if (folder == juce::File())
        return;
    // A recursive delete goes only where it cannot reach anything but our own cache.
    const bool ours = library != juce::File() && juce::File::isAbsolutePath(library.getFullPathName())
                      && folder.isAChildOf(library) && ! folder.isSymbolicLink();
    if (ours && ! mayShareWithAnotherInstance())
        folder.deleteRecursively();
    folder.createDirectory();
}

void RemoteSystemFileCache::Start()
{
    m_Enabled = true;
    startTimeLoop(PeriodMs);
}

void RemoteSystemFileCache::Stop()
{
    m_Enabled = false;
}

void RemoteSystemFileCache::ClearEntries()
{
    const juce::ScopedLock sl(m_Lock);
    m_Items.clear();
    m_FailuresInARow.clear();
}

void RemoteSystemFileCache::OnRemoteAppPresenceConfirmation(
    const CNM::ReferenceCountedObjectPointer<CNM::RemoteApp>& app)
{
    if (! m_Enabled || app == nullptr)
        return;
    const auto identity = app->GetIdentity();
    if (identity.ManufacturerCode != 2 || identity.ModelCode == 8)
        return;
    auto device = NetworkModel::FindDevice(identity.InstanceID);
    if (device == nullptr || ! isDeviceAccessible(*device))
        return;
    const juce::uint32 configId = identity.SystemSubID;
    if (configId == 0 || m_Folder == juce::File())
        return;

    const juce::ScopedLock sl(m_Lock);
    for (auto* item : m_Items)
        if (item->m_ConfigId == configId)
        {
            item->m_LastSeen = juce::Time::getMillisecondCounter();
            return;
        }
    if (m_Items.size() >= NetworkModelLimits::MaxCacheEntries && ! _MakeRoomFor(app->m_SourceAddress))
    {
        static NetworkModelLimits::Warning warning("configuration cache entries");
        warning.Bite(juce::String::toHexString(static_cast<juce::int64>(configId)));
        return;
    }
    // The name comes from the hash alone: whatever text a device announces never reaches a path.
    const auto file = m_Folder.getChildFile(juce::String::toHexString(static_cast<juce::int64>(configId)) + ".rlns");
    RSFCItem::Ptr item = new RSFCItem(*this, configId, NetworkModelDevice::TextFromDevice(identity.SystemName), file);
    // Counted from the first announcement: a configuration announced once, by a device that then went, expires
    // as any other instead of staying for good.
    item->m_LastSeen = juce::Time::getMillisecondCounter();
    item->m_SourceAddress = app->m_SourceAddress;
    item->SetSourceInstanceForDownload(identity.InstanceID);
    m_Items.add(item);
}

void RemoteSystemFileCache::sharedTimerCallback()
{
    const auto now = juce::Time::getMillisecondCounter();
    const juce::ScopedLock sl(m_Lock);
    for (int i = 0; i < m_Items.size();)
    {
        auto* item = m_Items.getUnchecked(i).get();
        // One held back for its address's share has no download to wait for: when its device has gone, so
        // has the reason to keep it (else a flood's entries outlive it for minutes, one attempt at a time).
        if ((! item->m_Downloading || item->m_WaitingForQueue) && now - item->m_LastSeen >= ExpiryMs)
        {
            _Forget(i);
            continue;
        }
        if (item->m_DownloadDue != 0 && static_cast<juce::int32>(now - item->m_DownloadDue) > 0)
        {
            item->m_DownloadDue = 0;
            _RequestDownload(*item);
        }
        ++i;
    }
}

void RemoteSystemFileCache::_RequestDownload(RSFCItem& item)
{
    auto* model = NetworkModel::m_pInstance;
    if (model == nullptr)
        return;
    auto& downloader = model->GetEngine().GetFileDownloader();
    const auto path = item.m_File.getFullPathName();
    // A full queue, a sending address with a download queued already, or a disk without room for one more
    // document: asked again later, no attempt used. One queued download per address keeps a host that
    // announces hundreds of configurations from holding the queue (downloads run one at a time) against
    // every other device.
    const bool room =
        m_Folder.getBytesFreeOnVolume() >= NetworkModelLimits::MinFreeDiskBytes + NetworkModelLimits::MaxCacheFileBytes;
    // An address whose downloads keep failing (a host that announces and never serves, as a flood does) lets
    // the others go first, also while theirs wait for a retry: each of its attempts holds the one-at-a-time
    // queue for a whole time-out. Two in a row, so that one lost query does not put a real device among them;
    // failing addresses take turns as any.
    const bool queued = downloader.HasDestination(path);
    const bool failing = _IsFailing(item.m_SourceAddress);
    if (! room
        || (! queued
            && (! downloader.CanQueue()
                || _CountQueuedFrom(item.m_SourceAddress, &item) >= NetworkModelLimits::MaxQueuedDownloadsPerAddress
                || (failing && _CountDownloadingFromOthersThanFailing(&item) > 0))))
    {
        if (! room)
        {
            static NetworkModelLimits::Warning warning("free disk space for the configuration cache");
            warning.Bite(m_Folder.getFullPathName());
        }
        _HoldBack(item);
        return;
    }
    item.m_WaitingForQueue = false;
    auto* destination = downloader.AddDestination(path);
    if (destination == nullptr)
    {
        // Already on its way (its end reaches this item by the path), or the queue filled meanwhile.
        if (! queued)
            _HoldBack(item);
        return;
    }
    NetworkModel::LogInfo(item.m_Source, Texts::downloadFile, path);
    // The destination lock is released before the engine's queue lock is taken: the download thread takes
    // them the other way round when a task ends.
    if (downloader.QueueConfigurationDownload(item.m_Source, destination) == 0)
    {
        downloader.RemoveDestination(destination);
        NetworkModel::LogError(item.m_Source, Texts::failedToDownload, path);
        // No end will ever be reported for it: without this the item would wait as queued for good.
        _DownloadAttemptFailed(item);
        return;
    }
    if (! failing)
        _PutFailingDownloadsBack(item);
}

void RemoteSystemFileCache::_PutFailingDownloadsBack(const RSFCItem& healthy)
{
    auto* model = NetworkModel::m_pInstance;
    if (model == nullptr)
        return;
    auto& downloader = model->GetEngine().GetFileDownloader();
    for (auto* item : m_Items)
        if (item != &healthy && item->m_Downloading && item->m_DownloadDue == 0 && _IsFailing(item->m_SourceAddress))
        {
            // Cancelled, it reports no end: no attempt is used, and the tick asks again after the delay.
            downloader.CancelDestination(item->m_File.getFullPathName());
            _HoldBack(*item);
        }
}

void RemoteSystemFileCache::_HoldBack(RSFCItem& item)
{
    item.m_WaitingForQueue = true;
    item.m_DownloadDue = juce::Time::getMillisecondCounter() + RetryDelayMs;
}

void RemoteSystemFileCache::_DownloadAttemptFailed(RSFCItem& item)
{
    if (item.m_AttemptsLeft > 0)
    {
        --item.m_AttemptsLeft;
        item.m_DownloadDue = juce::Time::getMillisecondCounter() + RetryDelayMs;
    }
    else
    {
        item.m_Downloading = false;
    }
}

bool RemoteSystemFileCache::_IsFailing(const CNM::IPAddress& source) const
{
    const auto found = m_FailuresInARow.find(source.toNetworkOrder());
    return found != m_FailuresInARow.end() && found->second >= FailuresBeforeYielding;
}

int RemoteSystemFileCache::_CountDownloadingFromOthersThanFailing(const RSFCItem* except) const
{
    int count = 0;
    for (auto* item : m_Items)
        if (item != except && item->m_Downloading && ! _IsFailing(item->m_SourceAddress))
            ++count;
    return count;
}

int RemoteSystemFileCache::_CountQueuedFrom(const CNM::IPAddress& source, const RSFCItem* except) const
{
    int count = 0;
    for (auto* item : m_Items)
        if (item != except && item->m_SourceAddress == source && item->m_Downloading && item->m_DownloadDue == 0)
            ++count;
    return count;
}

void RemoteSystemFileCache::OnFileDownloaded(const juce::String& path, bool success)
{
    juce::String updatedName;
    bool updated = false;
    {
        const juce::ScopedLock sl(m_Lock);
        RSFCItem* item = nullptr;
        for (auto* i : m_Items)
            if (i->m_File.getFullPathName().equalsIgnoreCase(path))
            {
                item = i;
                break;
            }
        if (item == nullptr)
        {
            // Its entry was given up while the download ran: the file has no owner to delete it later.
            const juce::File file(path);
            if (success && file.isAChildOf(m_Folder))
                file.deleteFile();
            return;
        }
        if (success)
            m_FailuresInARow.erase(item->m_SourceAddress.toNetworkOrder());
        else
            ++m_FailuresInARow[item->m_SourceAddress.toNetworkOrder()];
        if (success)
        {
            item->m_Downloading = false;
            item->m_FileBytes = item->m_File.getSize();
            _EvictToByteCap(item);
            // Loaded as any document is, with its size cap, iterative parse and UTF-8 check; a file that does
            // not load counts as a download that changed nothing.
            SystemFile::Ptr document = new SystemFile();
            if (document->LoadFromJSONFile(item->m_File, false)
                && document->m_ModificationTime != item->m_ModificationTime)
            {
                item->m_ModificationTime = document->m_ModificationTime;
                updatedName = item->m_SystemName;
                updated = true;
            }
        }
        else
        {
            _DownloadAttemptFailed(*item);
        }
    }
    if (updated)
        MessageQueue::QueueMessage(new NetworkModelMessage_RemoteCacheUpdated(updatedName));
}

void RemoteSystemFileCache::_Forget(int index)
{
    if (auto* item = m_Items[index].get())
    {
        // A download left queued would still hold its turn in the one-at-a-time queue, and no longer count
        // against its address's share there: the flood it came from would get a second place ahead of others.
        if (item->m_Downloading && item->m_DownloadDue == 0)
            if (auto* model = NetworkModel::m_pInstance)
                model->GetEngine().GetFileDownloader().CancelDestination(item->m_File.getFullPathName());
        item->m_File.deleteFile();
        const auto address = item->m_SourceAddress;
        m_Items.remove(index);
        if (std::none_of(m_Items.begin(), m_Items.end(),
                         [&](const RSFCItem* other) { return other->m_SourceAddress == address; }))
            m_FailuresInARow.erase(address.toNetworkOrder());
        return;
    }
    m_Items.remove(index);
}

bool RemoteSystemFileCache::_MakeRoomFor(const CNM::IPAddress& source)
{
    // The address holding the most entries, when it holds more than `source` would with one more.
    std::map<juce::uint32, int> perAddress;
    for (auto* item : m_Items)
        ++perAddress[item->m_SourceAddress.toNetworkOrder()];
    auto largest = source.toNetworkOrder();
    int most = perAddress[largest] + 1;
    for (const auto& [address, count] : perAddress)
        if (count > most)
        {
            most = count;
            largest = address;
        }
    const auto isLargest = [largest](const RSFCItem* item) {
        return item->m_SourceAddress.toNetworkOrder() == largest;
    };
    // Items are kept in order of creation: the first match is the oldest.
    for (int i = 0; i < m_Items.size(); ++i)
        if (isLargest(m_Items.getUnchecked(i).get()) && ! m_Items.getUnchecked(i)->m_Downloading)
        {
            _Forget(i);
            return true;
        }
    if (largest == source.toNetworkOrder())
        return false;
    // Another address holds more than its share, all of it still downloading: its oldest gives way, its
    // download withdrawn.
    for (int i = 0; i < m_Items.size(); ++i)
        if (isLargest(m_Items.getUnchecked(i).get()))
        {
            _Forget(i);
            return true;
        }
    return false;
}

void RemoteSystemFileCache::_EvictToByteCap(const RSFCItem* keep)
{
    juce::int64 total = 0;
    for (auto* item : m_Items)
        total += item->m_FileBytes;
    for (int i = 0; i < m_Items.size() && total > NetworkModelLimits::MaxCacheBytes;)
    {
        auto* item = m_Items.getUnchecked(i).get();
        if (item == keep || item->m_FileBytes == 0)
        {
            ++i;
            continue;
        }
        static NetworkModelLimits::Warning warning("configuration cache bytes");
        warning.Bite(item->m_File.getFileName());
        total -= item->m_FileBytes;
        _Forget(i);
    }
}

RSFCItem::Ptr RemoteSystemFileCache::FindNewestForName(const juce::String& systemName) const
{
    const juce::ScopedLock sl(m_Lock);
    RSFCItem::Ptr newest;
    for (auto* item : m_Items)
        if (item->m_SystemName.equalsIgnoreCase(systemName)
            && (newest == nullptr || item->m_ModificationTime > newest->m_ModificationTime))
            newest = item;
    return newest;
}

juce::ReferenceCountedArray<RSFCItem> RemoteSystemFileCache::GetItems() const
{
    const juce::ScopedLock sl(m_Lock);
    return m_Items;
}

NetworkModelMessage_RemoteCacheUpdated::NetworkModelMessage_RemoteCacheUpdated(const juce::String& systemName)
    : MessageBaseClass(NetworkModelMessageTypes::CategoryRemoteCache, NetworkModelMessageTypes::RemoteCacheUpdated,
                       "NetworkModelMessage_RemoteCacheUpdated"),
      m_SystemName(systemName)
{
}

juce::String NetworkModelMessage_RemoteCacheUpdated::GetDescription()
{
    return MessageBaseClass::GetDescription() + " " + m_SystemName;
}

bool NetworkModelMessage_RemoteCacheUpdated::_ComparePayload(MessageBaseClass* other)
{
    return static_cast<NetworkModelMessage_RemoteCacheUpdated*>(other)->m_SystemName == m_SystemName;
}

bool NetworkModelMessage_RemoteCacheUpdated::_GetPayloadHash(juce::uint64& hash)
{
    hash = _HashText(m_SystemName);
    return true;
}
