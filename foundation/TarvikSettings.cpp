/*
 * Keeps the user's settings in a JUCE properties file and gives the program static functions to
 * read and change them. Static setters pass through _Store, which sets the value and then calls
 * Save; getters read the properties again on each call and fall back to a default. Until
 * setStorageParameters has run there is no file, and _UserSettings answers null. The recent files
 * are also held in memory, and SetLastFile writes that copy back whole, so ReadRecentFiles must
 * run before it or the stored list is lost.
 */
#include "foundation/TarvikSettings.h"

#include "foundation/KSettingsFile.h"
#include "foundation/KUserFolders.h"

// These strings are part of the file format: after a change to one, the value a user has already
// stored under the old key is no longer found.
const char* const TarvikSettings::Keys::LastFile = "lastfile";
const char* const TarvikSettings::Keys::RecentFiles = "recentfiles";
const char* const TarvikSettings::Keys::HelpDataFile = "helpdatafile";
const char* const TarvikSettings::Keys::FileDialogSort = "filedialogsort";
const char* const TarvikSettings::Keys::NetworkInterfaces = "networkinterfaces";
const char* const TarvikSettings::Keys::NetworkInterfacesOff = "networkinterfacesoff";
const char* const TarvikSettings::Keys::AdvancedMode = "advancedmode";
const char* const TarvikSettings::Keys::LibraryDirectory = "libdir";
const char* const TarvikSettings::Keys::MainWindowPosition = "mainwinpos";
const char* const TarvikSettings::Keys::DiagnosticsWindowPosition = "diagwinpos";
const char* const TarvikSettings::Keys::DiagnosticsGridSettings = "diaggridsettings";
const char* const TarvikSettings::Keys::DiagnosticsHiddenMessages = "diaghiddenmessages";
const char* const TarvikSettings::Keys::DiagnosticsHiddenDevices = "diaghiddendevices";
const char* const TarvikSettings::Keys::AutoLoad = "autoload";
const char* const TarvikSettings::Keys::ShowHelpOverlayAtStartup = "showhelpoverlayatstartup";
const char* const TarvikSettings::Keys::PreviousAppVersion = "prevAppVersion";
const char* const TarvikSettings::Keys::NetworkGroup = "nwgroup";
const char* const TarvikSettings::Keys::ExportCFile = "exportcfile";
const char* const TarvikSettings::Keys::SupportFile = "supportfile";
const char* const TarvikSettings::Keys::CustomFirmwareFile = "customfirmwarefile";
const char* const TarvikSettings::Keys::NewsHashCodePrefix = "newshashcode";

TarvikSettings* TarvikSettings::m_pInstance = nullptr;
int TarvikSettings::m_FileTransferChunkDelayMs = 0;
int TarvikSettings::m_HeapStatCollectionCycleTimeSec = 30;

namespace
{
const char* const kMakerFolder = "Korvane";
const char* const kApplicationName = "Tarvik";
const char* const kFileSuffix = "settings";
const char* const kLibraryFolder = "Tarvik";
// What older versions called the tool. It must differ from the current name by more than letter case: on
// file systems that ignore case, "TARVIK" would be the current library folder itself.
const char* const kLegacyLibraryFolder = "Tarvik Tool";
const char* const kRemoteConfigCacheFolder = "RemoteConfigCache";
const char* const kListSeparator = "|";
constexpr int kSaveDelayMs = 3000;
} // namespace

TarvikSettings::TarvikSettings()
{
    // The developer values are static and would otherwise keep what was set during the life of an
    // earlier store.
    m_FileTransferChunkDelayMs = 0;
    m_HeapStatCollectionCycleTimeSec = 30;
    m_pInstance = this;
}

TarvikSettings::~TarvikSettings()
{
    // A store that is no longer the published one must not withdraw its successor.
    if (m_pInstance == this)
        m_pInstance = nullptr;
}

juce::PropertiesFile::Options TarvikSettings::GetDefaultOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = kApplicationName;
    options.filenameSuffix = kFileSuffix;
    // An absolute folder: the user's application-data folder (the XDG configuration folder on Linux,
    // the roaming folder on Windows) rather than the framework's dot-folder in the home folder.
    options.folderName = KUserFolders::ApplicationData().getChildFile(kMakerFolder).getFullPathName();
    // JUCE expects a value here on macOS, but the absolute folderName replaces the path built from
    // it.
    options.osxLibrarySubFolder = "Preferences";
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    // With a positive delay the properties file also saves itself from a timer, so a value set on
    // it directly, without Save, still reaches the disk.
    options.millisecondsBeforeSaving = kSaveDelayMs;
    options.commonToAllUsers = false;
    // Keys must match in letter case too, for example "prevAppVersion".
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.processLock = nullptr;
    return options;
}

