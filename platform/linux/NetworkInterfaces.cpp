/*
 * Lists the IPv4 addresses of the host's multicast-capable, non-loopback interfaces, one entry per
 * address, so a device with two addresses appears twice. FindIPv4Interfaces walks the system's
 * list and joins it with the map that ReadDynamicAddresses builds from a netlink dump, using
 * interface index and address as the key. ServiceNameFor adds a label from sysfs. If the netlink
 * query fails the listing still succeeds, with dhcp false for whatever is absent from the map.
 */
#include "platform/NetworkInterfaces.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <map>

namespace platform
{

namespace
{
// Addresses that a DHCP client installs carry a lease lifetime; static ones are permanent.
// Keyed by (interface index, address in network order).
std::map<std::pair<unsigned, uint32_t>, bool> ReadDynamicAddresses()
{
    std::map<std::pair<unsigned, uint32_t>, bool> dynamic;
    const int fd = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (fd < 0)
        return dynamic;

    struct
    {
        nlmsghdr header;
        ifaddrmsg body;
    } request {};
    request.header.nlmsg_len = NLMSG_LENGTH(sizeof(ifaddrmsg));
    request.header.nlmsg_type = RTM_GETADDR;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.header.nlmsg_seq = 1;
    request.body.ifa_family = AF_INET;

    if (send(fd, &request, request.header.nlmsg_len, 0) < 0)
    {
        close(fd);
        return dynamic;
    }

    // Aligned because the received bytes are read in place as nlmsghdr structures.
    alignas(nlmsghdr) char buffer[16384];
    for (bool done = false; ! done;)
    {
        const ssize_t length = recv(fd, buffer, sizeof(buffer), 0);
        if (length <= 0)
            break;
        int remaining = (int) length;
        // The kernel's NLMSG_OK macro mixes signed and unsigned lengths.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsign-compare"
        for (auto* h = (nlmsghdr*) buffer; NLMSG_OK(h, remaining); h = NLMSG_NEXT(h, remaining))
#pragma GCC diagnostic pop
        {
            if (h->nlmsg_type == NLMSG_DONE || h->nlmsg_type == NLMSG_ERROR)
            {
                // Leaves the outer loop as well; after the end of the dump another recv would wait
                // for data that does not come.
                done = true;
                break;
            }
            if (h->nlmsg_type != RTM_NEWADDR)
                continue;
            auto* body = (ifaddrmsg*) NLMSG_DATA(h);
            // The message body has only 8 bits for flags; an IFA_FLAGS attribute, where present,
            // carries all 32 and replaces them.
            uint32_t flags = body->ifa_flags;
            uint32_t address = 0;
            bool haveAddress = false;
            int attributesLength = (int) IFA_PAYLOAD(h);
            for (auto* a = IFA_RTA(body); RTA_OK(a, attributesLength); a = RTA_NEXT(a, attributesLength))
            {
                // On point-to-point links IFA_ADDRESS is the peer's address and IFA_LOCAL our own,
                // so the local one wins in whichever order they come.
                if (a->rta_type == IFA_LOCAL && RTA_PAYLOAD(a) >= 4)
                {
                    std::memcpy(&address, RTA_DATA(a), 4);
                    haveAddress = true;
                }
                else if (a->rta_type == IFA_ADDRESS && RTA_PAYLOAD(a) >= 4 && ! haveAddress)
                {
                    std::memcpy(&address, RTA_DATA(a), 4);
                }
                else if (a->rta_type == IFA_FLAGS && RTA_PAYLOAD(a) >= 4)
                {
                    std::memcpy(&flags, RTA_DATA(a), 4);
                }
            }
            dynamic[{ body->ifa_index, address }] = (flags & IFA_F_PERMANENT) == 0;
        }
    }
    close(fd);
    return dynamic;
}

std::string ServiceNameFor(const std::string& device)
{
    struct stat info
    {
    };
    // A wireless device has one of these sysfs entries; everything else, bridges and tunnels
    // included, is labelled Ethernet.
    const std::string base = "/sys/class/net/" + device;
    if (stat((base + "/wireless").c_str(), &info) == 0 || stat((base + "/phy80211").c_str(), &info) == 0)
        return "Wi-Fi";
    return "Ethernet";
}
} // namespace

// Appends to result without clearing it; false comes back only when getifaddrs fails, before
// anything is added.
bool FindIPv4Interfaces(std::vector<IPv4Interface>& result, bool includeInactive)
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;

    const auto dynamic = ReadDynamicAddresses();
    for (auto* entry = list; entry != nullptr; entry = entry->ifa_next)
    {
        // The system also lists interfaces without an address, with a null ifa_addr, so that test
        // must come before the family is read.
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET || entry->ifa_name == nullptr)
            continue;
        const unsigned flags = entry->ifa_flags;
        if ((flags & IFF_LOOPBACK) != 0 || (flags & IFF_MULTICAST) == 0)
            continue;

        IPv4Interface itf;
        itf.deviceName = entry->ifa_name;
        itf.serviceName = ServiceNameFor(itf.deviceName);
        // Up means switched on by configuration, running that the link works too; an unplugged
        // cable therefore makes an entry inactive.
        itf.active = (flags & IFF_UP) != 0 && (flags & IFF_RUNNING) != 0;
        if (! itf.active && ! includeInactive)
            continue;

        const auto* address = (const sockaddr_in*) entry->ifa_addr;
        std::memcpy(itf.address, &address->sin_addr.s_addr, 4);
        if (entry->ifa_netmask != nullptr)
            std::memcpy(itf.mask, &((const sockaddr_in*) entry->ifa_netmask)->sin_addr.s_addr, 4);

        const auto found = dynamic.find({ if_nametoindex(entry->ifa_name), address->sin_addr.s_addr });
        itf.dhcp = found != dynamic.end() && found->second;
        result.push_back(itf);
    }
    freeifaddrs(list);
    return true;
}

} // namespace platform
