#pragma once

#include <juce_core/juce_core.h>

#include <map>

#include "foundation/MessageBaseClass.h"
#include "foundation/SharedTimer.h"
#include "protocol/CNMInstanceID.h"
#include "protocol/CNMRemoteApp.h"

class RemoteSystemFileCache;

/** One configuration an online device announced: its conformance hash, the system name announced with it,
    the cached copy "<hash in lower-case hex>.rlns" in the cache folder, and its download and expiry state.
    Guarded by the cache's lock. */
class RSFCItem : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<RSFCItem>;

    RSFCItem(RemoteSystemFileCache& owner, juce::uint32 configId, const juce::String& systemName,
             const juce::File& file);

    /** Schedules the first download from `source` 500 ms from now, with 4 attempts after it. */
    void SetSourceInstanceForDownload(const CNM::InstanceID& source);

    const juce::uint32 m_ConfigId;
    const juce::String m_SystemName;
    const juce::File m_File;
    juce::int64 m_ModificationTime = 0; // of the configuration last loaded from the file; 0 until then
    RemoteSystemFileCache& m_Owner;
    juce::uint32 m_LastSeen = 0;    // millisecond counter of the last announcement, the first included
    juce::int64 m_FileBytes = 0;    // of the cached file; 0 while there is none
    juce::uint32 m_DownloadDue = 0; // millisecond counter; 0 = none scheduled
    bool m_Downloading = false;
    bool m_WaitingForQueue = false; // held back for its address's share of the download queue
    int m_AttemptsLeft = 5;
    CNM::InstanceID m_Source;
    CNM::IPAddress m_SourceAddress; // the sending address of the device that announced it first
};

/** The configuration files that online devices announce, pulled from them into the "RemoteConfigCache"
    folder of the library and forgotten once no device announces them any more. The file name comes from the
    announced hash alone: nothing a device sends chooses a path. The folder is emptied whenever it is set: at
    the start and when the library moves. The network model enables the cache and starts its 1000 ms timer
    when it connects; disconnecting only disables it, so known items still expire. One cache per process
    (m_Instance). Message thread. */
class RemoteSystemFileCache : public SharedTimer
{
public:
    RemoteSystemFileCache();
    ~RemoteSystemFileCache() override;

    /** Uses `folder` and empties it, but only when it is an absolute folder inside the absolute `library`
        and no other tool instance may share it (working modes 3 and 4 allow several). Else the folder is
        only created when missing. */
    void SetFolder(const juce::File& folder, const juce::File& library);
    const juce::File& GetFolder() const noexcept { return m_Folder; }

    /** Enables the cache and starts the timer (kept when it already runs). */
    void Start();
    /** Disables the cache; the timer goes on expiring items. */
    void Stop();
    bool IsStarted() const noexcept { return m_Enabled; }

    /** Forgets every item (their files stay until the folder is emptied at the next start). */
    void ClearEntries();

    /** An online device announced itself: a configuration hash not seen before is downloaded, a known one
        is kept alive. */
    void OnRemoteAppPresenceConfirmation(const CNM::ReferenceCountedObjectPointer<CNM::RemoteApp>& app);
    /** A download into the cache folder ended (the network model passes on `CNMFileDownloaded`). */
    void OnFileDownloaded(const juce::String& path, bool success);

    /** The newest downloaded configuration of that system name (ignoring case), or null. */
    RSFCItem::Ptr FindNewestForName(const juce::String& systemName) const;
    /** A copy of the items, in order of creation. */
    juce::ReferenceCountedArray<RSFCItem> GetItems() const;

    void sharedTimerCallback() override;

    static constexpr int PeriodMs = 1000;
    static constexpr juce::uint32 FirstDownloadDelayMs = 500;
    static constexpr juce::uint32 RetryDelayMs = 500;
    static constexpr juce::uint32 ExpiryMs = 5001;

    static RemoteSystemFileCache* m_Instance;

private:
    void _RequestDownload(RSFCItem& item);
    /** Makes room for one more entry announced from `source`. Each sending address has a fair share: when
        another address holds more entries than `source` would with the new one, that address's oldest entry
        goes (one that is not downloading first); else the oldest of `source`'s own that is not downloading.
        False when none can go. */
    bool _MakeRoomFor(const CNM::IPAddress& source);
    /** Entries of that address, other than `except`, whose download is queued. */
    int _CountQueuedFrom(const CNM::IPAddress& source, const RSFCItem* except) const;
    /** Whether the address's last downloads failed often enough in a row to let others go first. */
    bool _IsFailing(const CNM::IPAddress& source) const;
    /** Entries of addresses that are not failing, other than `except`, still to be downloaded: queued, or
        waiting for a first attempt, a retry or a place in the queue. */
    int _CountDownloadingFromOthersThanFailing(const RSFCItem* except) const;
    /** Takes the queued downloads of failing addresses out of the queue, to wait for a retry without using an
        attempt: one of them running would hold the queue for its whole time-out before `healthy`. */
    void _PutFailingDownloadsBack(const RSFCItem& healthy);
    /** A download that does not go into the queue now: asked again after the delay, no attempt used. */
    static void _HoldBack(RSFCItem& item);
    /** A download that could not be queued or that failed: tried again later while attempts are left. */
    static void _DownloadAttemptFailed(RSFCItem& item);
    /** Drops the oldest other downloaded entries until the cached files fit the byte cap. */
    void _EvictToByteCap(const RSFCItem* keep);
    void _Forget(int index);

    juce::File m_Folder;
    mutable juce::CriticalSection m_Lock; // guards m_Items and every item's fields
    juce::ReferenceCountedArray<RSFCItem> m_Items;
    // Downloads that failed in a row, per sending address (network order), while it holds entries. A failing
    // address queues only while no address that is not failing has a download to make.
    std::map<juce::uint32, int> m_FailuresInARow;
    static constexpr int FailuresBeforeYielding = 2;
    bool m_Enabled = false;

    JUCE_DECLARE_NON_COPYABLE(RemoteSystemFileCache)
};

/** A configuration of that system name was downloaded or changed in the cache; one pending per name. */
class NetworkModelMessage_RemoteCacheUpdated : public MessageBaseClass
{
public:
    explicit NetworkModelMessage_RemoteCacheUpdated(const juce::String& systemName);
    juce::String GetDescription() override;

    const juce::String m_SystemName;

protected:
    bool _ComparePayload(MessageBaseClass* other) override;
    bool _GetPayloadHash(juce::uint64& hash) override;
};
