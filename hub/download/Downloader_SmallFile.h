#pragma once

#include <juce_core/juce_core.h>

class DownloadRequest;

/** The worker of a small text download (lists, check values, news): reads the whole reply of a 200 answer, up
    to MaxBytes, and when it is a plausible text, keeps the old target as its ".bak" and writes the text with
    CR LF line ends; on its own thread "Downloader_SmallFile". A rejected reply leaves both files untouched. */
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

    /** The largest reply taken. */
    static constexpr int MaxBytes = 1 << 20;

    explicit Downloader_SmallFile(Listener* listener);
    ~Downloader_SmallFile() override;

    /** Stores the address and the target and starts the thread (not twice while it runs). Owner's thread. */
    void Download(const juce::URL& url, const juce::File& target);

    /** Tells the thread to exit and cuts the transfer short; does not wait. Any thread. */
    void Cancel();
    /** Cancel, then wait up to the time-out; true when the thread has ended. */
    bool Stop(int timeoutMs);

    /** Whether a reply's text may replace the target: not empty, no HTML page, and for a check value (".crc")
        exactly 32 lower-case hexadecimal digits. */
    static bool IsAcceptable(const juce::String& text, const juce::File& target);
    /** The backup of a target: its extension replaced by ".bak". */
    static juce::File GetBackupFile(const juce::File& target);

    void run() override;

private:
    bool _Fetch(juce::MemoryBlock& bytes);
    void _SetRequest(DownloadRequest* request);

    Listener* const m_pListener;
    juce::URL m_URL;
    juce::File m_Target;

    juce::CriticalSection m_RequestLock; // guards m_pRequest against Cancel
    DownloadRequest* m_pRequest = nullptr;

    JUCE_DECLARE_NON_COPYABLE(Downloader_SmallFile)
};
