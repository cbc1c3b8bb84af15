#include "network/CNMFileDownloader.h"

#include "foundation/MessageQueue.h"
#include "network/CNMWrapperMessages.h"
#include "network/NetworkModel.h"
#include "network/NetworkModelLimits.h"

namespace
{
namespace Texts
{
const char* const downloadComplete = "Download complete";
const char* const failedToWrite = "Failed to write file";
} // namespace Texts
} // namespace

CNMFileDownloader::CNMFileDownloader(CNM::Engine* engine) : CNM::FileDownload(engine, this, DeferredStart {})
{
    // Only now is this object whole: the download thread calls back into it.
    startThread();
}

CNMFileDownloader::~CNMFileDownloader()
{
    // The download thread calls back into this object: stop it before the identifiers go.
    stopThread(5000);
    const juce::ScopedLock sl(m_Lock);
    m_Identifiers.clear();
}

CNMFileDownloader::TaskDownloadIdentifier* CNMFileDownloader::AddDestination(const juce::String& path)
{
    const auto key = _KeyOf(path);
    const juce::ScopedLock sl(m_Lock);
    if (m_Identifiers.count(key) != 0)
        return nullptr;
    if ((int) m_Identifiers.size() >= NetworkModelLimits::MaxQueuedDownloads)
    {
        static NetworkModelLimits::Warning warning("queued downloads");
        warning.Bite(path);
        return nullptr;
    }
    auto& slot = m_Identifiers[key];
    slot = std::make_unique<TaskDownloadIdentifier>(TaskDownloadIdentifier { path });
    return slot.get();
}

bool CNMFileDownloader::CanQueue() const
{
    const juce::ScopedLock sl(m_Lock);
    return (int) m_Identifiers.size() < NetworkModelLimits::MaxQueuedDownloads;
}

void CNMFileDownloader::RemoveDestination(TaskDownloadIdentifier* identifier)
{
    if (identifier == nullptr)
        return;
    const juce::ScopedLock sl(m_Lock);
    const auto found = m_Identifiers.find(_KeyOf(identifier->path));
    if (found != m_Identifiers.end() && found->second.get() == identifier)
        m_Identifiers.erase(found);
}

void CNMFileDownloader::CancelDestination(const juce::String& path)
{
    const auto key = _KeyOf(path);
    TaskDownloadIdentifier* identifier = nullptr;
    {
        const juce::ScopedLock sl(m_Lock);
        const auto found = m_Identifiers.find(key);
        if (found == m_Identifiers.end())
            return;
        identifier = found->second.get();
    }
    // The task goes before its identifier, and the engine's queue lock is taken without ours: the download
    // thread takes them the other way round when a task ends.
    CancelTask(identifier);
    const juce::ScopedLock sl(m_Lock);
    const auto found = m_Identifiers.find(key);
    if (found != m_Identifiers.end() && found->second.get() == identifier)
        m_Identifiers.erase(found);
}

bool CNMFileDownloader::HasDestination(const juce::String& path) const
{
    const juce::ScopedLock sl(m_Lock);
    return m_Identifiers.count(_KeyOf(path)) != 0;
}

juce::uint32 CNMFileDownloader::QueueConfigurationDownload(const CNM::InstanceID& source,
                                                           TaskDownloadIdentifier* identifier)
{
    return QueueTask(source, ConfigurationFileType, 0, 0, identifier);
}

void CNMFileDownloader::CancelAll()
{
    Clear();
    const juce::ScopedLock sl(m_Lock);
    m_Identifiers.clear();
}

void CNMFileDownloader::OnFileDownloadDone(Task* task, bool success)
{
    juce::String path;
    {
        const juce::ScopedLock sl(m_Lock);
        auto* identifier = static_cast<TaskDownloadIdentifier*>(task->cookie);
        if (identifier == nullptr)
            return;
        // The cookie is only compared until it is found among ours: a cancelled one may be gone.
        auto found = m_Identifiers.end();
        for (auto it = m_Identifiers.begin(); it != m_Identifiers.end(); ++it)
            if (it->second.get() == identifier)
            {
                found = it;
                break;
            }
        if (found == m_Identifiers.end())
            return; // cancelled, or not ours
        path = found->second->path;
        m_Identifiers.erase(found);
    }

    bool written = false;
    if (success)
    {
        const juce::File destination(path);
        const auto size = static_cast<size_t>(task->received);
        // No file above the document cap is written, nor one that would leave the disk without room for the
        // user's own saves.
        const bool fits = (juce::int64) size <= MaxWrittenFileBytes
                          && destination.getParentDirectory().getBytesFreeOnVolume()
                                 >= NetworkModelLimits::MinFreeDiskBytes + (juce::int64) size;
        written = fits && destination.getParentDirectory().createDirectory()
                  && destination.replaceWithData(task->data.getData(), size);
        const auto source = task->source;
        if (written)
            NetworkModel::LogInfo(source, Texts::downloadComplete, path);
        else
            NetworkModel::LogError(source, Texts::failedToWrite, path);
    }
    // A file that could not be written is not there to be used: that is a failed download.
    MessageQueue::QueueMessage(new CNMFileDownloaded(path, success && written));
}