bool TarvikSettings::IsReadableSettingsFile(const juce::File& file)
{
    // Check answers with a text; an empty one means it has no objection.
    return KSettingsFile::Check(file).isEmpty();
}

void TarvikSettings::setStorageParameters(const juce::PropertiesFile::Options& options)
{
    // Prepare must come first, since the base opens the file with these options on the first
    // getUserSettings. The base's function is not virtual, so a call through a base reference
    // would skip Prepare.
    juce::ApplicationProperties::setStorageParameters(KSettingsFile::Prepare(options, kApplicationName));
}

void TarvikSettings::ReadRecentFiles()
{
    m_RecentFiles.clear();
    juce::StringArray lines;
    if (auto* settings = getUserSettings())
        lines.addLines(settings->getValue(Keys::RecentFiles));
    // The first ten non-empty lines, taken in one pass: removing the surplus one by one takes quadratic time
    // on a list of thousands.
    for (const auto& line : lines)
    {
        if (m_RecentFiles.size() >= MaxRecentFiles)
            break;
        if (line.isNotEmpty())
            m_RecentFiles.add(line);
    }
}

juce::PropertiesFile* TarvikSettings::_UserSettings()
{
    return m_pInstance != nullptr ? m_pInstance->getUserSettings() : nullptr;
}

void TarvikSettings::_Store(const juce::String& key, const juce::var& value)
{
    // A non-null answer also proves that m_pInstance is set, so it can be used below without
    // another test. Setting a value equal to the stored one does not mark the file as changed, and
    // Save then writes nothing.
    if (auto* settings = _UserSettings())
    {
        settings->setValue(key, value);
        m_pInstance->Save();
    }
}

void TarvikSettings::Save()
{
    if (! m_SavesHeld)
        saveIfNeeded();
}

void TarvikSettings::ReleaseSaves()
{
    m_SavesHeld = false;
    saveIfNeeded();
}

void TarvikSettings::SetLastFile(const juce::String& path)
{
    // _Store copes with a missing store by itself, but the recent-files list below is reached
    // through m_pInstance directly.
    if (m_pInstance == nullptr)
        return;
    _Store(Keys::LastFile, path);

    // The recent list needs full paths: a relative one is resolved against the working directory
    // of this moment and stays valid when that changes. LastFile above keeps the path as given.
    const auto fullPath = juce::File::isAbsolutePath(path)
                              ? juce::File(path).getFullPathName()
                              : juce::File::getCurrentWorkingDirectory().getChildFile(path).getFullPathName();
    auto& recent = m_pInstance->m_RecentFiles;
    // Removing before inserting moves a known file to the front instead of listing it twice: A, B,
    // C becomes C, A, B when C is opened. The comparison is case-sensitive.
    recent.removeString(fullPath, false);
    recent.insert(0, fullPath);
    // The lower bound of 1 keeps the file just inserted, even if MaxRecentFiles were set to 0.
    while (recent.size() > juce::jmax(1, MaxRecentFiles))
        recent.remove(recent.size() - 1);
    _Store(Keys::RecentFiles, recent.joinIntoString("\n"));
}

void TarvikSettings::SetHelpDataFile(const juce::String& path)
{
    _Store(Keys::HelpDataFile, path);
}

void TarvikSettings::SetFileDialogSortOrder(int column, bool descending)
{
    // Column 2 ascending is stored as "2|0".
    _Store(Keys::FileDialogSort, juce::String(column) + kListSeparator + (descending ? "1" : "0"));
}

void TarvikSettings::GetFileDialogSortOrder(int& column, bool& descending)
{
    // Both results are set before any return, so the caller gets column 0, descending, when
    // nothing is stored.
    column = 0;
    descending = true;
    auto* settings = _UserSettings();
    if (settings == nullptr || ! settings->containsKey(Keys::FileDialogSort))
        return;
    const auto text = settings->getValue(Keys::FileDialogSort);
    // "3|0" gives column 3, ascending. Without a separator, "3" still gives column 3, and the
    // empty second part counts as descending.
    column = text.upToFirstOccurrenceOf(kListSeparator, false, false).getIntValue();
    const auto order = text.fromFirstOccurrenceOf(kListSeparator, false, false);
    descending = order != "0";
}

