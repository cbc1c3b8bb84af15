#pragma once

#include <string>
#include <vector>

namespace platform
{

/** True when a process of the current user runs a program of this name (the file name, without a folder). */
bool IsProgramRunningForCurrentUser(const std::string& programName);

/** The ids of this user's processes whose executable is the file at path (the same file, also when it was
    replaced or removed since the process started from it); processes of the same name elsewhere are not
    among them. */
std::vector<int> FindProcessesOfProgramForCurrentUser(const std::string& path);

/** Asks this user's processes of the program at path to end (SIGTERM), waits up to graceMilliseconds for
    them, then kills those still running (SIGKILL). True when none is left. */
bool EndProcessesOfProgramForCurrentUser(const std::string& path, int graceMilliseconds);

/** Starts the program at path with no arguments, detached from this process (its own session, standard streams
    on /dev/null, not a child that needs reaping); false when it could not be started. */
bool StartDetachedProgram(const std::string& path);
/** The same with arguments, handed to the program as they are (no shell reads them). */
bool StartDetachedProgram(const std::string& path, const std::vector<std::string>& arguments);

/** The full path of a program found in the folders of PATH (absolute ones only); empty when there is none. */
std::string FindProgramInPath(const std::string& name);

/** Opens a file or folder with the desktop's default application (xdg-open), detached and never left as a
    zombie; false when no opener is installed or it could not be started. */
bool OpenWithDesktop(const std::string& path);

} // namespace platform
