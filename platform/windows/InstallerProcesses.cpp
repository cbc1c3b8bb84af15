/*
 * Lists the running processes with their program files, stops a given set of them, and runs
 * console commands while gathering their output. A list from ListRunningPrograms can be handed to
 * StopPrograms, which first asks politely through CloseAll and then ends what is left; its
 * outcomes stand in the order of its input. RunCommand builds its command line with QuoteArgument,
 * so that the started program gets its arguments back unchanged, and feeds the child's output
 * through a pipe that it empties while it waits.
 */
#include "platform/windows/InstallerSystem.h"
#include "platform/windows/WideText.h"

#include <windows.h>

#include <algorithm>

#include <tlhelp32.h>

namespace platform
{
namespace
{
// EnumWindows calls this for the top-level windows; the process id travels in the LPARAM. WM_CLOSE
// is posted, not sent, so a program that no longer handles messages cannot block the caller.
BOOL CALLBACK AskToClose(HWND window, LPARAM processId)
{
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == static_cast<DWORD>(processId))
        PostMessageW(window, WM_CLOSE, 0, 0);
    // TRUE keeps the enumeration going: one process may own several windows.
    return TRUE;
}

/** Asks each program still running to close, every half second until the deadline (tick count): a program that
    is still starting may make its window after the first request. True when all ended. */
bool CloseAll(const std::vector<HANDLE>& handles, const std::vector<DWORD>& processIds, ULONGLONG deadline)
{
    for (;;)
    {
        bool allEnded = true;
        // A null handle is passed over and does not count as running, so a list with nothing but
        // null handles returns at once.
        for (size_t i = 0; i < handles.size(); ++i)
            if (handles[i] != nullptr && WaitForSingleObject(handles[i], 0) != WAIT_OBJECT_0)
            {
                allEnded = false;
                EnumWindows(AskToClose, static_cast<LPARAM>(processIds[i]));
            }
        // Read once for both uses: past the check below, now is less than the deadline, so the
        // unsigned subtraction cannot wrap. With 1200 ms of grace the sleeps are about 500, 500
        // and 200 ms.
        const ULONGLONG now = GetTickCount64();
        if (allEnded || now >= deadline)
            return allEnded;
        Sleep(static_cast<DWORD>(std::min<ULONGLONG>(500, deadline - now)));
    }
}
} // namespace

std::vector<RunningProgram> ListRunningPrograms()
{
    std::vector<RunningProgram> programs;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return programs;
    PROCESSENTRY32W entry {};
    // Process32FirstW fails unless the size is set beforehand.
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
    {
        // The limited right is enough for the path query and is granted for more processes than
        // the full one. Those that still refuse are left out of the list.
        const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID);
        if (process == nullptr)
            continue;
        wchar_t path[MAX_PATH * 4] = {};
        // In: the room in characters. Out: the length without the terminator, which the string
        // below relies on.
        DWORD length = MAX_PATH * 4;
        if (QueryFullProcessImageNameW(process, 0, path, &length))
            programs.push_back({ entry.th32ProcessID, Narrow(std::wstring(path, length)) });
        CloseHandle(process);
    }
    CloseHandle(snapshot);
    return programs;
}

std::vector<StopOutcome> StopPrograms(const std::vector<RunningProgram>& programs, int graceMs)
{
    // Starts as NotStopped, so a process that cannot be opened, or whose end is not seen, keeps
    // that outcome.
    std::vector<StopOutcome> outcomes(programs.size(), StopOutcome::NotStopped);
    std::vector<HANDLE> handles(programs.size(), nullptr);
    std::vector<DWORD> processIds(programs.size(), 0);
    for (size_t i = 0; i < programs.size(); ++i)
    {
        // SYNCHRONIZE is for the waits, PROCESS_TERMINATE for the forced end. While the handle is
        // open the system does not give the process id to another process, so CloseAll can match
        // windows by id.
        handles[i] = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, programs[i].processId);
        processIds[i] = programs[i].processId;
    }
    // One deadline serves all the programs together. The result is not needed, as the loop below
    // looks at each handle again.
    CloseAll(handles, processIds, GetTickCount64() + static_cast<ULONGLONG>(graceMs));

    for (size_t i = 0; i < programs.size(); ++i)
    {
        if (handles[i] == nullptr)
            continue;
        // A wait of 0 just asks for the state. TerminateProcess returns before the process is
        // gone, hence the second wait of up to 5 seconds; without it a file of the program could
        // still be in use.
        if (WaitForSingleObject(handles[i], 0) == WAIT_OBJECT_0)
            outcomes[i] = StopOutcome::Closed;
        else if (TerminateProcess(handles[i], 1) && WaitForSingleObject(handles[i], 5000) == WAIT_OBJECT_0)
            outcomes[i] = StopOutcome::Ended;
        CloseHandle(handles[i]);
    }
    return outcomes;
}

