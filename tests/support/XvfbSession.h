#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace testsupport
{
/** An X server of the test's own (Xvfb) with programs started on it: wait for a window by its title, take a
    PNG screenshot of it, and stop the program. Everything started is stopped when the session goes. */
class XvfbSession
{
public:
    XvfbSession(int width = 1600, int height = 1200);
    ~XvfbSession();

    XvfbSession(const XvfbSession&) = delete;
    XvfbSession& operator=(const XvfbSession&) = delete;

    bool IsRunning() const { return m_ServerPid > 0; }
    const std::string& Display() const { return m_Display; }

    /** Starts a program with DISPLAY set to this server; false when it cannot be started. */
    bool Launch(const std::string& program, const std::vector<std::string>& args = {},
                const std::vector<std::string>& extraEnvironment = {});

    /** Polls the window tree until a mapped window whose title starts with the given text appears; its X id, or empty. */
    std::string WaitForWindow(const std::string& titlePrefix, std::chrono::milliseconds timeout);

    /** Saves a PNG of one window (or of the whole screen when the id is empty). */
    bool Screenshot(const std::string& windowId, const std::filesystem::path& pngFile);
    /** Whether the window exists and is mapped with all its ancestors. */
    bool IsViewable(const std::string& windowId) const;

    /** A window's place on the screen; all 0 when it cannot be read (no such window any more). */
    struct Area
    {
        int x = 0, y = 0, width = 0, height = 0;
    };
    Area WindowArea(const std::string& windowId) const;

    /** Sends SIGTERM and waits; the program's exit status, or -1 when it had to be killed or was not running. */
    int StopProgram(std::chrono::milliseconds timeout);

    /** True while the launched program has not ended; records its exit status once it has. */
    bool ProgramIsRunning();
    /** The exit status of the launched program once ProgramIsRunning has seen it end (-1 for a signal's end). */
    int ProgramStatus() const { return m_ProgramStatus; }

    /** Sends a signal to the launched program and returns at once; false when it is not running. */
    bool SignalProgram(int signal);

    /** Output of a command run with DISPLAY set to this server. */
    std::string RunWithDisplay(const std::string& command) const;

private:
    pid_t m_ServerPid = -1;
    pid_t m_ProgramPid = -1;
    int m_ProgramStatus = -1;
    std::string m_Display;
};
} // namespace testsupport
