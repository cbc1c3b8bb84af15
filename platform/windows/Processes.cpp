#include "platform/Processes.h"

#include "platform/windows/InstallerSystem.h"
#include "platform/windows/UserIdentity.h"
#include "platform/windows/WideText.h"

#include <windows.h>

#include <shellapi.h>
#include <tlhelp32.h>

#include <cwctype>

namespace platform
{
namespace
{
bool SameTextIgnoringCase(const std::wstring& a, const std::wstring& b)
{
    // File names compare without regard to case on this system.
    return CompareStringOrdinal(a.c_str(), (int) a.size(), b.c_str(), (int) b.size(), TRUE) == CSTR_EQUAL;
}

/** The absolute form of a path, with backslashes; empty when the system cannot make one. */
std::wstring FullPath(const std::wstring& path)
{
    if (path.empty())
        return {};
    const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return {};
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
    if (length == 0 || length >= size)
        return {};
    full.resize(length);
    return full;
}

bool IsExistingFile(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

template <typename Visit>
void ForEachProcess(Visit visit)
{
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return;
    PROCESSENTRY32W entry {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        if (! visit(entry))
            break;
    CloseHandle(snapshot);
}

std::wstring ProgramFileOf(DWORD processId)
{
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (process == nullptr)
        return {};
    wchar_t path[MAX_PATH * 4] = {};
    DWORD length = MAX_PATH * 4;
    const bool known = QueryFullProcessImageNameW(process, 0, path, &length) != FALSE;
    CloseHandle(process);
    return known ? std::wstring(path, length) : std::wstring();
}
} // namespace

bool IsProgramRunningForCurrentUser(const std::string& programName)
{
    const std::wstring wanted = Widen(programName);
    if (wanted.empty() || wanted.find_first_of(L"\\/") != std::wstring::npos)
        return false;
    bool found = false;
    ForEachProcess([&](const PROCESSENTRY32W& entry) {
        found = SameTextIgnoringCase(entry.szExeFile, wanted) && ProcessRunsAsCurrentUser(entry.th32ProcessID);
        return ! found;
    });
    return found;
}

std::vector<int> FindProcessesOfProgramForCurrentUser(const std::string& path)
{
    std::vector<int> ids;
    // A program's file cannot be removed while it runs here; only its full path tells one copy from another.
    const std::wstring wanted = FullPath(Widen(path));
    if (wanted.empty() || Widen(path).find_first_of(L"\\/") == std::wstring::npos)
        return ids;
    ForEachProcess([&](const PROCESSENTRY32W& entry) {
        if (entry.th32ProcessID != 0 && ProcessRunsAsCurrentUser(entry.th32ProcessID)
            && SameTextIgnoringCase(FullPath(ProgramFileOf(entry.th32ProcessID)), wanted))
            ids.push_back((int) entry.th32ProcessID);
        return true;
    });
    return ids;
}

bool EndProcessesOfProgramForCurrentUser(const std::string& path, int graceMilliseconds)
{
    std::vector<RunningProgram> programs;
    for (const int id : FindProcessesOfProgramForCurrentUser(path))
        programs.push_back({ (unsigned long) id, path });
    if (programs.empty())
        return true;
    // Windows are asked to close first, as a user would; what still runs after the grace time is ended.
    StopPrograms(programs, graceMilliseconds < 0 ? 0 : graceMilliseconds);
    return FindProcessesOfProgramForCurrentUser(path).empty();
}

bool StartDetachedProgram(const std::string& path)
{
    return StartDetachedProgram(path, {});
}

bool StartDetachedProgram(const std::string& path, const std::vector<std::string>& arguments)
{
    const std::wstring program = Widen(path);
    if (program.empty() || ! IsExistingFile(program))
        return false;
    // Each argument quoted as the program's start-up code splits them again: no command interpreter reads them.
    std::wstring commandLine = QuoteArgument(program);
    for (const auto& argument : arguments)
        commandLine += L" " + QuoteArgument(Widen(argument));

    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process {};
    // No console, no handles of ours, a process group of its own: nothing ties it to this process.
    if (! CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                         DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP | CREATE_UNICODE_ENVIRONMENT, nullptr, nullptr,
                         &startup, &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

std::string FindProgramInPath(const std::string& name)
{
    const std::wstring wanted = Widen(name);
    if (wanted.empty() || wanted.find_first_of(L"\\/:") != std::wstring::npos)
        return {};
    const DWORD size = GetEnvironmentVariableW(L"PATH", nullptr, 0);
    std::wstring folders(size, L'\0');
    folders.resize(size == 0 ? 0 : GetEnvironmentVariableW(L"PATH", folders.data(), size));
    // A name without an extension is the program's ".exe".
    const bool hasExtension = wanted.find(L'.') != std::wstring::npos;
    size_t start = 0;
    while (start <= folders.size())
    {
        const size_t end = std::min(folders.find(L';', start), folders.size());
        std::wstring folder = folders.substr(start, end - start);
        start = end + 1;
        // Only absolute folders ("X:\..." or "\\server\..."): a relative one would depend on the working folder.
        const bool absolute = (folder.size() >= 3 && std::iswalpha(folder[0]) && folder[1] == L':'
                               && (folder[2] == L'\\' || folder[2] == L'/'))
                              || folder.rfind(L"\\\\", 0) == 0;
        if (! absolute)
            continue;
        if (folder.back() != L'\\' && folder.back() != L'/')
            folder += L'\\';
        for (const std::wstring& candidate : { folder + wanted, folder + wanted + L".exe" })
        {
            if (candidate.size() > folder.size() + wanted.size() && hasExtension)
                continue;
            if (IsExistingFile(candidate))
                return Narrow(candidate);
        }
    }
    return {};
}

bool OpenWithDesktop(const std::string& path)
{
    const auto result = ShellExecuteW(nullptr, L"open", Widen(path).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(result) > 32;
}
} // namespace platform
