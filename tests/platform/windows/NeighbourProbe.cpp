// Prints the neighbour table's link-layer address for each dotted IPv4 address given, one "address mac" a line
// (mac empty when the table holds none), for the namespace test (neighbours-in-namespace).
//   NeighbourProbe ADDRESS...
#include "platform/NeighbourTable.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
    {
        unsigned parts[4] = {};
        if (std::sscanf(argv[i], "%u.%u.%u.%u", &parts[0], &parts[1], &parts[2], &parts[3]) != 4)
            return 2;
        uint8_t bytes[4];
        for (int b = 0; b < 4; ++b)
            bytes[b] = (uint8_t) parts[b];
        uint32_t address = 0;
        std::memcpy(&address, bytes, sizeof(address)); // network byte order
        std::printf("%s %s\n", argv[i], platform::FindNeighbourMACAddress(address).c_str());
    }
    return 0;
}
