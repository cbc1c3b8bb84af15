#include "platform/CapturedProcess.h"

#include "platform/windows/WideText.h"

#include <windows.h>

namespace platform
{
struct CapturedProcess::Handles
{
    HANDLE process = nullptr;
    HANDLE job = nullptr;
    HANDLE readPipe = nullptr;
    bool started = false;
};

namespace
{
bool Spawn(CapturedProcess::Handles& h, const std::string& commandLine)
{
    SECURITY_ATTRIBUTES inherit { sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE };
    HANDLE readPipe = nullptr, writePipe = nullptr;
    // The reader polls (a pipe signals nothing to wait on): a pipe that holds a whole poll's output keeps a
    // talkative child from stalling between polls, which the default 4 KB pipe did at a few hundred KB/s.
    constexpr DWORD kPipeBytes = 1024 * 1024;
    if (! CreatePipe(&readPipe, &writePipe, &inherit, kPipeBytes))
        return false;
    SetHandleInformation(readPipe, HANDLE_FLAG_INHERIT, 0);
    HANDLE nul =
        CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);

    STARTUPINFOW startup {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    startup.hStdInput = nul;
    startup.hStdOutput = writePipe;
    startup.hStdError = writePipe;
    PROCESS_INFORMATION info {};
    std::wstring line = Widen(commandLine);
    // Started suspended and put into a job first, so that nothing it starts escapes a stop.
    const BOOL ok = CreateProcessW(nullptr, &line[0], nullptr, nullptr, TRUE, CREATE_NO_WINDOW | CREATE_SUSPENDED,
                                   nullptr, nullptr, &startup, &info);
    CloseHandle(writePipe);
    if (nul != INVALID_HANDLE_VALUE)
        CloseHandle(nul);
    if (! ok)
    {
        CloseHandle(readPipe);
        return false;
    }
    h.job = CreateJobObjectW(nullptr, nullptr);
    if (h.job != nullptr)
        AssignProcessToJobObject(h.job, info.hProcess);
    ResumeThread(info.hThread);
    CloseHandle(info.hThread);
    h.process = info.hProcess;
    h.readPipe = readPipe;
    h.started = true;
    return true;
}
} // namespace

CapturedProcess::CapturedProcess() : m_pHandles(new Handles) {}

CapturedProcess::~CapturedProcess()
{
    if (m_pHandles->process != nullptr)
    {
        if (IsRunning())
        {
            Kill();
            WaitForSingleObject(m_pHandles->process, 10000);
        }
        CloseHandle(m_pHandles->process);
    }
    if (m_pHandles->job != nullptr)
        CloseHandle(m_pHandles->job);
    if (m_pHandles->readPipe != nullptr)
        CloseHandle(m_pHandles->readPipe);
    delete m_pHandles;
}

bool CapturedProcess::StartCommandLine(const std::string& commandLine)
{
    return ! m_pHandles->started && ! commandLine.empty() && Spawn(*m_pHandles, commandLine);
}

bool CapturedProcess::StartScript(const std::string& path)
{
    // /s takes the outer quotes off whole, so the quoted path stays one word; /d skips AutoRun commands.
    return ! m_pHandles->started && Spawn(*m_pHandles, "cmd.exe /d /s /c \"\"" + path + "\"\"");
}

int CapturedProcess::Read(char* buffer, int size, int timeoutMs)
{
    if (m_pHandles->readPipe == nullptr)
        return -1;
    const DWORD start = GetTickCount();
    for (;;)
    {
        DWORD available = 0;
        if (! PeekNamedPipe(m_pHandles->readPipe, nullptr, 0, nullptr, &available, nullptr))
        {
            // Every writer has closed its end.
            CloseHandle(m_pHandles->readPipe);
            m_pHandles->readPipe = nullptr;
            return -1;
        }
        if (available > 0)
        {
            DWORD count = 0;
            const DWORD wanted = available < DWORD(size) ? available : DWORD(size);
            if (! ReadFile(m_pHandles->readPipe, buffer, wanted, &count, nullptr))
                return 0;
            return static_cast<int>(count);
        }
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed >= DWORD(timeoutMs))
            return 0;
        // Pipes signal nothing to wait on: a short wait on the child, which ends early when it ends.
        const DWORD step = DWORD(timeoutMs) - elapsed < 25 ? DWORD(timeoutMs) - elapsed : 25;
        if (WaitForSingleObject(m_pHandles->process, step) == WAIT_OBJECT_0)
            Sleep(step);
    }
}

bool CapturedProcess::IsRunning()
{
    if (m_pHandles->process == nullptr)
        return false;
    if (WaitForSingleObject(m_pHandles->process, 0) == WAIT_TIMEOUT)
        return true;
    DWORD code = 0;
    if (m_iExitCode < 0 && GetExitCodeProcess(m_pHandles->process, &code))
        m_iExitCode = static_cast<int>(code);
    return false;
}

void CapturedProcess::Kill()
{
    if (m_pHandles->job != nullptr)
        TerminateJobObject(m_pHandles->job, 1);
    if (m_pHandles->process != nullptr)
        TerminateProcess(m_pHandles->process, 1);
}
} // namespace platform
