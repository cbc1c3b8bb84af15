#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

class DownloadRequest;

/** The worker of a large download (installers, firmware images, the help file): connects with retries, copies
    the reply in chunks of at most 512 KiB into the target file and reports progress and the end to its listener,
    on its own thread "Downloader_LargeFile". A reply is accepted only whole: the announced length, or, when none
    is announced, the end of an unbroken stream; never more than MaxBytes, and never so much that the target's
    disk keeps less than MinFreeDiskBytes free. A transfer that breaks off goes on from the bytes the target
    holds (a range request) when the server answers with exactly that range, else it starts over. */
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

    /** Why a transfer failed, as GetFailureReason gives it. */
    struct Reasons
    {
        static const char* const AddressRefused;
        static const char* const NoConnection;
        static const char* const HttpStatus; ///< followed by the status code
        static const char* const CannotCreate;
        static const char* const CannotWrite;
        static const char* const DiskFull;
        static const char* const TooLarge;
        static const char* const LongerThanAnnounced;
        static const char* const Interrupted;
        static const char* const Canceled;
    };

    static constexpr int BufferBytes = 524288;
    static constexpr int WriteBufferBytes = 32768;
    /** Also the longest stall of a reply (under 100 bytes a second) before the transfer counts as broken. */
    static constexpr int ConnectTimeoutMs = 5000;
    /** Reconnections after a refused connection or a broken transfer. */
    static constexpr int MaxRetries = 10;
    static constexpr int RetryWaitMs = 200;
    static constexpr int ChunkPauseMs = 5;
    /** Bytes asked of the stream at once, so that a slow reply shows its progress long before a chunk is full. */
    static constexpr int ReadPieceBytes = 16384;
    /** The largest file taken, announced or not. */
    static constexpr juce::int64 DefaultMaxBytes = (juce::int64) 4 << 30;
    /** Space a download always leaves free on the target's disk, so that the user's own files still fit. */
    static constexpr juce::int64 MinFreeDiskBytes = (juce::int64) 256 * 1024 * 1024;

    explicit Downloader_LargeFile(Listener* listener);
    ~Downloader_LargeFile() override;

    /** Stores the address and the target and starts the thread (not twice while it runs). A target that exists
        is taken as the start of the file and continued when the server allows it. Owner's thread. */
    void Download(const juce::URL& url, const juce::File& target);

    /** Tells the thread to exit and cuts the transfer short; does not wait. Any thread. */
    void Cancel();
    /** Cancel, then wait up to the time-out; true when the thread has ended. */
    bool Stop(int timeoutMs);

    /** The size limit (tests lower it). Before Download. */
    void SetMaxBytes(juce::int64 bytes) noexcept { m_MaxBytes = bytes; }

    const juce::URL& GetURL() const noexcept { return m_URL; }

    /** The most bytes of the file this download has had at once; it never goes back, also when the transfer
        starts over. Any thread. */
    juce::int64 GetBytesReceived() const noexcept { return m_BytesReceived.load(); }

    /** Why the last transfer failed (see Reasons); read it in onFileDownloaded or after the thread ended. */
    const juce::String& GetFailureReason() const noexcept { return m_Reason; }

    void run() override;

private:
    enum class Outcome
    {
        Done,
        Failed,
        Retry
    };

    Outcome _Transfer(DownloadRequest& request, char* buffer, juce::int64 asked);
    Outcome _StartOver(const juce::String& why);
    bool _Write(juce::FileOutputStream& out, const char* bytes, int count);
    void _NoteReceived(juce::int64 bytes);
    void _SetRequest(DownloadRequest* request);

    Listener* const m_pListener;
    juce::URL m_URL;
    juce::File m_Target;
    juce::int64 m_MaxBytes = DefaultMaxBytes;

    // The worker's own while it runs.
    juce::String m_Reason;
    juce::int64 m_Skipped = 0; // received at the start of the file but not stored (a leading CR LF)

    std::atomic<juce::int64> m_BytesReceived { 0 };

    juce::CriticalSection m_RequestLock; // guards m_pRequest against Cancel
    DownloadRequest* m_pRequest = nullptr;

    JUCE_DECLARE_NON_COPYABLE(Downloader_LargeFile)
};
