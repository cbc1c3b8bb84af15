#include "setup/installer/LinuxInstaller.h"

#include "content/KC_InstalledTool.h"
#include "foundation/KUserFolders.h"
#include "foundation/NSLogger.h"
#include "platform/Processes.h"
#include "scenarios/FirmwareCache.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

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

constexpr mode_t kProgramMode = 0755;
constexpr mode_t kDataMode = 0644;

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

/** A payload entry that is a link, a folder or a device: only plain files are taken from the payload. */
constexpr int kNotARegularFile = -1;

/** What a failed file operation says: a full disk by that name, other errors by the system's text. */
juce::String DescribeFileError(int error, const fs::path& where)
{
    const juce::String folder(where.parent_path().string());
    if (error == kNotARegularFile)
        return "Not a regular file";
    if (error == ENOSPC || error == EDQUOT)
        return "The disk is full (" + folder + ")";
    return juce::String(std::strerror(error)) + " (" + juce::String(where.string()) + ")";
}

/** Writes all of the bytes, through short writes and interruptions; 0 or the error. */
int WriteAll(int fd, const char* data, std::size_t size)
{
    while (size > 0)
    {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += written;
        size -= (std::size_t) written;
    }
    return 0;
}

/** Creates the file anew (an old one is removed first) and fills it from the source: a regular file of the
    payload (never followed through a link), or the given text when there is no source. The file is on disk
    when this returns 0; on failure nothing of it is left and the error is returned. */
