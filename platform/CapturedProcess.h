#pragma once

#include <string>

namespace platform
{

/** A child process whose standard output and error come back through one pipe, started with everything it
    starts in turn in one group, so that ending it ends them all. One owner thread; Kill may come from another.
    The destructor ends a child that still runs and waits for it. */
class CapturedProcess
{
public:
    /** The system's handles; only the platform half knows them. */
    struct Handles;

    CapturedProcess();
    ~CapturedProcess();
    CapturedProcess(const CapturedProcess&) = delete;
    CapturedProcess& operator=(const CapturedProcess&) = delete;

    /** Starts a command line (program and arguments, double quotes group words; no shell reads it); false when
        the program cannot be started. */
    bool StartCommandLine(const std::string& commandLine);
    /** Runs a script file with the system's command interpreter (sh, or cmd for a batch file). */
    bool StartScript(const std::string& path);

    /** Waits up to timeoutMs for output: the number of bytes read, 0 when none came in time, -1 when the pipe is
        closed (everything that writes to it has ended). */
    int Read(char* buffer, int size, int timeoutMs);
    /** True until the child itself has ended (its own children may still run). */
    bool IsRunning();
    /** The child's exit code once it has ended; -1 while it runs or when it was killed. */
    int GetExitCode() const noexcept { return m_iExitCode; }
    /** Ends the child and everything it started. */
    void Kill();

private:
    Handles* m_pHandles;
    int m_iExitCode = -1;
};

} // namespace platform
