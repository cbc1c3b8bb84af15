#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

class DownloadRequest;

/** The worker of a small text download (lists, check values, news): reads the whole reply of a 200 answer, up
    to MaxBytes and within TotalTimeoutMs, and when it is a plausible text, keeps the old target as its ".bak" and
    writes the text with CR LF line ends; on its own thread "Downloader_SmallFile". A rejected reply leaves both
    files untouched. */
class Downloader_SmallFile : public juce::Thread
{
public:
    /** Called on the worker thread. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void onFileDownloaded(Downloader_SmallFile* worker, bool success) = 0;
    };

    /** Why a download failed, as GetFailureReason gives it. */
    struct Reasons
    {
        static const char* const NoReply;
        static const char* const HttpStatus; ///< followed by the status code
        static const char* const TooLarge;
        static const char* const TimedOut;
        static const char* const Interrupted;
        static const char* const Canceled;
        static const char* const NotText;
        static const char* const CannotWrite;
    };

    /** The largest reply taken. */
    static constexpr int MaxBytes = 1 << 20;
    /** The longest wait for a connection, and for a reply that stalls (under 100 bytes a second). */
    static constexpr int StallTimeoutMs = 10000;
    /** The longest a whole download may take, however slowly its bytes keep coming. */
    static constexpr int TotalTimeoutMs = 60000;
    /** Bytes asked of the stream at once: a slow reply returns often enough for the overall time-out. */
    static constexpr int ReadPieceBytes = 512;

    explicit Downloader_SmallFile(Listener* listener);
    ~Downloader_SmallFile() override;

    /** Stores the address and the target and starts the thread (not twice while it runs). Owner's thread. */
    void Download(const juce::URL& url, const juce::File& target);

    /** Tells the thread to exit and cuts the transfer short; does not wait. Any thread. */
    void Cancel();
    /** Cancel, then wait up to the time-out; true when the thread has ended. */
    bool Stop(int timeoutMs);

    /** The time-outs (tests lower them). Before Download. */
    void SetTimeouts(int stallMs, int totalMs) noexcept
    {
        m_StallTimeoutMs = stallMs;
        m_TotalTimeoutMs = totalMs;
    }

    /** The bytes of the reply read so far. Any thread. */
    juce::int64 GetBytesReceived() const noexcept { return m_BytesReceived.load(); }
    /** Why the last download failed (see Reasons); read it in onFileDownloaded or after the thread ended. */
    const juce::String& GetFailureReason() const noexcept { return m_Reason; }

    /** Whether a reply's text may replace the target: not empty, no HTML page, and for a check value (".crc")
        exactly 32 lower-case hexadecimal digits. */
    static bool IsAcceptable(const juce::String& text, const juce::File& target);
    /** The backup of a target: its extension replaced by ".bak"; none when that is no plain name. */
    static juce::File GetBackupFile(const juce::File& target);

    void run() override;

private:
    bool _Fetch(juce::MemoryBlock& bytes);
    bool _Store(const juce::MemoryBlock& bytes);
    void _SetRequest(DownloadRequest* request);

    Listener* const m_pListener;
    juce::URL m_URL;
    juce::File m_Target;
    int m_StallTimeoutMs = StallTimeoutMs;
    int m_TotalTimeoutMs = TotalTimeoutMs;

    juce::String m_Reason; // the worker's own while it runs
    std::atomic<juce::int64> m_BytesReceived { 0 };

    juce::CriticalSection m_RequestLock; // guards m_pRequest against Cancel
    DownloadRequest* m_pRequest = nullptr;

    JUCE_DECLARE_NON_COPYABLE(Downloader_SmallFile)
};
