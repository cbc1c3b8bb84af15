#include "platform/ElevatedProcess.h"

namespace platform
{
// The Linux build installs no shared program folder, so there is nothing to run with other rights.
ElevatedRun RunElevated(const std::string&, const std::vector<std::string>&, int, int& exitCode)
{
    exitCode = -1;
    return ElevatedRun::NotAvailable;
}

std::string ProgramFilesFolder()
{
    return {};
}
} // namespace platform
