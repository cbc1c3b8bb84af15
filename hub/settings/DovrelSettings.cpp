#include "hub/settings/DovrelSettings.h"

#include "foundation/KSettingsFile.h"
#include "hub/settings/HubFolders.h"

const char* const DovrelSettings::Keys::SupportName = "supportname";
const char* const DovrelSettings::Keys::SupportCompany = "supportcompany";
const char* const DovrelSettings::Keys::SupportCountry = "supportcountry";
const char* const DovrelSettings::Keys::SupportCity = "supportcity";
const char* const DovrelSettings::Keys::SupportEmail = "supportemail";
const char* const DovrelSettings::Keys::SupportPhone = "supportphone";
const char* const DovrelSettings::Keys::SupportInfoSaved = "supportinfosaved";
const char* const DovrelSettings::Keys::DownloadServer = "downloadserver";
const char* const DovrelSettings::DefaultDownloadServer = "https://download.korvane.example";

namespace
{
const char* const kApplicationName = "Dovrel";
const char* const kFileSuffix = "settings";
} // namespace

DovrelSettings::DovrelSettings()
{
    // Empty names until initialise chooses the file; the storage values are those of the file already.
    juce::PropertiesFile::Options options;
    options.millisecondsBeforeSaving = SaveDelayMs;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    m_Properties.setStorageParameters(options);
}

DovrelSettings::~DovrelSettings() = default;

juce::PropertiesFile::Options DovrelSettings::GetDefaultOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = kApplicationName;
    options.filenameSuffix = kFileSuffix;
    // An absolute folder, the maker folder of the user's application-data folder (the XDG configuration
    // folder here), rather than the framework's dot-folder in the home folder.
    options.folderName = HubFolders::FromApplicationData().GetMakerFolder().getFullPathName();
    options.osxLibrarySubFolder = "Preferences";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = SaveDelayMs;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}

void DovrelSettings::SetStorageOptions(const juce::PropertiesFile::Options& options)
{
    m_Properties.setStorageParameters(KSettingsFile::Prepare(options, kApplicationName));
}

juce::PropertiesFile* DovrelSettings::GetUserSettings()
{
    // Without a folder there is no file: the values are then only kept in memory for this run.
    return m_Properties.getUserSettings();
}

void DovrelSettings::SaveIfNeeded()
{
    m_Properties.saveIfNeeded();
}

bool DovrelSettings::GetSupportInfoSaved()
{
    auto* file = GetUserSettings();
    return file != nullptr && file->getBoolValue(Keys::SupportInfoSaved, false);
}

juce::String DovrelSettings::GetDownloadServer()
{
    const auto server = _GetText(Keys::DownloadServer).trim();
    return server.isNotEmpty() ? server : juce::String(DefaultDownloadServer);
}

juce::String DovrelSettings::_GetText(const char* key)
{
    auto* file = GetUserSettings();
    return file != nullptr ? file->getValue(key) : juce::String();
}

void DovrelSettings::_SetAndSave(const char* key, const juce::var& value)
{
    if (auto* file = GetUserSettings())
    {
        file->setValue(key, value);
        file->saveIfNeeded();
    }
}
