/*
 * Turns the files of one content folder into data for display: news texts into HTML, installers
 * and firmware images into entries with a version and a listed mark. ClearContent has to run
 * before AddFile, because it sets the folder, drops old results and, for software and firmware,
 * loads the release list against which AddFile checks each name. AddFile then runs once per file,
 * and its order matters, since a later listed file replaces an earlier one as the current release.
 * Missing files and fields mostly end as empty text or version 0 rather than as errors.
 */
#include "content/KorvaneCacheItems.h"

#include "content/KC_HostSystem.h"
#include "content/KC_InstalledTool.h"

#include <juce_cryptography/juce_cryptography.h>

namespace
{
// Unreadable files read as empty text.
juce::String ReadText(const juce::File& file)
{
    return file.existsAsFile() ? file.loadFileAsString() : juce::String();
}

// Splits at CR, LF or CR LF. Linear in the text's bytes (a news file comes from the server, one long line
// included): CR and LF never occur inside a UTF-8 sequence.
juce::StringArray SplitLines(const juce::String& text)
{
    juce::StringArray lines;
    const char* const bytes = text.toRawUTF8();
    const size_t size = text.getNumBytesAsUTF8();
    size_t start = 0;
    for (size_t i = 0; i < size; ++i)
    {
        if (bytes[i] != '\r' && bytes[i] != '\n')
            continue;
        lines.add(juce::String::fromUTF8(bytes + start, (int) (i - start)));
        // CR LF counts as one break, so "a\r\nb" gives two lines, while "a\n\nb" gives three with
        // an empty one between.
        if (bytes[i] == '\r' && i + 1 < size && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    // Text after the last break is still a line; a text that ends with a break gets no extra empty
    // line.
    if (start < size)
        lines.add(juce::String::fromUTF8(bytes + start, (int) (size - start)));
    return lines;
}

// A decimal number up to the first non-digit; no digit gives 0.
int LeadingNumber(const juce::String& text)
{
    // Signs and blanks are not skipped. FormatDate passes at most four characters, so the value
    // cannot overflow.
    int value = 0;
    for (auto p = text.getCharPointer(); *p >= '0' && *p <= '9'; ++p)
        value = value * 10 + (int) (*p - '0');
    return value;
}

const char* const kMonthNames[] = {
    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"
};
} // namespace

//==============================================================================
BaseKCItem::BaseKCItem(int id, Kind kind, const juce::String& pattern, const juce::String& subfolder,
                       const juce::String& name, const juce::String& description)
    : m_ID(id), m_Kind(kind), m_FilePattern(pattern), m_Subfolder(subfolder), m_Name(name), m_Description(description)
{
}

void BaseKCItem::ClearContent(const juce::File& root, const juce::String& suffix)
{
    // The suffix becomes part of the folder's own name, not a level below it. Overrides call this
    // first, because they read their lists through GetFolder.
    m_Folder = root.getChildFile(m_Subfolder + suffix);
}

//==============================================================================
KC_NewsItem::KC_NewsItem(int id, const juce::String& pattern, const juce::String& subfolder)
    : BaseKCItem(id, KCK_News, pattern, subfolder)
{
}

// Shared by ClearContent and AddFile, so that adding a file replaces the texts of an earlier one
// instead of extending them.
void KC_NewsItem::_ClearTexts()
{
    m_LatestNews.clear();
    m_OlderNews.clear();
    m_AllNews.clear();
    m_FirstTitle.clear();
    m_LeadTitle.clear();
}

void KC_NewsItem::ClearContent(const juce::File& root, const juce::String& suffix)
{
    BaseKCItem::ClearContent(root, suffix);
    m_File = juce::File();
    _ClearTexts();
}

std::vector<KC_NewsItem::NI_Item> KC_NewsItem::ParseBlocks(const juce::String& text)
{
    std::vector<NI_Item> blocks;
    // A block's lines are joined once it ends: appending line by line copies the body again for every line.
    juce::StringArray body;
    // Does nothing to the blocks before the first "#" line, and is called once more after the
    // loop, as no further header closes the last block.
    const auto endBlock = [&] {
        // Lines are joined with nothing between them: "a" and "b" become "ab", so visible breaks
        // have to come from markup in the text.
        if (! blocks.empty())
            blocks.back().body = body.joinIntoString({});
        body.clearQuick();
    };
    for (const auto& line : SplitLines(text))
    {
        // Any line starting with "#" opens a block, whatever its keyword, so a body line cannot
        // begin with that character.
        if (line.startsWithChar('#'))
        {
            endBlock();
            juce::StringArray fields;
            fields.addTokens(line, "|", "");
            // "#NEWS|20240305|Title" fills keyword, date and title in that order. Indexing past
            // the end of a StringArray gives an empty string, so a short header leaves fields
            // empty; a fourth field is ignored.
            blocks.push_back({ fields[0], fields[1], fields[2], {} });
        }
        else if (! blocks.empty())
        {
            body.add(line);
        }
    }
    endBlock();
    return blocks;
}

juce::String KC_NewsItem::FormatDate(const juce::String& date)
{
    const int year = LeadingNumber(date.substring(0, 4));
    const int month = LeadingNumber(date.substring(4, 6));
    const int day = LeadingNumber(date.substring(6, 8));
    // The calendar conversion normalises day 0, month 0 and the like.
    const juce::Time midnight(year, month - 1, day, 0, 0, 0, 0, true);
    return juce::String(midnight.getDayOfMonth()) + " " + kMonthNames[juce::jlimit(0, 11, midnight.getMonth())] + " "
           + juce::String(midnight.getYear());
}

void KC_NewsItem::AddFile(const juce::File& file)
{
    m_File = file;
    const auto text = ReadText(file);
    _ClearTexts();

    // Joined once at the end, for the same reason as a block's lines.
    juce::StringArray all;
    for (const auto& block : ParseBlocks(text))
    {
        // The match is exact, letter case included; blocks with another keyword are left out.
        if (block.keyword != "#NEWS")
            continue;
        // The first title that is not empty, whereas m_LeadTitle is the title of the first news
        // block even when empty. Titles "" and "B" give "B" here and "" there.
        if (m_FirstTitle.isEmpty())
            m_FirstTitle = block.title;
        if (all.isEmpty())
            m_LeadTitle = block.title;
        all.add("<div><h3 style='font-weight:bold;'>" + block.title + "</h3><h5>" + FormatDate(block.date)
                + "</h5><br><br>" + block.body + "</div>");
    }
    if (all.isEmpty())
        return;
    m_AllNews = all.joinIntoString("<hr>");
    // The first block in the file counts as the latest; dates are not compared. With three blocks,
    // the second and third form the older news.
    m_LatestNews = all[0];
    if (all.size() > 1)
        m_OlderNews = "<br>" + all.joinIntoString("<hr>", 1) + "<br>";
}

//==============================================================================
KC_SoftwareItem::KC_SoftwareItem(int id, const juce::String& pattern, const juce::String& subfolder,
                                 const juce::String& name, const juce::String& description, int releaseNotesLink)
    : BaseKCItem(id, KCK_Software, pattern, subfolder, name, description), m_ReleaseNotesLink(releaseNotesLink)
{
}

void KC_SoftwareItem::ClearContent(const juce::File& root, const juce::String& suffix)
{
    BaseKCItem::ClearContent(root, suffix);
    m_Entries.clear();
    m_ReleaseListText.clear();
    m_InstalledApplication = juce::File();
    m_InstalledVersion = KVersion();
    m_CurrentEntry = -1;

    // Read here once, so that AddFile can look names up without opening the list for each file.
    m_ReleaseListText = ReadText(GetFolder().getChildFile(GetListFileName()));

    if (GetID() == ToolItemID)
    {
        const auto installed = KC_InstalledTool::ReadInstalled(root);
        // The record can outlast the program, so the program has to be there too; otherwise the
        // installed version stays 0. The test is exists(), which also accepts a directory, as a
        // macOS application bundle is one.
        if (! installed.IsEmpty() && installed.application.exists())
        {
            m_InstalledApplication = installed.application;
            m_InstalledVersion = KVersion(installed.version);
        }
    }
}

juce::String KC_SoftwareItem::GetListFileName()
{
    return KC_HostSystem::SoftwareListFileName(KC_HostSystem::Current());
}

// A plain text search, not an XML parse: it takes the first "<string>" value after the key. An
// unreadable file gives empty text, so the key is not found and the empty version is returned.
KVersion KC_SoftwareItem::ReadBundleVersion(const juce::File& application)
{
    const auto plist = ReadText(application.getChildFile("Contents").getChildFile("Info.plist"));
    const int key = plist.indexOf("CFBundleShortVersionString");
    // Position 0 is refused along with -1, since in a property list the key follows other markup.
    if (key <= 0)
        return {};
    const int open = plist.indexOf(key, "<string>");
    if (open <= 0)
        return {};
    // 8 is the length of "<string>": with the tag at 100, the version text starts at 108.
    const int close = plist.indexOf(open + 8, "</string>");
    if (close <= 0)
        return {};
    return KVersion(plist.substring(open + 8, close));
}

void KC_SoftwareItem::AddFile(const juce::File& file)
{
    const auto stem = file.getFileNameWithoutExtension();
    // "TarvikSetup_2.05.0012.dmg" loses its extension, and the part after the last underscore,
    // "2.05.0012", is the version. Without an underscore the whole stem is parsed.
    const int underscore = stem.lastIndexOfChar('_');
    KC_Entry entry { file, KVersion(underscore >= 0 ? stem.substring(underscore + 1) : stem),
                     m_ReleaseListText.contains(file.getFileName()) };
    m_Entries.push_back(entry);
    // The last listed file wins. An index is kept rather than a pointer, because push_back may
    // move the entries.
    if (entry.listed)
        m_CurrentEntry = (int) m_Entries.size() - 1;
}

// The pointer leads into m_Entries, so a later AddFile or ClearContent invalidates it.
const KC_Entry* KC_SoftwareItem::GetCurrent() const noexcept
{
    return m_CurrentEntry >= 0 && m_CurrentEntry < (int) m_Entries.size() ? &m_Entries[(size_t) m_CurrentEntry]
                                                                          : nullptr;
}

bool KC_SoftwareItem::IsEntryIntact(int index) const
{
    if (index < 0 || index >= (int) m_Entries.size())
        return false;
    const auto& file = m_Entries[(size_t) index].file;
    // The ending is added to the full name, not exchanged: "a.dmg" is checked against "a.dmg.crc".
    // Without that file the entry does not count as intact.
    const auto checkFile = file.getSiblingFile(file.getFileName() + ".crc");
    if (! file.existsAsFile() || ! checkFile.existsAsFile())
        return false;
    // The hub's check value: the MD5 digest as 32 lower-case hexadecimal digits, nothing around it.
    return juce::MD5(file).toHexString() == checkFile.loadFileAsString();
}

//==============================================================================
KC_FirmwareItem::KC_FirmwareItem(int id, const juce::String& pattern, const juce::String& subfolder,
                                 const juce::String& name, const juce::String& description, int releaseNotesLink)
    : BaseKCItem(id, KCK_Firmware, pattern, subfolder, name, description), m_ReleaseNotesLink(releaseNotesLink)
{
}

void KC_FirmwareItem::ClearContent(const juce::File& root, const juce::String& suffix)
{
    BaseKCItem::ClearContent(root, suffix);
    m_Entries.clear();
    m_CurrentVersion = KVersion();
    // Has to be loaded before the first AddFile, which would otherwise mark no file as listed.
    m_ReleaseListText = ReadText(GetFolder().getChildFile(ListFileName));
}

void KC_FirmwareItem::AddFile(const juce::File& file)
{
    const auto stem = file.getFileNameWithoutExtension();
    // In "KorvaneKL4_V2.05.0012.bcd" the marker is at 10, so the version text starts at 12.
    // Without the upper-case "_V" the text is empty and the version value is 0.
    const int marker = stem.indexOf("_V");
    KC_Entry entry { file, KVersion(marker >= 0 ? stem.substring(marker + 2) : juce::String()),
                     m_ReleaseListText.contains(file.getFileName()) };
    m_Entries.push_back(entry);
    // Unlisted images stay among the entries but leave the current version alone; of several
    // listed ones, the last added sets it.
    if (entry.listed)
        m_CurrentVersion = entry.version;
}
