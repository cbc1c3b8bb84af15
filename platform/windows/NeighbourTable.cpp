/*
 * Looks up an IPv4 address in the system's neighbour table and returns the first usable hardware
 * address as text. Rows for other addresses or without a usable hardware address are skipped, and
 * an empty string means that none was found or the table could not be read.
 */
#include "platform/NeighbourTable.h"

#include <winsock2.h>
#include <ws2ipdef.h>

#include <iphlpapi.h>
#include <netioapi.h>

#include <cstdio>

namespace platform
{
namespace
{
std::string FormatMAC(const unsigned char* bytes, unsigned long size)
{
    std::string text;
    // Room for the longest piece, a colon and two digits, plus the terminating null.
    char pair[4];
    for (unsigned long i = 0; i < size; ++i)
    {
        std::snprintf(pair, sizeof(pair), i == 0 ? "%02X" : ":%02X", bytes[i]);
        text += pair;
    }
    return text;
}

bool IsAllZero(const unsigned char* bytes, unsigned long size)
{
    for (unsigned long i = 0; i < size; ++i)
        if (bytes[i] != 0)
            return false;
    return true;
}
} // namespace

std::string FindNeighbourMACAddress(uint32_t address)
{
    MIB_IPNET_TABLE2* table = nullptr;
    if (GetIpNetTable2(AF_INET, &table) != NO_ERROR || table == nullptr)
        return {};
    std::string found;
    for (ULONG i = 0; i < table->NumEntries && found.empty(); ++i)
    {
        const MIB_IPNET_ROW2& row = table->Table[i];
        // The address is compared as stored, so the caller passes it in network byte order.
        if (row.Address.si_family != AF_INET || row.Address.Ipv4.sin_addr.s_addr != address)
            continue;
        // Entries being resolved or that failed carry no usable address; some tables list them with one of zeros.
        if (row.State == NlnsIncomplete || row.State == NlnsUnreachable || row.PhysicalAddressLength == 0
            || row.PhysicalAddressLength > sizeof(row.PhysicalAddress)
            || IsAllZero(row.PhysicalAddress, row.PhysicalAddressLength))
            continue;
        found = FormatMAC(row.PhysicalAddress, row.PhysicalAddressLength);
    }
    // The system allocated the table; the text found is already a copy.
    FreeMibTable(table);
    return found;
}

} // namespace platform
