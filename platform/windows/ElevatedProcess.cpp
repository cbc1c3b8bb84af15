/*
 * Starts a program through the shell's runas verb and waits up to a time-out for its exit code; a
 * separate lookup gives the program files folder.
 */
#include "platform/ElevatedProcess.h"

#include "platform/windows/WideText.h"

#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>

namespace platform
{
namespace
{
/** One argument as the C runtime splits it again: quotes around it, backslashes before a quote doubled. */
std::wstring Quote(const std::wstring& argument)
{
    std::wstring quoted = L"\"";
    int backslashes = 0;
    for (const wchar_t c : argument)
    {
        if (c == L'\\')
        {
            ++backslashes;
            continue;
        }
        // Backslashes are special only before a quote: one there becomes 1 * 2 + 1 = 3, the last
        // escaping the quote, while one before a letter stays one.
        quoted.append(static_cast<size_t>(c == L'"' ? backslashes * 2 + 1 : backslashes), L'\\');
        backslashes = 0;
        quoted += c;
    }
    // The closing quote comes next, so one trailing backslash becomes two and cannot escape it.
    quoted.append(static_cast<size_t>(backslashes * 2), L'\\');
    return quoted + L"\"";
}
} // namespace

ElevatedRun RunElevated(const std::string& path, const std::vector<std::string>& arguments, int timeoutMs,
                        int& exitCode)
{
    // Stays -1 unless the result is Ended; a program can also exit with -1, so only the result
    // tells.
    exitCode = -1;
    std::wstring parameters;
    for (const auto& argument : arguments)
        parameters += (parameters.empty() ? L"" : L" ") + Quote(Widen(argument));
    const std::wstring file = Widen(path);
    SHELLEXECUTEINFOW info {};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"runas";
    info.lpFile = file.c_str();
    info.lpParameters = parameters.c_str();
    info.nShow = SW_HIDE;
    if (! ShellExecuteExW(&info) || info.hProcess == nullptr)
        return ElevatedRun::Refused;
    // A time-out of -1 converts to INFINITE; a program that outlasts the limit is left running.
    const DWORD waited = WaitForSingleObject(info.hProcess, static_cast<DWORD>(timeoutMs));
    ElevatedRun result = ElevatedRun::TimedOut;
    DWORD code = 0;
    if (waited == WAIT_OBJECT_0 && GetExitCodeProcess(info.hProcess, &code))
    {
        exitCode = static_cast<int>(code);
        result = ElevatedRun::Ended;
    }
    CloseHandle(info.hProcess);
    return result;
}

std::string ProgramFilesFolder()
{
    wchar_t path[MAX_PATH] {};
    // FALSE means the folder is not created if missing.
    if (! SHGetSpecialFolderPathW(nullptr, path, CSIDL_PROGRAM_FILES, FALSE))
        return {};
    return Narrow(path);
}
} // namespace platform