int WriteNewFile(const fs::path& target, mode_t mode, const fs::path* source, const std::string& text)
{
    int in = -1;
    if (source != nullptr)
    {
        in = ::open(source->c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (in < 0)
            return errno == ELOOP ? kNotARegularFile : errno;
        struct stat info
        {
        };
        if (::fstat(in, &info) != 0 || ! S_ISREG(info.st_mode))
        {
            ::close(in);
            return kNotARegularFile;
        }
    }
    ::unlink(target.c_str());
    const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    int error = out < 0 ? errno : 0;
    if (out >= 0)
    {
        if (in < 0)
            error = WriteAll(out, text.data(), text.size());
        std::vector<char> buffer(in >= 0 ? 1 << 16 : 0);
        while (in >= 0 && error == 0)
        {
            const ssize_t got = ::read(in, buffer.data(), buffer.size());
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
            {
                error = got < 0 ? errno : 0;
                break;
            }
            error = WriteAll(out, buffer.data(), (std::size_t) got);
        }
        // The mode regardless of the umask; a full disk may only show when the data goes to it.
        if (error == 0 && ::fchmod(out, mode) != 0)
            error = errno;
        if (error == 0 && ::fsync(out) != 0)
            error = errno;
        if (::close(out) != 0 && error == 0)
            error = errno;
        if (error != 0)
            ::unlink(target.c_str());
    }
    if (in >= 0)
        ::close(in);
    return error;
}

/** The hidden name a file of the installation is written under, or its old version kept under. */
fs::path HiddenSibling(const fs::path& file, const char* suffix)
{
    return file.parent_path() / ("." + file.filename().string() + suffix);
}

bool IsRegularFile(const juce::File& file)
{
    std::error_code ec;
    return fs::symlink_status(file.getFullPathName().toStdString(), ec).type() == fs::file_type::regular;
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
    places.makerFolder = KUserFolders::ApplicationData().getChildFile(kMakerFolder);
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
    return IsRegularFile(m_PayloadFolder.getChildFile(ToolName)) && IsRegularFile(m_PayloadFolder.getChildFile(HubName))
           && GetProductVersion().isNotEmpty();
}

bool LinuxInstaller::Prepare()
{
    if (! m_Places.IsUsable())
        return _Fail("No home folder", "HOME is not an absolute path");
    m_Version = GetProductVersion();
    m_FirmwareImages.clear();
    for (const auto& entry : juce::RangedDirectoryIterator(m_PayloadFolder, false, "*.bcd", juce::File::findFiles))
        if (IsRegularFile(entry.getFile()))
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
    if (! IsRegularFile(file) || file.getSize() > kMaxVersionFileBytes)
        return {};
    const auto version = file.loadFileAsString().trim();
    return IsVersion(version) ? version : juce::String();
}

void LinuxInstaller::RunInstall()
{
    _ReportProgress(0.0);
    m_Staged.clear();
    m_Stopped.clear();
    const bool success = _Install();
    if (! success)
    {
        // Whatever failed, the earlier installation stays as it was, and runs again if it ran.
        _RollBack();
        _RestartStoppedPrograms();
    }
    NSLogger::Write(success ? NSLogger::LevelInfo : NSLogger::LevelError, kSource,
                    success ? "Installation done" : "Installation failed", m_Places.programFolder.getFullPathName());
    _ReportProgress(1.0);
    _ReportDone(success);
}

bool LinuxInstaller::_Install()
{
    for (const auto& folder : { m_Places.programFolder, m_Places.autostartFolder })
        if (! folder.createDirectory() || ! folder.isDirectory())
            return _Fail("Cannot create the folder", folder.getFullPathName());
    if (! m_FirmwareImages.empty()
        && (! m_Places.firmwareFolder.createDirectory() || ! m_Places.firmwareFolder.isDirectory()))
        return _Fail("Cannot create the firmware folder", m_Places.firmwareFolder.getFullPathName());

    // Every new file is written beside its place under a hidden name while the old programs still run; only
    // when all are on the disk are they moved into place.
    for (const char* name : { ToolName, HubName })
        if (! _Stage(m_Places.programFolder.getChildFile(name), m_PayloadFolder.getChildFile(name), {}, kProgramMode))
            return false;
    _ReportProgress(0.3);
    for (const auto& image : m_FirmwareImages)
        if (! _Stage(m_Places.firmwareFolder.getChildFile(image.getFileName()), image, {}, kDataMode))
            return false;
    const auto hub = m_Places.programFolder.getChildFile(HubName);
    if (! _Stage(m_Places.autostartFolder.getChildFile(AutostartFileName), {}, BuildAutostartEntry(hub).toStdString(),
                 kDataMode))
        return false;
    _ReportProgress(0.5);

    if (! _StopRunningPrograms())
        return false;
    _ReportProgress(0.6);
    for (auto& file : m_Staged)
        if (! _Place(file))
            return false;
    _ReportProgress(0.7);
    // The record last: it is swapped in whole, so a failure leaves the old one, matching the old programs.
    if (! KC_InstalledTool::Write(m_Places.makerFolder, m_Places.programFolder.getChildFile(ToolName), m_Version))
        return _Fail("Cannot write the installed-tool record", m_Places.makerFolder.getFullPathName());
    for (auto& file : m_Staged)
        if (file.hadOld)
            ::unlink(file.backup.c_str());
    m_Staged.clear();
    _ReportProgress(0.9);
    return _StartPrograms();
}

bool LinuxInstaller::_Stage(const juce::File& target, const juce::File& source, const std::string& text, mode_t mode)
{
    StagedFile file;
    file.target = target.getFullPathName().toStdString();
    file.temporary = HiddenSibling(file.target, ".new");
    file.backup = HiddenSibling(file.target, ".old");
    const fs::path sourcePath = source.getFullPathName().toStdString();
    const int error = WriteNewFile(file.temporary, mode, source == juce::File() ? nullptr : &sourcePath, text);
    if (error != 0)
        return _Fail("Cannot copy " + target.getFileName(),
                     DescribeFileError(error, error == kNotARegularFile ? sourcePath : file.temporary));
    m_Staged.push_back(std::move(file));
    return true;
}

bool LinuxInstaller::_Place(StagedFile& file)
{
    struct stat info
    {
    };
    if (::lstat(file.target.c_str(), &info) == 0)
    {
        if (S_ISDIR(info.st_mode))
            return _Fail("A folder is in the way", juce::String(file.target.string()));
        ::unlink(file.backup.c_str());
        if (::rename(file.target.c_str(), file.backup.c_str()) != 0)
            return _Fail("Cannot replace " + juce::String(file.target.filename().string()),
                         DescribeFileError(errno, file.target));
        file.hadOld = true;
    }
    if (::rename(file.temporary.c_str(), file.target.c_str()) != 0)
        return _Fail("Cannot replace " + juce::String(file.target.filename().string()),
                     DescribeFileError(errno, file.target));
    file.placed = true;
    return true;
}

void LinuxInstaller::_RollBack()
{
    for (auto it = m_Staged.rbegin(); it != m_Staged.rend(); ++it)
    {
        if (it->placed)
            ::unlink(it->target.c_str());
        else
            ::unlink(it->temporary.c_str());
        if (it->hadOld && ::rename(it->backup.c_str(), it->target.c_str()) != 0)
            _Fail("Cannot put back " + juce::String(it->target.filename().string()),
                  DescribeFileError(errno, it->target));
    }
    m_Staged.clear();
}

bool LinuxInstaller::_StopRunningPrograms()
{
    // Only this user's processes of the installed files: a program of the same name elsewhere runs on.
    for (const char* name : { ToolName, HubName })
    {
        const auto program = m_Places.programFolder.getChildFile(name).getFullPathName().toStdString();
        if (platform::FindProcessesOfProgramForCurrentUser(program).empty())
            continue;
        m_Stopped.push_back(program);
        if (! platform::EndProcessesOfProgramForCurrentUser(program, StopGraceMs))
            return _Fail("Cannot stop the running program", juce::String(program));
    }
    return true;
}

void LinuxInstaller::_RestartStoppedPrograms()
{
    for (const auto& program : m_Stopped)
        if (! platform::StartDetachedProgram(program))
            _Fail("Cannot start again", juce::String(program));
    m_Stopped.clear();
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
