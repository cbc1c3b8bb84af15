#pragma once

#include <cstdint>
#include <string>

namespace platform
{

/** ICMP echo (ping) to IPv4 hosts. The system may allow unprivileged ICMP datagram sockets for the
    caller's group; otherwise only a raw socket, which needs the privilege to open one, can ping.
    Addresses are IPv4 in network byte order. Blocking calls for a worker thread. */
class IcmpEchoSocket
{
public:
    /** Opens a datagram socket when the system allows it, else a raw one. */
    IcmpEchoSocket();
    /** Opens only the kind asked for (tests use it to reach each path). */
    explicit IcmpEchoSocket(bool datagram);
    ~IcmpEchoSocket();

    IcmpEchoSocket(const IcmpEchoSocket&) = delete;
    IcmpEchoSocket& operator=(const IcmpEchoSocket&) = delete;

    bool IsOpen() const noexcept { return m_Handle >= 0; }
    bool IsDatagram() const noexcept { return m_Datagram; }
    /** Why no socket could be opened (empty when open). */
    const std::string& GetError() const noexcept { return m_Error; }

    /** Sends echo request `sequence` to address. */
    bool SendRequest(uint32_t address, uint16_t sequence);

    enum WaitResult
    {
        kReplied,  // an echo reply from that address with our identifier and that sequence
        kTimedOut, // nothing that counts arrived in time
        kFailed    // the socket reported an error: not an answer
    };
    /** Waits up to timeoutMs for the reply to request `sequence` from address; other traffic
        (other hosts, other identifiers or sequences, other ICMP types) is skipped. */
    WaitResult WaitForReply(uint32_t address, uint16_t sequence, int timeoutMs);

    /** The 16-bit Internet checksum of the bytes (as it is written into a packet). */
    static uint16_t Checksum(const uint8_t* bytes, int size) noexcept;

    /** The first IPv4 address of a host name or dotted address; false when it does not resolve. */
    static bool Resolve(const std::string& host, uint32_t& address);

private:
    bool _Open(bool datagram);

    int m_Handle = -1;
    bool m_Datagram = false;
    uint16_t m_Identifier = 0;
    std::string m_Error;
    // Where echo is a service call that sends and waits in one (not a socket): the service's handle, and the
    // request SendRequest took, which WaitForReply then makes.
    void* m_pService = nullptr;
    uint32_t m_PendingAddress = 0;
    int m_PendingSequence = -1;
};

} // namespace platform