std::wstring QuoteArgument(const std::wstring& argument)
{
    // An empty argument has to be quoted too, or it would vanish from the command line.
    if (! argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos)
        return argument;
    // Backslashes count only before a quote: doubled there, and before the closing quote.
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (const wchar_t c : argument)
    {
        if (c == L'\\')
        {
            ++backslashes;
            continue;
        }
        // The run of backslashes is held back until the next character shows what it means. One
        // backslash before a quote becomes three and then the quote, which is read back as a
        // backslash and a literal quote; one before a letter stays one.
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    quoted += L'"';
    return quoted;
}

CommandResult RunCommand(const std::string& program, const std::vector<std::string>& arguments, int timeoutMs)
{
    CommandResult result;
    SECURITY_ATTRIBUTES inherit { sizeof inherit, nullptr, TRUE };
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (! CreatePipe(&readEnd, &writeEnd, &inherit, 0))
        return result;
    // The pipe was made inheritable for the child's sake; the reading end is taken out again, so
    // the child gets no copy of it.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    // Input from NUL gives the child end of file at once instead of a wait for typing.
    const HANDLE nothing =
        CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);

    const auto path = Widen(program);
    auto commandLine = QuoteArgument(path);
    for (const auto& argument : arguments)
        commandLine += L" " + QuoteArgument(Widen(argument));

    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nothing;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    PROCESS_INFORMATION process {};
    // The path is passed separately, so the system does not search for the program. CreateProcessW
    // may write into the command line, hence the mutable buffer.
    result.started = CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                    nullptr, &startup, &process)
                     != FALSE;
    // The child has its own copy by now. Ours must go, or the pipe would never count as broken
    // after the child's end.
    CloseHandle(writeEnd);
    if (nothing != INVALID_HANDLE_VALUE)
        CloseHandle(nothing);
    if (! result.started)
    {
        CloseHandle(readEnd);
        return result;
    }
    CloseHandle(process.hThread);

    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeoutMs);
    for (;;)
    {
        DWORD available = 0;
        // Emptied while the child runs: a full pipe would block its writes and it would never end.
        // Peeking first avoids a ReadFile that blocks on an empty pipe.
        while (PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr) && available > 0)
        {
            char chunk[4096];
            DWORD read = 0;
            if (! ReadFile(readEnd, chunk, sizeof chunk, &read, nullptr) || read == 0)
                break;
            result.output.append(chunk, read);
        }
        // The 20 ms wait also sets the pace of the loop.
        if (WaitForSingleObject(process.hProcess, 20) == WAIT_OBJECT_0)
            break;
        if (GetTickCount64() >= deadline)
        {
            TerminateProcess(process.hProcess, 1);
            WaitForSingleObject(process.hProcess, 5000);
            result.timedOut = true;
            break;
        }
    }
    // What it wrote just before it ended.
    char chunk[4096];
    DWORD read = 0;
    DWORD available = 0;
    // Peeks here too, since a process started by the child may still hold the writing end, and a
    // plain read would then wait for it.
    while (PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr) && available > 0
           && ReadFile(readEnd, chunk, sizeof chunk, &read, nullptr) && read > 0)
        result.output.append(chunk, read);
    // After a time-out this is normally the 1 given to TerminateProcess, which a program may also
    // return by itself; timedOut tells the two apart.
    GetExitCodeProcess(process.hProcess, &result.exitCode);
    CloseHandle(process.hProcess);
    CloseHandle(readEnd);
    return result;
}
} // namespace platform
