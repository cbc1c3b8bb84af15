#pragma once

// Commands on standard input, one a line, only with --commands 1 (otherwise standard input is not read):
//   set ID TEXT          the device's string ID becomes TEXT (as if changed on the device)
//   iset ID INDEX TEXT   the same for an indexed string
//   call 0|1, alarm 0|1  the call and alarm the device publishes
//   status WORD          the status word it announces
//   rln call MASK, rln alarm MASK   the call and alarm bits of its intercom status
//   rln users PL COUNT   the users on partyline PL (0-31) it announces, 0 to 255
//   heaps N|off          it publishes N heap reports (1-3), new values every second, or none
//   silent MS            it stops sending for MS milliseconds and is heard again without a restart
// "@N " before a command addresses device N of --count (1 to N); without it every device. Each line is
// answered "OK <line>" once done, or "ERROR <reason>" changing nothing (a line over 4 KiB: "ERROR line too
// long").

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
