/*
 * Sends IPv4 ICMP echo requests and waits for the matching replies over one non-blocking socket. A
 * constructor opens the socket and fixes the identifier, SendRequest puts it and the caller's
 * sequence number into the packet, and WaitForReply accepts only an answer that carries both and
 * comes from the given address. Addresses stay in network byte order throughout, as Resolve
 * delivers them. When opening fails, m_Handle is negative, m_Error holds the reason, and sending
 * and waiting fail at once.
 */
#include "platform/IcmpEcho.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform
{

namespace
{
constexpr int kRequestSize = 28; // 8 header bytes and 20 zero bytes
constexpr int kReceiveSize = 88;
constexpr uint8_t kEchoRequest = 8, kEchoReply = 0;

uint16_t ReadBigEndian16(const uint8_t* p) noexcept
{
    return (uint16_t) ((p[0] << 8) | p[1]);
}
} // namespace

IcmpEchoSocket::IcmpEchoSocket()
{
    // The datagram kind needs no privilege where net.ipv4.ping_group_range admits our group.
    if (! _Open(true))
    {
        // Kept aside because the second _Open overwrites or clears m_Error, while the final text
        // needs both reasons.
        const auto datagramError = m_Error;
        if (! _Open(false))
            m_Error = "no ICMP socket: datagram (" + datagramError + "), raw (" + m_Error + ")";
    }
}

IcmpEchoSocket::IcmpEchoSocket(bool datagram)
{
    _Open(datagram);
}

IcmpEchoSocket::~IcmpEchoSocket()
{
    if (m_Handle >= 0)
        close(m_Handle);
}

bool IcmpEchoSocket::_Open(bool datagram)
{
    m_Handle = socket(AF_INET, (datagram ? SOCK_DGRAM : SOCK_RAW) | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_ICMP);
    if (m_Handle < 0)
    {
        m_Error = std::strerror(errno);
        return false;
    }
    m_Datagram = datagram;
    m_Error.clear();
    if (datagram)
    {
        // The system replaces the identifier of what a datagram socket sends by the socket's own
        // "port", and hands it only replies carrying that identifier.
        sockaddr_in local {};
        // The port stays 0, which lets the system choose a free identifier; getsockname then reads
        // it back.
        local.sin_family = AF_INET;
        socklen_t length = sizeof(local);
        if (bind(m_Handle, (sockaddr*) &local, sizeof(local)) != 0
            || getsockname(m_Handle, (sockaddr*) &local, &length) != 0)
        {
            m_Error = std::strerror(errno);
            close(m_Handle);
            // The destructor, SendRequest and WaitForReply take a handle of 0 or more as open, so
            // the closed one must not stay here.
            m_Handle = -1;
            return false;
        }
        m_Identifier = ntohs(local.sin_port);
    }
    else
    {
        // A raw socket is given no identifier, so the low 16 bits of the process id serve: process
        // 70000 uses 4464.
        m_Identifier = (uint16_t) (getpid() & 0xFFFF);
    }
    return true;
}

// The Internet checksum over big-endian 16-bit words, an odd last byte counting as the high half
// of one. Identifier 1 and sequence 1 sum to 0x0800 + 1 + 1 = 0x0802, giving 0xF7FD. The packet's
// checksum field must still be zero when this runs.
uint16_t IcmpEchoSocket::Checksum(const uint8_t* bytes, int size) noexcept
{
    uint32_t sum = 0;
    for (int i = 0; i + 1 < size; i += 2)
        sum += (uint32_t) ((bytes[i] << 8) | bytes[i + 1]);
    if (size % 2 != 0)
        sum += (uint32_t) (bytes[size - 1] << 8);
    // Folds the carries back in until none is left: 0x1FFFF becomes 0x10000 and then 1, so one
    // pass is not enough.
    while ((sum >> 16) != 0)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return (uint16_t) ~sum;
}

bool IcmpEchoSocket::Resolve(const std::string& host, uint32_t& address)
{
    addrinfo hints {};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr)
        return false;
    address = ((const sockaddr_in*) found->ai_addr)->sin_addr.s_addr;
    freeaddrinfo(found);
    return true;
}

bool IcmpEchoSocket::SendRequest(uint32_t address, uint16_t sequence)
{
    if (m_Handle < 0)
        return false;
    uint8_t packet[kRequestSize] = {};
    packet[0] = kEchoRequest;
    packet[4] = (uint8_t) (m_Identifier >> 8);
    packet[5] = (uint8_t) m_Identifier;
    packet[6] = (uint8_t) (sequence >> 8);
    packet[7] = (uint8_t) sequence;
    const uint16_t checksum = Checksum(packet, kRequestSize);
    packet[2] = (uint8_t) (checksum >> 8);
    packet[3] = (uint8_t) checksum;

    sockaddr_in to {};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = address;
    ssize_t sent;
    do
        sent = sendto(m_Handle, packet, sizeof(packet), 0, (const sockaddr*) &to, sizeof(to));
    while (sent < 0 && errno == EINTR);
    return sent == (ssize_t) sizeof(packet);
}

IcmpEchoSocket::WaitResult IcmpEchoSocket::WaitForReply(uint32_t address, uint16_t sequence, int timeoutMs)
{
    if (m_Handle < 0)
        return kFailed;
    using Clock = std::chrono::steady_clock;
    // One deadline covers the whole wait, so signals and foreign packets that restart the loop
    // cannot extend it. A timeout of 0 or less gives kTimedOut without a look at the socket.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return kTimedOut;
        pollfd p { m_Handle, POLLIN, 0 };
        const int ready = poll(&p, 1, (int) left);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return kFailed;
        if (ready == 0)
            return kTimedOut;

        uint8_t buffer[kReceiveSize];
        sockaddr_in from {};
        socklen_t fromLength = sizeof(from);
        const ssize_t got = recvfrom(m_Handle, buffer, sizeof(buffer), 0, (sockaddr*) &from, &fromLength);
        if (got < 0)
        {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
                continue;
            return kFailed;
        }
        // A raw socket sees every ICMP packet of the host, behind its IP header; a datagram socket
        // sees only its own replies, without one.
        int offset = 0;
        if (! m_Datagram)
        {
            if (got < 1)
                continue;
            // The low four bits count the IP header's 32-bit words: 0x45 means 5 * 4 = 20 bytes.
            offset = (buffer[0] & 0x0F) * 4;
        }
        if (got < offset + 8 || from.sin_addr.s_addr != address)
            continue;
        const uint8_t* icmp = buffer + offset;
        if (icmp[0] == kEchoReply && ReadBigEndian16(icmp + 4) == m_Identifier && ReadBigEndian16(icmp + 6) == sequence)
            return kReplied;
    }
}

} // namespace platform
