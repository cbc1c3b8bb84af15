#pragma once

#include <string>

namespace platform
{

/** True when a process of the current user runs a program of this name (the file name, without a folder). */
bool IsProgramRunningForCurrentUser(const std::string& programName);

/** Starts the program at path with no arguments, detached from this process (its own session, standard streams
    on /dev/null, not a child that needs reaping); false when it could not be started. */
bool StartDetachedProgram(const std::string& path);

} // namespace platform
