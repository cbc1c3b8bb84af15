#include "platform/CrashSignals.h"

#include <windows.h>

namespace platform
{
// Not available on Windows yet: no report is written at a crash, and the system's own handling stays.
bool InstallCrashHandlers(const CrashReportSetup&)
{
    return false;
}

void UninstallCrashHandlers() {}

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