juce::StringArray TarvikSettings::GetNetworkInterfaces()
{
    juce::StringArray names;
    if (auto* settings = _UserSettings())
    {
        const auto text = settings->getValue(Keys::NetworkInterfaces);
        if (text.isNotEmpty())
            names.addTokens(text, kListSeparator, "");
    }
    return names;
}

void TarvikSettings::SetNetworkInterfaces(const juce::StringArray& fullNames)
{
    // A name must not contain the separator, or it would be read back as two names.
    _Store(Keys::NetworkInterfaces, fullNames.joinIntoString(kListSeparator));
}

juce::StringArray TarvikSettings::GetNetworkInterfacesOff()
{
    juce::StringArray names;
    if (auto* settings = _UserSettings())
    {
        const auto text = settings->getValue(Keys::NetworkInterfacesOff);
        if (text.isNotEmpty())
            names.addTokens(text, kListSeparator, "");
    }
    return names;
}

void TarvikSettings::SetNetworkInterfacesOff(const juce::StringArray& fullNames)
{
    auto* settings = _UserSettings();
    if (settings == nullptr)
        return;
    // The removal is not saved on its own; the save in _Store writes both changes together.
    settings->removeValue(Keys::NetworkInterfaces);
    _Store(Keys::NetworkInterfacesOff, fullNames.joinIntoString(kListSeparator));
}

bool TarvikSettings::HasNetworkInterfacesOff()
{
    auto* settings = _UserSettings();
    // The key is tested, not the value: GetNetworkInterfacesOff answers an empty list both when
    // nothing is stored and when the user has turned nothing off.
    return settings != nullptr && settings->containsKey(Keys::NetworkInterfacesOff);
}

void TarvikSettings::ClearNetworkInterfaceChoice()
{
    auto* settings = _UserSettings();
    if (settings == nullptr)
        return;
    settings->removeValue(Keys::NetworkInterfaces);
    settings->removeValue(Keys::NetworkInterfacesOff);
    // Removals do not pass through _Store, so the save is asked for here, once for both.
    m_pInstance->Save();
}

void TarvikSettings::SetAdvancedMode(bool advanced)
{
    _Store(Keys::AdvancedMode, advanced);
}

juce::File TarvikSettings::GetDefaultLibraryDirectory()
{
    return juce::File::getSpecialLocation(juce::File::userDocumentsDirectory).getChildFile(kLibraryFolder);
}

juce::File TarvikSettings::GetLegacyLibraryDirectory()
{
    return juce::File::getSpecialLocation(juce::File::userDocumentsDirectory).getChildFile(kLegacyLibraryFolder);
}

juce::String TarvikSettings::GetLibraryDirectory()
{
    auto* settings = _UserSettings();
    if (settings == nullptr)
        return {};
    const auto path = settings->getValue(Keys::LibraryDirectory);
    // The older folder is recognised by its exact path text; the same folder spelled differently
    // is kept as the user's choice.
    if (path.isNotEmpty() && path != GetLegacyLibraryDirectory().getFullPathName())
        return path;
    const auto fallback = GetDefaultLibraryDirectory().getFullPathName();
    // Reading can therefore change the settings: the first call stores the default, and later
    // calls return it from the branch above.
    SetLibraryDirectory(fallback);
    return fallback;
}

void TarvikSettings::SetLibraryDirectory(const juce::String& path)
{
    _Store(Keys::LibraryDirectory, path);
}

juce::File TarvikSettings::GetLibraryFolder()
{
    const auto path = GetLibraryDirectory();
    // A juce::File must be built from an absolute path, so an empty or relative one becomes the
    // empty File that callers test for.
    return juce::File::isAbsolutePath(path) ? juce::File(path) : juce::File();
}

juce::File TarvikSettings::GetRemoteConfigurationCacheDirectory()
{
    const auto library = GetLibraryFolder();
    // Without this test, a child of the empty File would name a folder outside any library.
    return library == juce::File() ? juce::File() : library.getChildFile(kRemoteConfigCacheFolder);
}
