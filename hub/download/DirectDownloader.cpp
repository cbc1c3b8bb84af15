/*
 * Passes the address and the local file straight to the small-file worker, whose single callback
 * becomes the polled status.
 */
#include "hub/download/DirectDownloader.h"

DirectDownloader::DirectDownloader(int id, const juce::String& name, const juce::URL& baseURL, const juce::File& folder,
                                   const juce::File& referenceFolder)
    : BaseDownloader(id, name, folder, referenceFolder),
      m_RemoteURL(baseURL.getChildURL(juce::URL::addEscapeChars(name, false)))
{
    _SetAddress(m_RemoteURL);
}

DirectDownloader::~DirectDownloader()
{
    m_Worker.Stop(StopTimeoutMs);
}

void DirectDownloader::Start()
{
    _ResetStatus();
    if (! _RefuseUnusableName())
        m_Worker.Download(m_RemoteURL, GetLocalFile());
}

void DirectDownloader::onFileDownloaded(Downloader_SmallFile* worker, bool success)
{
    // No progress arrives before the end, so the value jumps from its reset state to 1, after a
    // failure too.
    _SetProgress(1.0f);
    _Finish(success, worker->GetFailureReason());
}
