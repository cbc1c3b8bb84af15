#pragma once

#include <cstddef>
#include <string>
#include <vector>

/** What the Windows setup program needs of the system, in UTF-8: system folders, registry values, shell links,
    the processes of a program file, commands run without a shell, a program started as the desktop's user,
    and bytes embedded as resources. Windows only; the installer reaches it through its layer. */
namespace platform
{
enum class InstallFolder
{
    ProgramFiles,   // of the machine
    AppData,        // roaming application data of the current user
    CommonPrograms, // the Start menu's programs of all users
};
/** Without a trailing separator; empty when the system does not say. */
std::string GetInstallFolder(InstallFolder folder);

/** valuePath: "HKEY_LOCAL_MACHINE\key\...\name" (or HKEY_CURRENT_USER, HKLM, HKCU); the 64-bit view. */
bool SetRegistryString(const std::string& valuePath, const std::string& value);
bool ReadRegistryString(const std::string& valuePath, std::string& value);
/** True when the value is gone, also when it was never there. */
bool DeleteRegistryValue(const std::string& valuePath);
/** Removes a key with everything below it (keyPath without a value name). */
bool DeleteRegistryKey(const std::string& keyPath);

/** A shell link to target at linkPath, with an empty description, through the wide interface. */
bool CreateShellLink(const std::string& target, const std::string& linkPath, std::string& error);
bool ReadShellLinkTarget(const std::string& linkPath, std::string& target);

struct RunningProgram
{
    unsigned long processId = 0;
    std::string program; // full path of its program file
};
/** Every process whose program file the system tells (other users' processes may be missing). */
std::vector<RunningProgram> ListRunningPrograms();

enum class StopOutcome
{
    Closed,     // ended after its windows were asked to close
    Ended,      // still running after the grace time, ended
    NotStopped, // could not be ended
};
/** Asks each process to close (its top-level windows get WM_CLOSE), waits up to graceMs for all of them and ends
    those still running. */
std::vector<StopOutcome> StopPrograms(const std::vector<RunningProgram>& programs, int graceMs);

struct CommandResult
{
    bool started = false;
    bool timedOut = false; // ended by us at the time-out
    unsigned long exitCode = 0;
    std::string output; // standard output and error
};
/** Runs a program by its full path with an argument list (no command interpreter), waits up to timeoutMs and
    ends it when it runs longer. */
CommandResult RunCommand(const std::string& program, const std::vector<std::string>& arguments, int timeoutMs);
/** One argument as the system's command-line parser reads it back. */
std::wstring QuoteArgument(const std::wstring& argument);

/** Starts the program as a child of the desktop shell, so with the shell's rights rather than the caller's
    administrator rights; false with the reason when there is no shell to start it from. */
bool StartAsDesktopUser(const std::string& program, std::string& error);

/** The system folder ("C:\Windows\system32"). */
std::string GetSystemFolder();

/** The bytes of an RCDATA resource of the running program, valid as long as the program runs. */
bool FindEmbeddedBytes(int resourceId, const void*& bytes, std::size_t& size);
} // namespace platform
