#include <gtest/gtest.h>

#include <string>
#include <windows.h>

namespace
{
std::wstring ProbePath()
{
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path = self;
    return path.substr(0, path.find_last_of(L"\\/") + 1) + L"platform_windows_null_probe.exe";
}
} // namespace

// A crash must end the program by itself: a dialog or debugger waiting for a user would leave it running (and, on
// a machine with nobody in front of it, forever).
TEST(NullDereference, TheChildEndsByItselfWithAFailureCode)
{
    // Inherited by the child: no box about the fault, on Windows as under Wine.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    std::wstring commandLine = L"\"" + ProbePath() + L"\"";
    STARTUPINFOW startup {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process {};
    ASSERT_TRUE(
        CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        << "error " << GetLastError();

    const DWORD waited = WaitForSingleObject(process.hProcess, 10000);
    if (waited != WAIT_OBJECT_0)
        TerminateProcess(process.hProcess, 99);
    DWORD exitCode = 0;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);

    ASSERT_EQ(waited, WAIT_OBJECT_0) << "the crashed child was still running after 10 s";
    EXPECT_NE(exitCode, 0u);
    EXPECT_NE(exitCode, STILL_ACTIVE);
    // An access violation, not some other way out.
    EXPECT_EQ(exitCode, static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION)) << std::hex << exitCode;
}
