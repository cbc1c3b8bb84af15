#pragma once

#include <cstdint>
#include <string>

namespace platform
{

/** The host's IPv4 neighbour table (the kernel's ARP cache): the link-layer address it holds for an address,
    as upper-case hexadecimal pairs joined by ":" ("02:AB:..."), or empty when it holds none (no entry, an
    incomplete or failed one, or the table cannot be read). The address is IPv4 in network byte order. Any
    thread; one short blocking read of the table. */
std::string FindNeighbourMACAddress(uint32_t address);

} // namespace platform
