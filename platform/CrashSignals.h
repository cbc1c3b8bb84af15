#pragma once

#include <string>

namespace platform
{

/** What a crash report needs and cannot gather once the process has crashed, prepared on a normal thread. */
struct CrashReportSetup
{
    /** The report file; opened for appending when the handlers are installed, written only at a crash. */
    std::string reportPath;
    /** The report's first lines, up to the "Time:" line, each ending with CR LF. */
    std::string linesBeforeTime;
    /** The separator line (without its line end). */
    std::string separator;
    /** Where a memory dump of the crashed process goes, where the system can write one (Windows); else unused. */
    std::string dumpPath;
};

/** Installs the fatal-signal handlers (illegal instruction, arithmetic error, segmentation fault, bus error,
    abort, bad system call). At a crash the handler does only what is safe inside a signal handler: it appends
    the report to the descriptor opened here (the prepared lines, the local time, the crashing thread's name when
    it is not the main thread, the signal, the fault address and the call stack), then lets the signal take its
    default action. False when the report file cannot be opened; the handlers are installed all the same.
    Call from the main thread; a second call replaces the first. */
bool InstallCrashHandlers(const CrashReportSetup& setup);

/** Restores the default actions and closes the report's descriptor (the common services' removal step). */
void UninstallCrashHandlers();

/** The operating system's name and release, such as "Linux 6.1.0-18-amd64". */
std::string OperatingSystemDescription();

} // namespace platform
