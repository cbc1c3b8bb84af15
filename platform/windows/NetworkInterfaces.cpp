#include "platform/NetworkInterfaces.h"

namespace platform
{
// Not available on Windows yet: the host's list cannot be read.
bool FindIPv4Interfaces(std::vector<IPv4Interface>& result, bool)
{
    result.clear();
    return false;
}
} // namespace platform
