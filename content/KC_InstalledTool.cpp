/*
 * Keeps a record of an installed application's path and version, held in the registry or in a
 * small XML file in the maker's folder. ReadInstalled asks the registry first and turns to the
 * file when that has no answer, while Write only ever writes the file. The same path and version
 * checks guard both sources and the writing, so a field that fails them is not taken over.
 */
#include "content/KC_InstalledTool.h"

const char* const KC_InstalledTool::FileName = "installedtool.xml";
const char* const KC_InstalledTool::RegistryKey = "SOFTWARE\\Korvane\\Dovrel";
const char* const KC_InstalledTool::PathValueName = "Tarvik";
const char* const KC_InstalledTool::VersionValueName = "TarvikVersion";

namespace
{
const char* const kTag = "INSTALLEDTOOL";
const char* const kPath = "path";
const char* const kVersion = "version";
constexpr juce::int64 kMaxFileBytes = 65536;

bool IsWellFormedPath(const juce::String& path)
{
    // JUCE counts a leading "~" as absolute on Unix-like systems and expands it to the home
    // folder, so it is refused separately.
    return path.isNotEmpty() && juce::File::isAbsolutePath(path) && ! path.startsWithChar('~');
}

// The version goes into the news queries' address: only digits and points are taken.
bool IsWellFormedVersion(const juce::String& version)
{
    return version.isNotEmpty() && version.length() <= KC_InstalledTool::MaxVersionLength
           && version.containsOnly("0123456789.");
}

bool IsWellFormed(const juce::String& path, const juce::String& version)
{
    return IsWellFormedPath(path) && IsWellFormedVersion(version);
}
} // namespace

juce::File KC_InstalledTool::GetFile(const juce::File& makerFolder)
{
    return makerFolder.getChildFile(FileName);
}

KC_InstalledTool KC_InstalledTool::Read(const juce::File& makerFolder)
{
    KC_InstalledTool record;
    const auto file = GetFile(makerFolder);
    if (makerFolder == juce::File() || ! file.existsAsFile() || file.getSize() > kMaxFileBytes)
        return record;
    const auto xml = juce::parseXMLIfTagMatches(file, kTag);
    if (xml == nullptr)
        return record;
    // A missing attribute reads as empty text and fails the check; one bad field rejects the whole
    // file record.
    const auto path = xml->getStringAttribute(kPath);
    const auto version = xml->getStringAttribute(kVersion);
    if (! IsWellFormed(path, version))
        return record;
    record.application = juce::File(path);
    record.version = version;
    return record;
}

KC_InstalledTool KC_InstalledTool::ReadInstalled(const juce::File& makerFolder)
{
    KC_InstalledTool record;
    // True means the registry answered, even if the record stayed empty; the file is then not
    // consulted.
    if (ReadFromRegistry(platform::RegistryRoot::LocalMachine, RegistryKey, record))
        return record;
    return Read(makerFolder);
}

bool KC_InstalledTool::ReadFromRegistry(platform::RegistryRoot root, const juce::String& key, KC_InstalledTool& record)
{
    // Cleared first, so a reused record keeps nothing from an earlier read.
    record = {};
    std::string path, version;
    if (platform::ReadRegistryText(root, key.toStdString(), PathValueName, path)
        == platform::RegistryRead::NotAvailable)
        return false;
    platform::ReadRegistryText(root, key.toStdString(), VersionValueName, version);
    const auto pathText = juce::String::fromUTF8(path.c_str());
    const auto versionText = juce::String::fromUTF8(version.c_str());
    // Unlike in the file, each field stands alone here: a bad version still leaves a good path in
    // the record.
    if (IsWellFormedPath(pathText))
        record.application = juce::File(pathText);
    if (IsWellFormedVersion(versionText))
        record.version = versionText;
    return true;
}

bool KC_InstalledTool::Write(const juce::File& makerFolder, const juce::File& application, const juce::String& version)
{
    // Checked by the rules Read applies and before the folder is created, so a refused record
    // leaves the disk untouched.
    if (makerFolder == juce::File() || ! IsWellFormed(application.getFullPathName(), version))
        return false;
    juce::XmlElement xml(kTag);
    xml.setAttribute(kPath, application.getFullPathName());
    xml.setAttribute(kVersion, version);
    if (! makerFolder.createDirectory())
        return false;
    // replaceWithText writes a temporary file and renames it over the record: readers see old or new.
    return GetFile(makerFolder).replaceWithText(xml.toString());
}
