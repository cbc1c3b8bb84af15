#include "setup/installer/LinuxInstaller.h"

#include "content/KC_InstalledTool.h"
#include "foundation/NSLogger.h"
#include "platform/Processes.h"
#include "scenarios/FirmwareCache.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

const char* const LinuxInstaller::ToolName = "Tarvik";
const char* const LinuxInstaller::HubName = "Dovrel";
const char* const LinuxInstaller::VersionFileName = "Tarvik.version";
const char* const LinuxInstaller::AutostartFileName = "com.korvane.dovrel.desktop";

namespace
{
namespace fs = std::filesystem;

const char* const kSource = "Installer";
const char* const kMakerFolder = "Korvane";
const char* const kPayloadFolder = "Payload";
constexpr juce::int64 kMaxVersionFileBytes = 256;

constexpr fs::perms kProgramMode = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec
                                   | fs::perms::others_read | fs::perms::others_exec;
constexpr fs::perms kDataMode =
    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;

/** An absolute folder from the environment, else the fallback: relative values are ignored, as XDG says. */
juce::File FolderFromEnvironment(const char* name, const juce::File& fallback)
{
    const char* value = std::getenv(name);
    if (value != nullptr && value[0] == '/')
        return juce::File { juce::String(juce::CharPointer_UTF8(value)) };
    return fallback;
}

bool IsVersion(const juce::String& text)
{
    return text.isNotEmpty() && text.length() <= KC_InstalledTool::MaxVersionLength && text.containsOnly("0123456789.");
}

/** Copies a file through a hidden sibling that then replaces the target in one step: a running old program
    keeps its file, and a reader never sees half a copy. */
bool ReplaceWithCopy(const juce::File& source, const juce::File& target, fs::perms mode, juce::String& error)
{
    const fs::path to(target.getFullPathName().toStdString());
    const fs::path temporary = to.parent_path() / ("." + to.filename().string() + ".new");
    std::error_code ec;
    fs::remove(temporary, ec);
    if (! fs::copy_file(source.getFullPathName().toStdString(), temporary, fs::copy_options::overwrite_existing, ec))
    {
        error = ec.message();
        return false;
    }
    fs::permissions(temporary, mode, fs::perm_options::replace, ec);
    if (! ec)
        fs::rename(temporary, to, ec);
    if (ec)
    {
        error = ec.message();
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return false;
    }
    return true;
}

/** A desktop entry's string value: its own escapes first ("\\", "\n"...). */
juce::String EscapeDesktopString(const juce::String& text)
{
    return text.replace("\\", "\\\\").replace("\n", "\\n").replace("\t", "\\t").replace("\r", "\\r");
}

/** One argument of an Exec line: in double quotes, with '"', '`', '$' and '\' escaped, and '%' doubled
    (field codes), then escaped once more as a string value. */
juce::String QuoteExecArgument(const juce::String& argument)
{
    juce::String quoted;
    for (auto c : argument)
    {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted << '\\';
        quoted << juce::String::charToString(c);
        if (c == '%')
            quoted << '%';
    }
    return EscapeDesktopString("\"" + quoted + "\"");
}
} // namespace

LinuxInstaller::Places LinuxInstaller::Places::ForCurrentUser(int workingMode)
{
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/')
        return {};
    const juce::File homeFolder { juce::String(juce::CharPointer_UTF8(home)) };
    Places places;
    places.programFolder =
        FolderFromEnvironment("XDG_DATA_HOME", homeFolder.getChildFile(".local/share")).getChildFile(kMakerFolder);
    // The maker folder is where the tool, the hub and the content cache look for it.
    places.makerFolder =
        juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory).getChildFile(kMakerFolder);
    places.firmwareFolder = places.makerFolder.getChildFile(FirmwareCache::GetFolderName(workingMode));
    places.autostartFolder =
        FolderFromEnvironment("XDG_CONFIG_HOME", homeFolder.getChildFile(".config")).getChildFile("autostart");
    return places;
}

LinuxInstaller::Places LinuxInstaller::Places::ForHome(const juce::File& home, int workingMode)
{
    Places places;
    places.programFolder = home.getChildFile(".local/share").getChildFile(kMakerFolder);
    places.makerFolder = home.getChildFile(".config").getChildFile(kMakerFolder);
    places.firmwareFolder = places.makerFolder.getChildFile(FirmwareCache::GetFolderName(workingMode));
    places.autostartFolder = home.getChildFile(".config/autostart");
    return places;
}

bool LinuxInstaller::Places::IsUsable() const
{
    return programFolder != juce::File() && makerFolder != juce::File() && firmwareFolder != juce::File()
           && autostartFolder != juce::File();
}

LinuxInstaller::LinuxInstaller(Listener* listener, const juce::File& payloadFolder, const Places& places)
    : BaseInstaller(listener), m_PayloadFolder(payloadFolder), m_Places(places)
{
}

LinuxInstaller::~LinuxInstaller()
{
    // Our members stay until the installation has ended.
    waitForThreadToExit(-1);
}

juce::File LinuxInstaller::GetDefaultPayloadFolder()
{
    return juce::File::getSpecialLocation(juce::File::currentExecutableFile).getSiblingFile(kPayloadFolder);
}

juce::String LinuxInstaller::BuildAutostartEntry(const juce::File& hub)
{
    juce::String entry;
    entry << "[Desktop Entry]\n"
          << "Type=Application\n"
          << "Name=" << HubName << "\n"
          << "Exec=" << QuoteExecArgument(hub.getFullPathName()) << "\n"
          << "Terminal=false\n"
          << "X-GNOME-Autostart-enabled=true\n";
    return entry;
}

