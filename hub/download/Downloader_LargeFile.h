#pragma once

#include <juce_core/juce_core.h>

#include <memory>

class DownloadRequest;

/** The worker of a large download (installers, firmware images, the help file): connects with retries, copies
    the reply in chunks of at most 512 KiB into the target file (appending) and reports progress and the end to
    its listener, on its own thread "Downloader_LargeFile". A reply is accepted only whole: the announced
    length, or, when none is announced, the end of an unbroken stream; never more than MaxBytes. */
class Downloader_LargeFile : public juce::Thread
{
public:
    /** Called on the worker thread. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void onFileDownloaded(Downloader_LargeFile* worker, bool success) = 0;
        virtual void onDownloadedProgress(Downloader_LargeFile* worker, float fraction) = 0;
    };

    static constexpr int BufferBytes = 524288;
    static constexpr int WriteBufferBytes = 32768;
    static constexpr int ConnectTimeoutMs = 5000;
    static constexpr int MaxRetries = 10;
    static constexpr int RetryWaitMs = 200;
    static constexpr int ChunkPauseMs = 5;
    /** The largest file taken, announced or not. */
    static constexpr juce::int64 DefaultMaxBytes = (juce::int64) 4 << 30;

    explicit Downloader_LargeFile(Listener* listener);
    ~Downloader_LargeFile() override;

    /** Stores the address and the target and starts the thread (not twice while it runs). Owner's thread. */
    void Download(const juce::URL& url, const juce::File& target);

    /** Tells the thread to exit and cuts the transfer short; does not wait. Any thread. */
    void Cancel();
    /** Cancel, then wait up to the time-out; true when the thread has ended. */
    bool Stop(int timeoutMs);

    /** The size limit (tests lower it). Before Download. */
    void SetMaxBytes(juce::int64 bytes) noexcept { m_MaxBytes = bytes; }

    const juce::URL& GetURL() const noexcept { return m_URL; }

    void run() override;

private:
    bool _Transfer(DownloadRequest& request, char* buffer);
    void _SetRequest(DownloadRequest* request);

    Listener* const m_pListener;
    juce::URL m_URL;
    juce::File m_Target;
    juce::int64 m_MaxBytes = DefaultMaxBytes;

    juce::CriticalSection m_RequestLock; // guards m_pRequest against Cancel
    DownloadRequest* m_pRequest = nullptr;

    JUCE_DECLARE_NON_COPYABLE(Downloader_LargeFile)
};
