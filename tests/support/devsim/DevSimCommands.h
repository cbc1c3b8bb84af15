#pragma once

// Commands on standard input, one a line, only with --commands 1 (otherwise standard input is not read):
//   set ID TEXT          the device's string ID becomes TEXT (as if changed on the device)
//   iset ID INDEX TEXT   the same for an indexed string
//   call 0|1, alarm 0|1  the call and alarm the device publishes
//   status WORD          the status word it announces
//   silent MS            it stops sending for MS milliseconds and is heard again without a restart
// "@N " before a command addresses device N of --count (1 to N); without it every device. Each line is
// answered "OK <line>" once done, or "ERROR <reason>".

#include "tests/support/devsim/DevSimChanges.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace devsim
{
class Commands
{
public:
    /** 1 when the option is --commands and was read, 0 when it is another, -1 when its value is bad. */
    static int ParseOption(const std::string& arg, const std::string& value, bool& enabled);
    static const char* Usage();

    /** Reads standard input on a thread of its own until destroyed; the devices outlive it. */
    explicit Commands(std::vector<Changes*> devices);
    ~Commands();

    /** Carries out one line; the answer without its line break. */
    std::string Execute(const std::string& line);

private:
    void Run();

    const std::vector<Changes*> m_Devices;
    std::atomic<bool> m_Stopping { false };
    std::thread m_Thread; // "devsim commands"
};
} // namespace devsim
