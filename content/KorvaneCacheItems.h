#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

#include "content/KVersion.h"

/** One item of the content cache: a kind of downloaded content, the folder it lies in and what was read
    from it. Items are filled once by the scan thread and then only read on the message thread; the cache
    swaps a whole new set in, so a reader never sees an item being rebuilt. */
class BaseKCItem
{
public:
    enum Kind
    {
        KCK_News = 0,
        KCK_Software = 1,
        KCK_Firmware = 2
    };

    BaseKCItem(int id, Kind kind, const juce::String& pattern, const juce::String& subfolder,
               const juce::String& name = {}, const juce::String& description = {});
    virtual ~BaseKCItem() = default;

    /** Chooses the folder (root / (subfolder + suffix)) and forgets what was read before. */
    virtual void ClearContent(const juce::File& root, const juce::String& suffix);
    /** Reads one file of the item's folder. */
    virtual void AddFile(const juce::File& file) = 0;

    int GetID() const noexcept { return m_ID; }
    Kind GetKind() const noexcept { return m_Kind; }
    const juce::String& GetFilePattern() const noexcept { return m_FilePattern; }
    const juce::String& GetSubfolder() const noexcept { return m_Subfolder; }
    const juce::String& GetName() const noexcept { return m_Name; }
    const juce::String& GetDescription() const noexcept { return m_Description; }
    const juce::File& GetFolder() const noexcept { return m_Folder; }

private:
    const int m_ID;
    const Kind m_Kind;
    const juce::String m_FilePattern, m_Subfolder, m_Name, m_Description;
    juce::File m_Folder;

    JUCE_DECLARE_NON_COPYABLE(BaseKCItem)
};

/** A news or release-notes text: its "#NEWS" blocks turned into HTML. */
class KC_NewsItem : public BaseKCItem
{
public:
    /** One block of a news file: the fields of its "#" line and its body lines joined. */
    struct NI_Item
    {
        juce::String keyword, date, title, body;
    };

    KC_NewsItem(int id, const juce::String& pattern, const juce::String& subfolder);

    void ClearContent(const juce::File& root, const juce::String& suffix) override;
    void AddFile(const juce::File& file) override;

    /** Splits a news text into its blocks; lines before the first "#" line are dropped. */
    static std::vector<NI_Item> ParseBlocks(const juce::String& text);
    /** A block's date "YYYYMMDD" as "5 Mar 2024", normalised by the calendar. */
    static juce::String FormatDate(const juce::String& date);

    const juce::File& GetFile() const noexcept { return m_File; }
    const juce::String& GetLatestNews() const noexcept { return m_LatestNews; }
    const juce::String& GetOlderNews() const noexcept { return m_OlderNews; }
    const juce::String& GetAllNews() const noexcept { return m_AllNews; }
    const juce::String& GetFirstTitle() const noexcept { return m_FirstTitle; }
    const juce::String& GetLeadTitle() const noexcept { return m_LeadTitle; }

private:
    void _ClearTexts();

    juce::File m_File;
    juce::String m_LatestNews, m_OlderNews, m_AllNews, m_FirstTitle, m_LeadTitle;
};

/** One installer or firmware file of a software or firmware item. */
struct KC_Entry
{
    juce::File file;
    KVersion version;
    bool listed = false; // the item's release list names the file
};

/** The configuration tool's installers: the files, which one the release list names, and the program and
    version of the tool installed on this computer, as the installer recorded them (KC_InstalledTool). */
class KC_SoftwareItem : public BaseKCItem
{
public:
    /** The software list of this system (KC_HostSystem). */
    static juce::String GetListFileName();
    /** The item whose installed version is looked up. */
    static constexpr int ToolItemID = 10;

    KC_SoftwareItem(int id, const juce::String& pattern, const juce::String& subfolder, const juce::String& name,
                    const juce::String& description, int releaseNotesLink);

    void ClearContent(const juce::File& root, const juce::String& suffix) override;
    void AddFile(const juce::File& file) override;

    /** The version of an application bundle from its "Contents/Info.plist"; empty when it cannot be read. */
    static KVersion ReadBundleVersion(const juce::File& application);

    /** True when the entry exists and its MD5 digest equals the check value that came with the release list
        (the file's name + ".crc" beside it). Reads the whole file. */
    bool IsEntryIntact(int index) const;

    int GetReleaseNotesLink() const noexcept { return m_ReleaseNotesLink; }
    const std::vector<KC_Entry>& GetEntries() const noexcept { return m_Entries; }
    const juce::String& GetReleaseListText() const noexcept { return m_ReleaseListText; }
    const juce::File& GetInstalledApplication() const noexcept { return m_InstalledApplication; }
    const KVersion& GetInstalledVersion() const noexcept { return m_InstalledVersion; }
    int GetCurrentEntry() const noexcept { return m_CurrentEntry; }
    /** The current entry when it is valid, else null. */
    const KC_Entry* GetCurrent() const noexcept;

private:
    const int m_ReleaseNotesLink;
    std::vector<KC_Entry> m_Entries;
    juce::String m_ReleaseListText;
    juce::File m_InstalledApplication;
    KVersion m_InstalledVersion;
    int m_CurrentEntry = -1;
};

/** The firmware images of one device model and the version the release list names. */
class KC_FirmwareItem : public BaseKCItem
{
public:
    static constexpr const char* ListFileName = "korvanefirmwares.txt";

    KC_FirmwareItem(int id, const juce::String& pattern, const juce::String& subfolder, const juce::String& name,
                    const juce::String& description, int releaseNotesLink);

    void ClearContent(const juce::File& root, const juce::String& suffix) override;
    void AddFile(const juce::File& file) override;

    int GetReleaseNotesLink() const noexcept { return m_ReleaseNotesLink; }
    const std::vector<KC_Entry>& GetEntries() const noexcept { return m_Entries; }
    const juce::String& GetReleaseListText() const noexcept { return m_ReleaseListText; }
    const KVersion& GetCurrentVersion() const noexcept { return m_CurrentVersion; }

private:
    const int m_ReleaseNotesLink;
    std::vector<KC_Entry> m_Entries;
    juce::String m_ReleaseListText;
    KVersion m_CurrentVersion;
};
