#include "platform/IcmpEcho.h"

#include "platform/Clock.h"
#include "platform/windows/Winsock.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <iphlpapi.h>

#include <icmpapi.h>

#include <cstring>

namespace platform
{

namespace
{
constexpr int kPayloadSize = 20;
// Room for a few replies with their echoed data.
constexpr DWORD kReplyBufferSize = 4 * (sizeof(ICMP_ECHO_REPLY) + kPayloadSize + 8);

/** The payload carries the sequence, so that a reply is known to answer this very request. */
void WritePayload(uint8_t* payload, uint16_t sequence, uint16_t identifier)
{
    std::memset(payload, 0, kPayloadSize);
    payload[0] = (uint8_t) (sequence >> 8);
    payload[1] = (uint8_t) sequence;
    payload[2] = (uint8_t) (identifier >> 8);
    payload[3] = (uint8_t) identifier;
}

bool IsNoAnswer(DWORD status)
{
    // The service's "no echo came" statuses: time-outs and the ICMP errors that some router sent instead.
    return status >= IP_STATUS_BASE && status <= IP_STATUS_BASE + 50;
}
} // namespace

// The system sends echo requests through its ICMP service: no privilege, no socket, and it matches replies to
// its own identifier itself. Raw ICMP sockets need an administrator, so that kind is not offered here.
IcmpEchoSocket::IcmpEchoSocket()
{
    _Open(true);
}

IcmpEchoSocket::IcmpEchoSocket(bool datagram)
{
    _Open(datagram);
}

IcmpEchoSocket::~IcmpEchoSocket()
{
    if (m_pService != nullptr)
        IcmpCloseHandle(m_pService);
}

bool IcmpEchoSocket::_Open(bool datagram)
{
    if (! datagram)
    {
        m_Error = "raw ICMP sockets are not used on this system";
        return false;
    }
    const HANDLE service = IcmpCreateFile();
    if (service == INVALID_HANDLE_VALUE)
    {
        m_Error = "the ICMP service cannot be opened (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    m_pService = service;
    m_Handle = 0;
    m_Datagram = true;
    m_Identifier = (uint16_t) (GetCurrentProcessId() & 0xFFFF);
    m_Error.clear();
    return true;
}

uint16_t IcmpEchoSocket::Checksum(const uint8_t* bytes, int size) noexcept
{
    uint32_t sum = 0;
    for (int i = 0; i + 1 < size; i += 2)
        sum += (uint32_t) ((bytes[i] << 8) | bytes[i + 1]);
    if (size % 2 != 0)
        sum += (uint32_t) (bytes[size - 1] << 8);
    while ((sum >> 16) != 0)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return (uint16_t) ~sum;
}

bool IcmpEchoSocket::Resolve(const std::string& host, uint32_t& address)
{
    if (! StartWinsock())
        return false;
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
    if (m_pService == nullptr)
        return false;
    // The service sends and waits in one call: the request goes out when its reply is waited for.
    m_PendingAddress = address;
    m_PendingSequence = sequence;
    return true;
}

IcmpEchoSocket::WaitResult IcmpEchoSocket::WaitForReply(uint32_t address, uint16_t sequence, int timeoutMs)
{
    if (m_pService == nullptr)
        return kFailed;
    const bool requested = m_PendingSequence == (int) sequence && m_PendingAddress == address;
    m_PendingSequence = -1;
    if (timeoutMs <= 0)
        return kTimedOut;
    if (! requested)
    {
        // No such request went out, so no reply to it can come.
        SleepMilliseconds((uint32_t) timeoutMs);
        return kTimedOut;
    }

    uint8_t payload[kPayloadSize];
    WritePayload(payload, sequence, m_Identifier);
    alignas(ICMP_ECHO_REPLY) uint8_t replies[kReplyBufferSize];
    const DWORD count = IcmpSendEcho(m_pService, (IPAddr) address, payload, kPayloadSize, nullptr, replies,
                                     kReplyBufferSize, (DWORD) timeoutMs);
    if (count == 0)
        return IsNoAnswer(GetLastError()) ? kTimedOut : kFailed;
    const auto* reply = reinterpret_cast<const ICMP_ECHO_REPLY*>(replies);
    for (DWORD i = 0; i < count; ++i, ++reply)
    {
        if (reply->Status != IP_SUCCESS || reply->Address != address || reply->DataSize < 4 || reply->Data == nullptr)
            continue;
        const auto* echoed = static_cast<const uint8_t*>(reply->Data);
        if (std::memcmp(echoed, payload, 4) == 0)
            return kReplied;
    }
    return kTimedOut;
}

} // namespace platform