bool LinuxInstaller::CheckResources()
{
    return m_PayloadFolder.getChildFile(ToolName).existsAsFile() && m_PayloadFolder.getChildFile(HubName).existsAsFile()
           && GetProductVersion().isNotEmpty();
}

bool LinuxInstaller::Prepare()
{
    if (! m_Places.IsUsable())
        return _Fail("No home folder", "HOME is not an absolute path");
    m_Version = GetProductVersion();
    m_FirmwareImages.clear();
    for (const auto& entry : juce::RangedDirectoryIterator(m_PayloadFolder, false, "*.bcd", juce::File::findFiles))
        m_FirmwareImages.push_back(entry.getFile());
    std::sort(m_FirmwareImages.begin(), m_FirmwareImages.end());
    NSLogger::Write(NSLogger::LevelInfo, kSource, "Prepared",
                    "Version " + m_Version + ", " + juce::String((int) m_FirmwareImages.size())
                        + " firmware images, into " + m_Places.programFolder.getFullPathName());
    return m_Version.isNotEmpty();
}

juce::String LinuxInstaller::GetProductName()
{
    return ToolName;
}

juce::String LinuxInstaller::GetProductVersion()
{
    const auto file = m_PayloadFolder.getChildFile(VersionFileName);
    if (! file.existsAsFile() || file.getSize() > kMaxVersionFileBytes)
        return {};
    const auto version = file.loadFileAsString().trim();
    return IsVersion(version) ? version : juce::String();
}

void LinuxInstaller::RunInstall()
{
    _ReportProgress(0.0);
    const bool success = _Install();
    NSLogger::Write(success ? NSLogger::LevelInfo : NSLogger::LevelError, kSource,
                    success ? "Installation done" : "Installation failed", m_Places.programFolder.getFullPathName());
    _ReportProgress(1.0);
    _ReportDone(success);
}

bool LinuxInstaller::_Install()
{
    if (! _StopRunningPrograms())
        return false;
    _ReportProgress(0.2);
    if (! m_Places.programFolder.createDirectory() || ! m_Places.programFolder.isDirectory())
        return _Fail("Cannot create the program folder", m_Places.programFolder.getFullPathName());
    if (! _CopyProgram(ToolName) || ! _CopyProgram(HubName))
        return false;
    _ReportProgress(0.5);
    if (! _CopyFirmware())
        return false;
    _ReportProgress(0.7);
    if (! _WriteAutostartEntry())
        return false;
    if (! KC_InstalledTool::Write(m_Places.makerFolder, m_Places.programFolder.getChildFile(ToolName), m_Version))
        return _Fail("Cannot write the installed-tool record", m_Places.makerFolder.getFullPathName());
    _ReportProgress(0.9);
    return _StartPrograms();
}

bool LinuxInstaller::_StopRunningPrograms()
{
    // Only this user's processes of the installed files: a program of the same name elsewhere runs on.
    for (const char* name : { ToolName, HubName })
    {
        const auto program = m_Places.programFolder.getChildFile(name).getFullPathName();
        if (! platform::EndProcessesOfProgramForCurrentUser(program.toStdString(), StopGraceMs))
            return _Fail("Cannot stop the running program", program);
    }
    return true;
}

bool LinuxInstaller::_CopyProgram(const juce::String& name)
{
    juce::String error;
    if (! ReplaceWithCopy(m_PayloadFolder.getChildFile(name), m_Places.programFolder.getChildFile(name), kProgramMode,
                          error))
        return _Fail("Cannot copy " + name, error);
    return true;
}

bool LinuxInstaller::_CopyFirmware()
{
    if (m_FirmwareImages.empty())
        return true;
    if (! m_Places.firmwareFolder.createDirectory() || ! m_Places.firmwareFolder.isDirectory())
        return _Fail("Cannot create the firmware folder", m_Places.firmwareFolder.getFullPathName());
    for (const auto& image : m_FirmwareImages)
    {
        juce::String error;
        if (! ReplaceWithCopy(image, m_Places.firmwareFolder.getChildFile(image.getFileName()), kDataMode, error))
            return _Fail("Cannot copy " + image.getFileName(), error);
    }
    return true;
}

bool LinuxInstaller::_WriteAutostartEntry()
{
    const auto entry = m_Places.autostartFolder.getChildFile(AutostartFileName);
    const auto text = BuildAutostartEntry(m_Places.programFolder.getChildFile(HubName));
    if (! m_Places.autostartFolder.createDirectory() || ! entry.replaceWithText(text, false, false, "\n"))
        return _Fail("Cannot write the autostart entry", entry.getFullPathName());
    std::error_code ec;
    fs::permissions(entry.getFullPathName().toStdString(), kDataMode, fs::perm_options::replace, ec);
    return true;
}

bool LinuxInstaller::_StartPrograms()
{
    for (const char* name : { HubName, ToolName })
    {
        const auto program = m_Places.programFolder.getChildFile(name).getFullPathName();
        if (! platform::StartDetachedProgram(program.toStdString()))
            return _Fail("Cannot start " + juce::String(name), program);
    }
    return true;
}

bool LinuxInstaller::_Fail(const juce::String& event, const juce::String& details)
{
    NSLogger::Write(NSLogger::LevelError, kSource, event, details);
    return false;
}
