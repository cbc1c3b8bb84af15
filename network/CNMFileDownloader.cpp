#include "network/CNMFileDownloader.h"

#include "foundation/MessageQueue.h"
#include "network/CNMWrapperMessages.h"
#include "network/NetworkModel.h"

namespace
{
namespace Texts
{
const char* const downloadComplete = "Download complete";
const char* const failedToWrite = "Failed to write file";
} // namespace Texts
} // namespace

CNMFileDownloader::CNMFileDownloader(CNM::Engine* engine) : CNM::FileDownload(engine, this) {}

CNMFileDownloader::~CNMFileDownloader()
{
    // The download thread calls back into this object: stop it before the identifiers go.
    stopThread(5000);
    const juce::ScopedLock sl(m_Lock);
    m_Identifiers.clear();
}

CNMFileDownloader::TaskDownloadIdentifier* CNMFileDownloader::AddDestination(const juce::String& path)
{
    const juce::ScopedLock sl(m_Lock);
    for (auto* identifier : m_Identifiers)
        if (identifier->path.equalsIgnoreCase(path))
            return nullptr;
    return m_Identifiers.add(new TaskDownloadIdentifier { path });
}

void CNMFileDownloader::RemoveDestination(TaskDownloadIdentifier* identifier)
{
    const juce::ScopedLock sl(m_Lock);
    m_Identifiers.removeObject(identifier);
}

bool CNMFileDownloader::HasDestination(const juce::String& path) const
{
    const juce::ScopedLock sl(m_Lock);
    for (auto* identifier : m_Identifiers)
        if (identifier->path.equalsIgnoreCase(path))
            return true;
    return false;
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
        if (identifier == nullptr || ! m_Identifiers.contains(identifier))
            return; // cancelled, or not ours
        path = identifier->path;
        m_Identifiers.removeObject(identifier);
    }

    bool written = false;
    if (success)
    {
        const juce::File destination(path);
        const auto size = static_cast<size_t>(task->received);
        written = destination.getParentDirectory().createDirectory()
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
