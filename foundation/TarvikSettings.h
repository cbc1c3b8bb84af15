#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** The configuration tool's per-user settings: an XML properties file in the maker's folder of the user's
    application-data folder, the in-memory recent-files list and two developer values that live for one run.
    One store per process (m_pInstance), owned by the application object; the document and the network model
    reach it through the static operations, which do nothing (or answer the default) without a store.
    Every setter saves the file at once, unless saves are held. Message thread only. */
class TarvikSettings : public juce::ApplicationProperties
{
public:
    /** The keys, as stored in the file. "newshashcode" is followed by the working mode in decimal. */
    struct Keys
    {
        static const char* const LastFile;
        static const char* const RecentFiles;
        static const char* const HelpDataFile;
        static const char* const FileDialogSort;
        static const char* const NetworkInterfaces;
        static const char* const NetworkInterfacesOff;
        static const char* const AdvancedMode;
        static const char* const LibraryDirectory;
        static const char* const MainWindowPosition;
        static const char* const DiagnosticsWindowPosition;
        static const char* const DiagnosticsGridSettings;
        static const char* const DiagnosticsHiddenMessages;
        static const char* const DiagnosticsHiddenDevices;
        static const char* const AutoLoad;
        static const char* const ShowHelpOverlayAtStartup;
        static const char* const PreviousAppVersion;
        static const char* const NetworkGroup;
        static const char* const ExportCFile;
        static const char* const SupportFile;
        static const char* const CustomFirmwareFile;
        static const char* const NewsHashCodePrefix;
    };

    static constexpr int MaxRecentFiles = 10;

    /** Publishes the store as m_pInstance and resets the developer values; no file is chosen yet. */
    TarvikSettings();
    ~TarvikSettings();

    /** The tool's file options: "Tarvik.settings" in the folder "Korvane" of the user's application-data
        folder, XML, saved 3000 ms after a change. */
    static juce::PropertiesFile::Options GetDefaultOptions();

    /** Chooses the settings file, as the base does; a file that is no regular file, too large or nested too
        deep to be the tool's own is first moved aside (to the suffix ".damaged") and logged, so that the store
        starts from defaults; a file that is a link is read and saved through it (KSettingsFile). */
    void setStorageParameters(const juce::PropertiesFile::Options& options);

    /** True when the file is absent or fit to read: a regular file within the size and nesting limits. */
    static bool IsReadableSettingsFile(const juce::File& file);

    /** Saves the file if a value changed, or later when saves are held. */
    void Save();

    /** While saves are held, the setters and Save only change the values; ReleaseSaves then saves once. Each
        save syncs the file to the disk, which a program building its first window should not wait for. */
    void HoldSaves() noexcept { m_SavesHeld = true; }
    void ReleaseSaves();

    /** Reads "recentfiles" into the recent-files list (one path a line, at most 10). */
    void ReadRecentFiles();
    const juce::StringArray& GetRecentFiles() const noexcept { return m_RecentFiles; }

    static void SetLastFile(const juce::String& path);
    static void SetHelpDataFile(const juce::String& path);

    static void SetFileDialogSortOrder(int column, bool descending);
    /** The stored sort order: the column before the first "|", descending unless the second part is "0". */
    static void GetFileDialogSortOrder(int& column, bool& descending);

    /** The inclusion list older versions stored: the selected adapter full names, empty for every interface.
        It is honoured only until a list of interfaces turned off is stored. */
    static juce::StringArray GetNetworkInterfaces();
    static void SetNetworkInterfaces(const juce::StringArray& fullNames);

    /** The adapter full names the user turned off; every other interface, also one that appears later, is
        searched. Storing it (even empty) retires the older inclusion list. */
    static juce::StringArray GetNetworkInterfacesOff();
    static void SetNetworkInterfacesOff(const juce::StringArray& fullNames);
    /** Whether a list of interfaces turned off has been stored. */
    static bool HasNetworkInterfacesOff();
    /** Forgets both lists: every interface is searched. */
    static void ClearNetworkInterfaceChoice();

    static void SetAdvancedMode(bool advanced);

    /** The library folder's path; the default "Tarvik" folder in the documents folder replaces an empty value
        and the folder of older versions, and is stored. Not created here. */
    static juce::String GetLibraryDirectory();
    static void SetLibraryDirectory(const juce::String& path);

    /** The library folder when its path is absolute, else none. */
    static juce::File GetLibraryFolder();

    /** "RemoteConfigCache" in the library folder. */
    static juce::File GetRemoteConfigurationCacheDirectory();

    /** The default library folder and the one older versions used, both in the documents folder. */
    static juce::File GetDefaultLibraryDirectory();
    static juce::File GetLegacyLibraryDirectory();

    static TarvikSettings* m_pInstance;
    /** Developer values edited in the preferences; never stored. */
    static int m_FileTransferChunkDelayMs;
    static int m_HeapStatCollectionCycleTimeSec;

private:
    static juce::PropertiesFile* _UserSettings();
    static void _Store(const juce::String& key, const juce::var& value);

    juce::StringArray m_RecentFiles;
    bool m_SavesHeld = false;

    JUCE_DECLARE_NON_COPYABLE(TarvikSettings)
};
