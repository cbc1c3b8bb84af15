#pragma once

#include <string>
#include <vector>

namespace platform
{

/** How a run with administrator rights went. */
enum class ElevatedRun
{
    Ended,       ///< it ran and ended; the exit code is set
    Refused,     ///< the user did not consent, or it could not be started
    TimedOut,    ///< still running when the time was up; left to end by itself
    NotAvailable ///< this system has no such runs
};

/** Starts the program at path with the arguments (each quoted as one argument) with administrator rights, the
    system asking the user first, and waits up to timeoutMs for it to end. */
ElevatedRun RunElevated(const std::string& path, const std::vector<std::string>& arguments, int timeoutMs,
                        int& exitCode);

/** The system's folder for 64-bit programs; empty where there is none. */
std::string ProgramFilesFolder();

} // namespace platform
