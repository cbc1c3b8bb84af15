// Installs the crash handlers, then raises an exception of error severity (the code Microsoft's compiler gives a
// C++ exception) that a handler added after them takes: the program goes on, says "HANDLED" and ends with 0.
//   HandledErrorProbe <report file> <dump file>
#include "platform/CrashSignals.h"

#include <cstdio>
#include <string>
#include <windows.h>

namespace
{
constexpr DWORD kCppExceptionCode = 0xE06D7363;

LONG WINAPI TakeTheException(EXCEPTION_POINTERS* pointers)
{
    return pointers->ExceptionRecord->ExceptionCode == kCppExceptionCode ? EXCEPTION_CONTINUE_EXECUTION
                                                                         : EXCEPTION_CONTINUE_SEARCH;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    platform::CrashReportSetup setup;
    setup.reportPath = argv[1];
    setup.linesBeforeTime = "Tarvik V2.05.0030\r\n";
    setup.separator = std::string(60, '#');
    setup.dumpPath = argv[2];
    if (! platform::InstallCrashHandlers(setup))
        return 3;
    // Last in the chain: the crash handler, first, sees the exception before this one takes it.
    void* const handler = AddVectoredExceptionHandler(0, TakeTheException);
    RaiseException(kCppExceptionCode, 0, 0, nullptr);
    std::printf("HANDLED\n");
    std::fflush(stdout);
    RemoveVectoredExceptionHandler(handler);
    platform::UninstallCrashHandlers();
    return 0;
}
