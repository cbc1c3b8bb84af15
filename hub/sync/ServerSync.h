#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>
#include <vector>

class BaseDownloader;
class DovrelSettings;
class MessageBaseClass;

/** The hub's synchronisation with the maker's download service. A pass runs on the thread "ServerSync": it
    fetches the news, the help file's check value and the software and firmware lists; for each changed list
    the listed files' check values; for each changed check value the file itself; and only when every download
    of the pass succeeded it moves the new files into the working mode's cache folders. Progress and the result
    go to the tray as bus messages. One instance, owned by the tray (m_pInstance). Sync, the hourly timer,
    Cleanup and the destructor run on the message thread; a restart cancels a running pass without killing it. */
class ServerSync : public juce::Thread, private juce::Timer
{
public:
    static constexpr int HourMs = 3600000;
    static constexpr int StopTimeoutMs = 10000;
    static constexpr int WaveWaitMs = 200;
    /** The wait while a wave still has downloads to start, so each starts soon after a place is free. */
    static constexpr int StartWaitMs = 5;
    static constexpr int UnknownStageWaitMs = 1000;
    static constexpr int InstallerPauseMs = 15000;
    /** Entries taken from one list; the rest are left out. */
    static constexpr int MaxListEntries = 1000;
    /** Transfers of the second and third wave running at once. */
    static constexpr int MaxRunningDownloads = 4;
    /** The longest file name a list may name, in bytes; its ".crc", ".tmp" and backup names must still fit. */
    static constexpr int MaxNameLength = 200;

    /** The progress texts. */
    struct Texts
    {
        static const char* const CheckingServer;
        static const char* const Downloading;
        static const char* const Finalizing;
    };

    /** The ids of the pass's downloaders: what a finished one leads to. */
    enum DownloaderID
    {
        DID_News = 0,
        DID_HelpCheckValue = 1,
        DID_SoftwareList = 2,
        DID_FirmwareList = 3,
        DID_HelpFile = 4,
        DID_SoftwareCheckValue = 5,
        DID_FirmwareCheckValue = 6,
        DID_Installer = 7,
        DID_FirmwareImage = 8
    };

    /** Passes work in the cache folders of the maker folder; none (an unusable folder) allows no pass. The
        settings give the download service's address at each Sync; without them the default one is used. */
    explicit ServerSync(const juce::File& makerFolder, DovrelSettings* settings = nullptr);
    ~ServerSync() override;

    /** Cancels a running pass and starts a new one with the folders of the current working mode; the hourly
        restart counts from now. An address that is neither HTTPS nor plain HTTP to a loopback address starts
        no pass. */
    void Sync();

    /** Stops a running pass (logging "Cancel"): its waits end and its transfers are cut short; then the
        pass's downloaders and its temporary folder are deleted. */
    void Cleanup();

    /** Whether a list's third field may name a file of the pass: a plain file name (KFileNames) of at most
        MaxNameLength bytes, without ":" or "..", and not a check value, backup or temporary name (".crc",
        ".bak", ".tmp") nor one of the pass's fixed files. */
    static bool IsUsableName(const juce::String& name);

    /** The fields of a list line, split at every ";" without quoting. */
    static juce::StringArray SplitFields(const juce::String& line);

    /** The entries taken from one list (MaxListEntries unless a test lowers it). Before Sync. */
    void SetListLimit(int entries) noexcept { m_ListLimit = entries; }
    /** The period of the regular restart (HourMs unless a test lowers it). Before Sync. */
    void SetRestartPeriod(int milliseconds) noexcept { m_RestartPeriodMs = milliseconds; }

    /** Passes started so far. */
    int GetPassCount() const noexcept { return m_PassCount.load(); }
    const juce::File& GetMakerFolder() const noexcept { return m_MakerFolder; }
    /** The installed tool's version the last pass read; empty until one was found. */
    juce::String GetInstalledVersion() const;

    void run() override;

    /** 0 none or ended, 1 to 5 the stage of the running pass. */
    std::atomic<int> m_iStage { 0 };

    static ServerSync* m_pInstance;

private:
    using Wave = std::vector<std::unique_ptr<BaseDownloader>>;

    /** Restarts, unless the running pass has gained bytes or finished downloads since the last tick: a
        restart would throw away what a slow pass has fetched, and it would never end. */
    void timerCallback() override;

    static void _Post(MessageBaseClass* message);
    void _PostProgress(int percent, const char* text);
    bool _HasWaitingDownloads();
    bool _PrepareFolders();
    void _ReadInstalledVersion();

    void _Stage1();
    void _Stage2();
    void _Stage3();
    void _Stage4();
    /** True when the pass ends with the pause after a new installer. */
    bool _Stage5();

    void _StartMore(Wave& wave);
    bool _AllFinished(const Wave& wave) const;
    float _SumOfProgress(const Wave& wave) const;
    /** Logs and reports the first failed downloader; false when none failed. */
    bool _ReportFailure(const Wave& wave);
    /** Notes what the pass's downloads have got so far, for the regular restart. */
    void _NoteProgress();
    void _AddListEntries(const BaseDownloader& list, int id, const juce::URL& base, const juce::File& reference);
    void _CancelDownloaders();

    const juce::File m_MakerFolder;
    DovrelSettings* const m_pSettings;
    std::atomic<int> m_PassCount { 0 };
    int m_ListLimit = MaxListEntries;
    int m_RestartPeriodMs = HourMs;
    // Bytes and finished downloads of the running pass: grows while it makes progress. Set by the pass thread,
    // read by the timer.
    std::atomic<juce::int64> m_PassProgress { 0 };
    juce::int64 m_ProgressAtTick = 0; // message thread

    // Chosen by Sync on the message thread while no pass runs; read by the pass.
    juce::File m_TempFolder, m_NewsFolder, m_HelpFolder, m_SoftwareFolder, m_FirmwareFolder;
    juce::URL m_ServiceURL, m_HelpURL, m_SoftwareURL, m_FirmwareURL;

    mutable juce::CriticalSection m_VersionLock; // guards m_InstalledVersion
    juce::String m_InstalledVersion;

    juce::CriticalSection m_Lock; // guards the waves, the changed list and the pass's names
    Wave m_FirstWave, m_SecondWave, m_ThirdWave;
    std::vector<BaseDownloader*> m_Changed;
    size_t m_NextToStart = 0;      // in the running second or third wave
    juce::StringArray m_PassNames; // local files of the pass, so no two downloaders share one

    // The pass thread's last progress report.
    int m_LastPercent = -1;
    const char* m_pLastText = nullptr;

    JUCE_DECLARE_NON_COPYABLE(ServerSync)
};
