#include "platform/CrashSignals.h"

#include "platform/windows/ThreadName.h"
#include "platform/windows/WideText.h"

#include <cstdio>
#include <cstring>
#include <windows.h>

#include <dbghelp.h>

// The faulting thread only wakes the reporter thread and waits: symbol lookup, allocation and file work there could
// deadlock on the locks it holds, and after a stack overflow it has no stack left for them. The reporter thread,
// started at installation, writes the dump (from another thread, as the debug-help library asks) and the report
// through the handle opened in advance, the report first, since a dump can take long. The handler is the first
// vectored handler: it sees every exception of error severity before any handler of the program, also those that a
// later handler takes, and then lets the search go on.
extern "C" NTSYSAPI ULONG NTAPI RtlNtStatusToDosError(LONG status);

namespace platform
{
namespace
{
constexpr DWORD kReportTimeLimitMs = 30000; // a dump takes seconds; a stuck reporter must not keep the process
constexpr int kMaxFrames = 128;
constexpr size_t kTextCapacity = 64 * 1024;
const char* const kAccessibilityFrame = "UiaReturnRawElementProvider";

struct Crash
{
    EXCEPTION_POINTERS* pointers = nullptr;
    DWORD threadId = 0;
};

// Set at installation, read by the reporter thread; the faulting thread touches only the events and s_Crash.
std::string s_LinesBeforeTime;
std::string s_Separator;
std::wstring s_DumpPath;
HANDLE s_Report = INVALID_HANDLE_VALUE;
HANDLE s_CrashLock = nullptr;  // mutex: one crash at a time; guards s_Crash and the two events below
HANDLE s_CrashEvent = nullptr; // auto-reset: a crash to report
HANDLE s_DoneEvent = nullptr;  // auto-reset: the report is written
HANDLE s_StopEvent = nullptr;  // manual-reset: the reporter thread ends
HANDLE s_Reporter = nullptr;
DWORD s_ReporterId = 0;
Crash s_Crash;
void* s_Handler = nullptr; // the vectored handler's registration
bool s_SymbolsReady = false;

/** Text built in a fixed buffer: the reporter allocates as little as it can while the process is broken. */
class Text
{
public:
    void Add(const char* text) { AddBytes(text, std::strlen(text)); }
    void AddBytes(const char* text, size_t length)
    {
        const size_t room = kTextCapacity - 1 - m_Length;
        if (length > room)
            length = room;
        std::memcpy(m_Buffer + m_Length, text, length);
        m_Length += length;
        m_Buffer[m_Length] = 0;
    }
    void Format(const char* format, unsigned long long a, unsigned long long b = 0)
    {
        char line[64];
        const int n = std::snprintf(line, sizeof(line), format, a, b);
        if (n > 0)
            AddBytes(line, static_cast<size_t>(n) < sizeof(line) ? static_cast<size_t>(n) : sizeof(line) - 1);
    }
    void Line(const char* text)
    {
        Add(text);
        Add("\r\n");
    }
    bool Contains(const char* text) const { return std::strstr(m_Buffer, text) != nullptr; }
    const char* Data() const { return m_Buffer; }
    size_t Length() const { return m_Length; }
    void Clear()
    {
        m_Length = 0;
        m_Buffer[0] = 0;
    }

private:
    char m_Buffer[kTextCapacity] = {};
    size_t m_Length = 0;
};

Text s_Report1;
Text s_Stack;

void WriteConsoleText(const char* text)
{
    std::fputs(text, stdout);
    std::fflush(stdout);
}

void WriteDump(const Crash& crash)
{
    const HANDLE file = CreateFileW(s_DumpPath.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    char line[96];
    if (file == INVALID_HANDLE_VALUE)
    {
        std::snprintf(line, sizeof(line), "CreateFile failed. Error: %lu \n", GetLastError());
        WriteConsoleText(line);
        return;
    }
    MINIDUMP_EXCEPTION_INFORMATION exception {};
    exception.ThreadId = crash.threadId;
    exception.ExceptionPointers = crash.pointers;
    exception.ClientPointers = FALSE;
    if (MiniDumpWriteDump(GetCurrentProcess(), GetCurrentProcessId(), file, MiniDumpNormal, &exception, nullptr,
                          nullptr))
        WriteConsoleText("Minidump created.\n");
    else
    {
        std::snprintf(line, sizeof(line), "MiniDumpWriteDump failed. Error: %lu \n", GetLastError());
        WriteConsoleText(line);
    }
    CloseHandle(file);
}

// "16 Dec 2026 4:05": the local date and time without seconds on a 24-hour clock.
void AddLocalTime(Text& text)
{
    static const char* const months[] = { "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
    SYSTEMTIME now {};
    GetLocalTime(&now);
    text.Format("%llu ", now.wDay);
    text.Add(months[(now.wMonth + 11) % 12]);
    text.Format(" %llu %llu", now.wYear, now.wHour);
    text.Format(":%02llu", now.wMinute);
}

void AddExceptionText(Text& text, DWORD code)
{
    const ULONG error = RtlNtStatusToDosError(static_cast<LONG>(code));
    char message[512] = {};
    DWORD length = 0;
    if (error != ERROR_MR_MID_NOT_FOUND)
        length =
            FormatMessageA(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           GetModuleHandleW(L"ntdll.dll"), error, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), message,
                           sizeof(message), nullptr);
    for (DWORD i = 0; i < length; ++i)
        if (message[i] == '\r' && message[i + 1] == '\n')
        {
            message[i] = ' ';
            std::memmove(message + i + 1, message + i + 2, length - i - 1);
            --length;
        }
    text.AddBytes(message, length);
}

// One line per frame of the crashed thread, from the context the exception saved.
void AddStack(Text& text, const Crash& crash, HANDLE thread)
{
    CONTEXT context = *crash.pointers->ContextRecord;
    STACKFRAME64 frame {};
    frame.AddrPC.Offset = context.Rip;
    frame.AddrPC.Mode = AddrModeFlat;
    frame.AddrStack.Offset = context.Rsp;
    frame.AddrStack.Mode = AddrModeFlat;
    frame.AddrFrame.Offset = context.Rbp;
    frame.AddrFrame.Mode = AddrModeFlat;

    alignas(SYMBOL_INFO) static char symbolBuffer[sizeof(SYMBOL_INFO) + MAX_SYM_NAME];
    auto* symbol = reinterpret_cast<SYMBOL_INFO*>(symbolBuffer);
    const HANDLE process = GetCurrentProcess();
    for (int i = 0; i < kMaxFrames; ++i)
    {
        if (! StackWalk64(IMAGE_FILE_MACHINE_AMD64, process, thread, &frame, &context, nullptr,
                          SymFunctionTableAccess64, SymGetModuleBase64, nullptr)
            || frame.AddrPC.Offset == 0)
            break;
        text.Format("%llu: ", static_cast<unsigned long long>(i));
        const DWORD64 address = frame.AddrPC.Offset;
        IMAGEHLP_MODULE64 module {};
        module.SizeOfStruct = sizeof(module);
        std::memset(symbolBuffer, 0, sizeof(symbolBuffer));
        symbol->SizeOfStruct = sizeof(SYMBOL_INFO);
        symbol->MaxNameLen = MAX_SYM_NAME;
        DWORD64 displacement = 0;
        if (s_SymbolsReady && SymGetModuleInfo64(process, address, &module))
        {
            text.Add(module.ModuleName);
            text.Add(": ");
        }
        if (s_SymbolsReady && SymFromAddr(process, address, &displacement, symbol))
        {
            text.Add(symbol->Name);
            text.Format(" + 0x%llx", displacement);
        }
        else
            text.Format("0x%llx", address);
        text.Add("\r\n");
    }
}

void WinCrash_WriteReport(const Crash& crash)
{
    const DWORD code = crash.pointers->ExceptionRecord->ExceptionCode;
    const HANDLE thread = OpenThread(THREAD_ALL_ACCESS, FALSE, crash.threadId);

    s_Stack.Clear();
    AddStack(s_Stack, crash, thread);
    // An exception inside the accessibility interface leaves its dump only.
    if (s_Stack.Contains(kAccessibilityFrame) || s_Report == INVALID_HANDLE_VALUE)
    {
        if (thread != nullptr)
            CloseHandle(thread);
        return;
    }

    Text& text = s_Report1;
    text.Clear();
    text.AddBytes(s_LinesBeforeTime.data(), s_LinesBeforeTime.size());
    text.Add("Time: ");
    AddLocalTime(text);
    text.Add("\r\n");
    text.Line(s_Separator.c_str());
    const std::string name = GetThreadNameOf(thread);
    if (! name.empty())
    {
        text.Add("Crashing thread: ");
        text.Line(name.c_str());
    }
    text.Format("Exception code: 0x%llx ", code);
    AddExceptionText(text, code);
    text.Add("\r\n");
    text.Format("Exception address: 0x%llx\r\n",
                reinterpret_cast<unsigned long long>(crash.pointers->ExceptionRecord->ExceptionAddress));
    text.AddBytes(s_Stack.Data(), s_Stack.Length());
    text.Add("\r\n");
    text.Line(s_Separator.c_str());

    DWORD written = 0;
    WriteFile(s_Report, text.Data(), static_cast<DWORD>(text.Length()), &written, nullptr);
    FlushFileBuffers(s_Report);
    if (thread != nullptr)
        CloseHandle(thread);
}

DWORD WINAPI ReporterMain(void*)
{
    SetCurrentThreadName(L"CrashReporter");
    const HANDLE handles[2] = { s_StopEvent, s_CrashEvent };
    for (;;)
    {
        if (WaitForMultipleObjects(2, handles, FALSE, INFINITE) != WAIT_OBJECT_0 + 1)
            return 0;
        const Crash crash = s_Crash;
        // The report first: it is small and says the most; a dump can take many seconds.
        WinCrash_WriteReport(crash);
        if (! s_DumpPath.empty())
            WriteDump(crash);
        SetEvent(s_DoneEvent);
    }
}

LONG WINAPI WinCrash_ExceptionHandler(EXCEPTION_POINTERS* pointers)
{
    const DWORD code = pointers->ExceptionRecord->ExceptionCode;
    // Only errors are reported; an exception of the reporter itself is left to the system.
    if (code < 0xC0000000u || GetCurrentThreadId() == s_ReporterId || s_Reporter == nullptr)
        return EXCEPTION_CONTINUE_SEARCH;
    // Threads that fault together are reported one after the other; a reporter that does not finish in time
    // lets the faulting thread go on all the same.
    const DWORD locked = WaitForSingleObject(s_CrashLock, kReportTimeLimitMs);
    if (locked != WAIT_OBJECT_0 && locked != WAIT_ABANDONED)
        return EXCEPTION_CONTINUE_SEARCH;
    s_Crash.pointers = pointers;
    s_Crash.threadId = GetCurrentThreadId();
    ResetEvent(s_DoneEvent);
    SetEvent(s_CrashEvent);
    WaitForSingleObject(s_DoneEvent, kReportTimeLimitMs);
    ReleaseMutex(s_CrashLock);
    // After a stack overflow the rest of the search runs on the few pages left and can overflow again, which can
    // take the faulting thread alone and leave the process running without it (Wine): it ends here with the code
    // the system would give it.
    if (code == EXCEPTION_STACK_OVERFLOW)
        TerminateProcess(GetCurrentProcess(), code);
    return EXCEPTION_CONTINUE_SEARCH;
}

void CloseIfOpen(HANDLE& handle, HANDLE none)
{
    if (handle != none)
        CloseHandle(handle);
    handle = none;
}

void WinCrash_RemoveHandler()
{
    if (s_Handler != nullptr)
        RemoveVectoredExceptionHandler(s_Handler);
    s_Handler = nullptr;
    if (s_Reporter != nullptr)
    {
        SetEvent(s_StopEvent);
        WaitForSingleObject(s_Reporter, INFINITE);
        CloseIfOpen(s_Reporter, nullptr);
        s_ReporterId = 0;
    }
    CloseIfOpen(s_CrashLock, nullptr);
    CloseIfOpen(s_CrashEvent, nullptr);
    CloseIfOpen(s_DoneEvent, nullptr);
    CloseIfOpen(s_StopEvent, nullptr);
    CloseIfOpen(s_Report, INVALID_HANDLE_VALUE);
    if (s_SymbolsReady)
        SymCleanup(GetCurrentProcess());
    s_SymbolsReady = false;
}

bool WinCrash_Initialise(const CrashReportSetup& setup)
{
    WinCrash_RemoveHandler();
    s_LinesBeforeTime = setup.linesBeforeTime;
    s_Separator = setup.separator;
    s_DumpPath = Widen(setup.dumpPath);
    // Shared for deleting, so that the next start can move the report away while this one still runs.
    s_Report = CreateFileW(Widen(setup.reportPath).c_str(), FILE_APPEND_DATA,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);

    // Symbols are loaded now, on a sound process, so that the report only looks them up.
    SymSetOptions(SYMOPT_UNDNAME | SYMOPT_DEFERRED_LOADS | SYMOPT_FAIL_CRITICAL_ERRORS);
    s_SymbolsReady = SymInitialize(GetCurrentProcess(), nullptr, TRUE) != FALSE;

    // Room for the filter after a stack overflow of the installing (main) thread; others have the system's.
    ULONG guarantee = 32 * 1024;
    SetThreadStackGuarantee(&guarantee);

    s_CrashLock = CreateMutexW(nullptr, FALSE, nullptr);
    s_CrashEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    s_DoneEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    s_StopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (s_CrashLock != nullptr && s_CrashEvent != nullptr && s_DoneEvent != nullptr && s_StopEvent != nullptr)
        s_Reporter = CreateThread(nullptr, 0, ReporterMain, nullptr, 0, &s_ReporterId);
    if (s_Reporter != nullptr)
        s_Handler = AddVectoredExceptionHandler(1, WinCrash_ExceptionHandler);
    return s_Report != INVALID_HANDLE_VALUE && s_Handler != nullptr;
}
} // namespace

bool InstallCrashHandlers(const CrashReportSetup& setup)
{
    return WinCrash_Initialise(setup);
}

void UninstallCrashHandlers()
{
    WinCrash_RemoveHandler();
}

std::string OperatingSystemDescription()
{
    // GetVersionEx answers as the program's manifest allows; the kernel's own call gives the real release.
    using GetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOW*);
    OSVERSIONINFOW info {};
    info.dwOSVersionInfoSize = sizeof(info);
    const auto ntdll = GetModuleHandleW(L"ntdll.dll");
    const auto getVersion =
        ntdll != nullptr
            ? reinterpret_cast<GetVersionFunction>(reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")))
            : nullptr;
    if (getVersion == nullptr || getVersion(&info) != 0)
        return "Windows";
    return "Windows " + std::to_string(info.dwMajorVersion) + "." + std::to_string(info.dwMinorVersion) + "."
           + std::to_string(info.dwBuildNumber);
}
} // namespace platform
