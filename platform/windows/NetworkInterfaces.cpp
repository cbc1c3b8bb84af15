#include "platform/NetworkInterfaces.h"

#include "platform/windows/AdapterQuery.h"
#include "platform/windows/WideText.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <ws2tcpip.h>

namespace platform
{
namespace
{
// Enough for most hosts at once; the list may still grow between two calls, so the query is asked again.
constexpr ULONG kFirstBufferSize = 15 * 1024;
constexpr int kMaxQueries = 3;

bool Contains(const std::vector<IPv4Interface>& list, const uint8_t* address)
{
    return std::any_of(list.begin(), list.end(),
                       [address](const IPv4Interface& i) { return std::memcmp(i.address, address, 4) == 0; });
}

void Append(const IP_ADAPTER_ADDRESSES& adapter, std::vector<IPv4Interface>& result, bool includeInactive)
{
    // The engine speaks multicast, and never to this host itself.
    if (adapter.IfType == IF_TYPE_SOFTWARE_LOOPBACK || (adapter.Flags & IP_ADAPTER_NO_MULTICAST) != 0)
        return;
    const bool active = adapter.OperStatus == IfOperStatusUp;
    if (! active && ! includeInactive)
        return;

    const std::string name = adapter.FriendlyName != nullptr ? Narrow(adapter.FriendlyName) : std::string();
    for (auto* unicast = adapter.FirstUnicastAddress; unicast != nullptr; unicast = unicast->Next)
    {
        const auto* socketAddress = unicast->Address.lpSockaddr;
        if (socketAddress == nullptr || socketAddress->sa_family != AF_INET)
            continue;
        ULONG mask = 0;
        // A prefix length that gives no IPv4 mask says nothing usable about the network.
        if (ConvertLengthToIpv4Mask(unicast->OnLinkPrefixLength, &mask) != NO_ERROR)
            continue;

        IPv4Interface itf;
        itf.deviceName = name;
        std::memcpy(itf.address, &reinterpret_cast<const sockaddr_in*>(socketAddress)->sin_addr, 4);
        std::memcpy(itf.mask, &mask, 4);
        itf.dhcp = (adapter.Flags & IP_ADAPTER_DHCP_ENABLED) != 0;
        itf.active = active;
        // The first adapter in the system's order keeps an address that two of them hold.
        if (! Contains(result, itf.address))
            result.push_back(itf);
    }
}
} // namespace

bool FindIPv4InterfacesWith(const AdapterQuery& query, std::vector<IPv4Interface>& result, bool includeInactive)
{
    ULONG size = kFirstBufferSize;
    for (int attempt = 0; attempt < kMaxQueries; ++attempt)
    {
        // Records hold pointers and 64-bit fields: the buffer is allocated with their alignment.
        const size_t words = (size + sizeof(uint64_t) - 1) / sizeof(uint64_t);
        std::unique_ptr<uint64_t[]> buffer(new uint64_t[words]());
        auto* adapters = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.get());
        ULONG asked = static_cast<ULONG>(words * sizeof(uint64_t));
        const ULONG answer = query(adapters, &asked);
        if (answer == ERROR_BUFFER_OVERFLOW)
        {
            // The list grew since the size was learnt: ask again with what it needs now.
            size = std::max(asked, size);
            continue;
        }
        if (answer == ERROR_NO_DATA)
            return true;
        if (answer != NO_ERROR)
            return false;
        for (auto* adapter = adapters; adapter != nullptr; adapter = adapter->Next)
            Append(*adapter, result, includeInactive);
        return true;
    }
    return false;
}

bool FindIPv4Interfaces(std::vector<IPv4Interface>& result, bool includeInactive)
{
    const auto system = [](IP_ADAPTER_ADDRESSES* buffer, ULONG* size) {
        return GetAdaptersAddresses(AF_INET,
                                    GAA_FLAG_INCLUDE_PREFIX | GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST
                                        | GAA_FLAG_SKIP_DNS_SERVER,
                                    nullptr, buffer, size);
    };
    return FindIPv4InterfacesWith(system, result, includeInactive);
}
} // namespace platform
