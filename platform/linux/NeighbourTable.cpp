/*
 * Looks up the link-layer address the kernel holds for an IPv4 neighbour by asking for a dump of
 * its neighbour table over a netlink socket. FindNeighbourMACAddress sends the request and walks
 * the messages of each received block, Match turns a fitting one into text through FormatMAC, and
 * the first non-empty text wins. The address is compared in network byte order. An empty result
 * stands for an unknown neighbour as well as for a failed request.
 */
#include "platform/NeighbourTable.h"

#include <linux/neighbour.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace platform
{
namespace
{
/** Closes the netlink socket however the read ends. */
struct Socket
{
    int fd = -1;
    ~Socket()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

std::string FormatMAC(const unsigned char* bytes, size_t size)
{
    std::string text;
    // Room for a colon, two hex digits and the ending zero; the bytes 0x0A 0x1B come out as
    // "0A:1B".
    char pair[4];
    for (size_t i = 0; i < size; ++i)
    {
        std::snprintf(pair, sizeof(pair), i == 0 ? "%02X" : ":%02X", bytes[i]);
        text += pair;
    }
    return text;
}

/** The link-layer address of a neighbour message for the address, or empty. */
std::string Match(const nlmsghdr* header, uint32_t address)
{
    const auto* ndm = static_cast<const ndmsg*>(NLMSG_DATA(header));
    if (header->nlmsg_len < NLMSG_LENGTH(sizeof(ndmsg)) || ndm->ndm_family != AF_INET)
        return {};
    // Entries being resolved or that failed carry no usable address.
    if ((ndm->ndm_state & (NUD_INCOMPLETE | NUD_FAILED | NUD_NOARP)) != 0)
        return {};
    bool addressMatches = false;
    std::string mac;
    // Bytes left for attributes behind both headers; RTA_NEXT lowers the count at each step, and
    // RTA_OK ends the walk once no whole attribute remains.
    int length = (int) header->nlmsg_len - (int) NLMSG_LENGTH(sizeof(ndmsg));
    for (auto* attr = reinterpret_cast<const rtattr*>(reinterpret_cast<const char*>(ndm) + NLMSG_ALIGN(sizeof(ndmsg)));
         RTA_OK(attr, length); attr = RTA_NEXT(attr, length))
    {
        const size_t payload = RTA_PAYLOAD(attr);
        if (attr->rta_type == NDA_DST && payload == sizeof(uint32_t))
        {
            uint32_t dst = 0;
            std::memcpy(&dst, RTA_DATA(attr), sizeof(dst));
            addressMatches = dst == address;
        }
        else if (attr->rta_type == NDA_LLADDR && payload > 0 && payload <= 32)
            mac = FormatMAC(static_cast<const unsigned char*>(RTA_DATA(attr)), payload);
    }
    // Decided only after the walk, so the two attributes may come in either order.
    return addressMatches ? mac : std::string();
}

// The netlink header's own check, with the signedness of its lengths spelled out.
bool MessageFits(const nlmsghdr* header, int length)
{
    return length >= (int) sizeof(nlmsghdr) && header->nlmsg_len >= sizeof(nlmsghdr)
           && header->nlmsg_len <= (unsigned) length;
}
} // namespace

std::string FindNeighbourMACAddress(uint32_t address)
{
    Socket s;
    s.fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (s.fd < 0)
        return {};

    struct
    {
        nlmsghdr header;
        ndmsg body;
    } request {};
    request.header.nlmsg_len = NLMSG_LENGTH(sizeof(ndmsg));
    request.header.nlmsg_type = RTM_GETNEIGH;
    // The dump flag asks for the whole table, spread over many messages, so picking out the
    // address is left to Match.
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.header.nlmsg_seq = 1;
    request.body.ndm_family = AF_INET;
    sockaddr_nl kernel {};
    kernel.nl_family = AF_NETLINK;
    if (::sendto(s.fd, &request, request.header.nlmsg_len, 0, reinterpret_cast<sockaddr*>(&kernel), sizeof(kernel)) < 0)
        return {};

    std::vector<char> buffer(32768);
    std::string found;
    for (;;)
    {
        const ssize_t received = ::recv(s.fd, buffer.data(), buffer.size(), 0);
        if (received <= 0)
            return found;
        int length = (int) received;
        for (auto* header = reinterpret_cast<const nlmsghdr*>(buffer.data()); MessageFits(header, length);
             header = NLMSG_NEXT(header, length))
        {
            if (header->nlmsg_type == NLMSG_DONE || header->nlmsg_type == NLMSG_ERROR)
                return found;
            // After a hit the dump is still read on to its end, but the first match is kept.
            if (header->nlmsg_type == RTM_NEWNEIGH && found.empty())
                found = Match(header, address);
        }
    }
}

} // namespace platform
