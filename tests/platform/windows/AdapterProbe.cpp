// Prints the adapter list as the protocol engine gets it, one "name address/prefix up|down dhcp|fixed" a line, for
// the namespace test (adapters-in-namespace) to compare with what the namespace holds.
//   AdapterProbe [--all]
#include "platform/NetworkInterfaces.h"

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    const bool includeInactive = argc > 1 && std::strcmp(argv[1], "--all") == 0;
    std::vector<platform::IPv4Interface> list;
    if (! platform::FindIPv4Interfaces(list, includeInactive))
    {
        std::printf("FAILED\n");
        return 1;
    }
    for (const auto& itf : list)
    {
        int prefix = 0;
        for (const uint8_t byte : itf.mask)
            for (int bit = 7; bit >= 0; --bit)
                prefix += (byte >> bit) & 1;
        std::printf("%s %u.%u.%u.%u/%d %s %s\n", itf.deviceName.c_str(), itf.address[0], itf.address[1], itf.address[2],
                    itf.address[3], prefix, itf.active ? "up" : "down", itf.dhcp ? "dhcp" : "fixed");
    }
    return 0;
}
