#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform
{

/** One IPv4 address of a host network interface, as the protocol engine lists them. */
struct IPv4Interface
{
    std::string deviceName;  // kernel name, for example "eth0"
    std::string serviceName; // what a user would call it: "Ethernet" or "Wi-Fi"
    uint8_t address[4] {};   // network order
    uint8_t mask[4] {};
    bool dhcp = false;   // the address has a lease lifetime (set by a DHCP client)
    bool active = false; // up and running
};

/** Lists the IPv4 addresses of every non-loopback, multicast-capable interface, in the
    kernel's order. With includeInactive false, interfaces that are not up and running are
    left out. Returns false when the host's list could not be read. */
bool FindIPv4Interfaces(std::vector<IPv4Interface>& result, bool includeInactive);

} // namespace platform
