#pragma once

#include "hub/download/BaseDownloader.h"
#include "hub/download/Downloader_SmallFile.h"

/** A small text file (a list or a check value) written in place, the previous one kept as its ".bak".
    Owner's thread; the result comes from the worker thread. */
class DirectDownloader : public BaseDownloader, private Downloader_SmallFile::Listener
{
public:
    static constexpr int StopTimeoutMs = 10000;

    /** The remote file is `name` under `baseURL`. */
    DirectDownloader(int id, const juce::String& name, const juce::URL& baseURL, const juce::File& folder,
                     const juce::File& referenceFolder);
    ~DirectDownloader() override;

    void Start() override;
    bool CompareToLocal() override { return _LocalEqualsReference(); }
    void Cancel() override { m_Worker.Cancel(); }
    juce::int64 GetBytesReceived() const override { return m_Worker.GetBytesReceived(); }
    Downloader_SmallFile& GetWorker() noexcept { return m_Worker; }

    const juce::URL& GetRemoteURL() const noexcept { return m_RemoteURL; }

private:
    void onFileDownloaded(Downloader_SmallFile* worker, bool success) override;

    Downloader_SmallFile m_Worker { this };
    const juce::URL m_RemoteURL;
};
