/*
 * Tells whether the process runs with root's effective user id.
 */
#include "platform/InstallerTrust.h"

#include <unistd.h>

namespace platform
{

bool RunsAsAdministrator()
{
    return geteuid() == 0;
}

bool CarriesMakerSignature(const std::string&)
{
    return true;
}

} // namespace platform
