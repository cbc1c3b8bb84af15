#pragma once

#include "hub/download/BaseDownloader.h"
#include "hub/download/Downloader_LargeFile.h"

/** A large file (installer, firmware image, help file): fetched into "<local file>.tmp" and copied into place
    only when its MD5 digest equals the check value beside the local file ("<local file>.crc"); a failed download
    leaves no temporary file. Owner's thread; the results come from the worker thread. */
class CRCDownloader : public BaseDownloader, private Downloader_LargeFile::Listener
{
public:
    static constexpr int StopTimeoutMs = 6000;

    /** The remote file is `name` under `baseURL`. */
    CRCDownloader(int id, const juce::String& name, const juce::URL& baseURL, const juce::File& folder,
                  const juce::File& referenceFolder);
    ~CRCDownloader() override;

    void Start() override;
    /** Always false: a file that passed its check replaces the reference copy. */
    bool CompareToLocal() override { return false; }
    void Cancel() override { m_Worker.Cancel(); }
    juce::int64 GetBytesReceived() const override { return m_Worker.GetBytesReceived(); }

    const juce::URL& GetRemoteURL() const noexcept { return m_RemoteURL; }
    const juce::File& GetTempFile() const noexcept { return m_TempFile; }
    Downloader_LargeFile& GetWorker() noexcept { return m_Worker; }

    /** The MD5 digest of a file as 32 lower-case hexadecimal digits, read in 512-byte blocks; empty when the
        file cannot be read. */
    static juce::String Digest(const juce::File& file);

private:
    void onFileDownloaded(Downloader_LargeFile* worker, bool success) override;
    void onDownloadedProgress(Downloader_LargeFile* worker, float fraction) override;
    /** Empty when the file passed its check, else the reason. */
    juce::String _Check();

    Downloader_LargeFile m_Worker { this };
    const juce::URL m_RemoteURL;
    const juce::File m_TempFile;
};
