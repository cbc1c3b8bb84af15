#pragma once

#include <juce_core/juce_core.h>

#include "network/NetworkModelLimits.h"
#include "protocol/CNMFileDownload.h"

#include <map>
#include <memory>

/** The engine's downloader of files pulled from other instances. A requester (the remote system file cache)
    registers the destination path of each download with `AddDestination` and queues the engine task with
    the returned identifier; when the task ends, the file is written there (replacing any earlier file) and
    `CNMFileDownloaded` is posted. Completion runs on the download thread "CNM::FileDownload"; the
    destinations are guarded by their own lock, which is never held while the engine's queue lock is taken. */
class CNMFileDownloader : public CNM::FileDownload, public CNM::FileDownload::Listener
{
public:
    /** The destination of one queued download. */
    struct TaskDownloadIdentifier
    {
        juce::String path;
    };

    explicit CNMFileDownloader(CNM::Engine* engine);
    ~CNMFileDownloader() override;

    /** Registers a destination unless one with the same path (ignoring case) is pending, or the queue holds
        NetworkModelLimits::MaxQueuedDownloads already: the new identifier, or null. */
    TaskDownloadIdentifier* AddDestination(const juce::String& path);
    /** False while the queue is full: a requester then tries again later. */
    bool CanQueue() const;
    /** Files above this are not written (the document cap). */
    static constexpr juce::int64 MaxWrittenFileBytes = NetworkModelLimits::MaxCacheFileBytes;
    /** Withdraws a destination whose task could not be queued. */
    void RemoveDestination(TaskDownloadIdentifier* identifier);
    /** Withdraws the destination of that path (ignoring case) and drops its task, queued or running: no
        CNMFileDownloaded follows. */
    void CancelDestination(const juce::String& path);
    bool HasDestination(const juce::String& path) const;

    /** Queues the download of the configuration file an instance holds into a registered destination; the
        engine task's id, 0 when an equal task is queued already. */
    juce::uint32 QueueConfigurationDownload(const CNM::InstanceID& source, TaskDownloadIdentifier* identifier);

    /** Drops every queued and running download and every pending destination. */
    void CancelAll();

    /** The file type of the configuration file a device holds. */
    static constexpr juce::uint32 ConfigurationFileType = 257;

    /** The engine's completion of a task (download thread): writes the file and posts CNMFileDownloaded,
        whose success flag is false also when the file could not be written. */
    void OnFileDownloadDone(Task* task, bool success) override;

private:
    static juce::String _KeyOf(const juce::String& path) { return path.toLowerCase(); }

    mutable juce::CriticalSection m_Lock; // guards m_Identifiers
    // Keyed by the path ignoring case: one look-up per request instead of a compare with every pending path.
    std::map<juce::String, std::unique_ptr<TaskDownloadIdentifier>> m_Identifiers;

    JUCE_DECLARE_NON_COPYABLE(CNMFileDownloader)
};
