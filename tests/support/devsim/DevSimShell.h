#pragma once

// The simulated device's command shell: the commands it is sent as general-purpose strings (0x8000200) are
// answered into a log, which an HTTP server on port 80 of every address of the namespace serves as
// "/shell_log.txt"; 0x800020C clears the log. Options (the values read as numbers, base 0):
//   --shell-http 0|1        serve the log (default 1); 0 leaves the port closed
//   --ptp-master 0|1        "ptpt" reports the PTP master state
//   --shell-padding N       the log starts with N bytes of filler lines
//   --shell-stall-ms N      the server accepts, then waits N ms before it answers

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

class DevSimShell
{
public:
    static constexpr uint32_t ShellCommandID = 0x8000200;
    static constexpr uint32_t ClearShellLogID = 0x800020C;
    static constexpr const char* Prompt = "dev://shell/>";

    DevSimShell() = default;
    ~DevSimShell();

    /** 1 when the option is one of the shell's and was read, 0 when it is not, -1 when its value is bad. */
    int ParseOption(const std::string& arg, const std::string& value);

    /** Opens the HTTP port unless disabled; prints "SHELL HTTP" once it listens. */
    bool Start();

    /** A general-purpose string the device was sent; any engine thread. */
    void OnGeneralPurposeString(uint32_t id, const std::string& text);

    /** Usage lines for the shell's options. */
    static const char* Usage();

private:
    void _Serve();
    void _Answer(int connection);
    std::string _Output(const std::string& command) const;

    std::mutex m_Lock; // guards m_Log
    std::string m_Log;
    bool m_Http = true;
    bool m_PtpMaster = false;
    uint32_t m_Padding = 0;
    uint32_t m_StallMs = 0;
    int m_Listener = -1;
    std::atomic<bool> m_Stop { false };
    std::thread m_Server;
};
