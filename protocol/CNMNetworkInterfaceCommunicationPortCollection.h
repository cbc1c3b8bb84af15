#pragma once

#include "protocol/CNMCriticalSection.h"
#include "protocol/CNMNetworkInterfaceCommunicationPort.h"

#include <atomic>
#include <vector>

namespace CNM
{

/** The engine's ports: sends by multicast on every interface or by unicast UDP to one address,
    with one sequence counter and optional pacing. The lock guards only the array; each port is
    used through a reference outside it. */
class NetworkInterfaceCommunicationPortCollection
{
public:
    using PortPtr = NetworkInterfaceCommunicationPort::Ptr;

    NetworkInterfaceCommunicationPortCollection() = default;
    ~NetworkInterfaceCommunicationPortCollection();

    int GetPortCount() const;
    PortPtr GetPort(int index) const;
    bool AddPort(NetworkInterfaceCommunicationPort* port);
    void ReleaseAll();

    void SendMulticast(BaseMsg& msg, bool noPacing);
    bool SendUDP(const IPAddress& destination, int port, const IPAddress& localAddress, BaseMsg& msg, bool noPacing);
    /** SendUDP for a destination that may lie outside every interface's network: paces only once an
        interface reaches it, so a caller that falls back to multicast when this gives false paces as
        IsIPReachable followed by SendUDP would, with one walk over the ports instead of two. */
    bool SendUDPWhereReachable(const IPAddress& destination, int port, const IPAddress& localAddress, BaseMsg& msg,
                               bool noPacing);
    bool IsIPReachable(const IPAddress& address) const;

    uint32_t NextSequenceNumber() { return (uint32_t) (++m_Sequence); }
    void SetPacingInterval(uint32_t ms) { m_PacingIntervalMs = ms; }
    void SetClosing(bool closing) { m_Closing = closing; }
    bool IsClosing() const noexcept { return m_Closing.load(); }

private:
    void _Pace(bool noPacing);
    /** The send loop of SendUDP; with paceOnReach, paces at the first port that reaches the destination. */
    bool _SendUDPOnPorts(const IPAddress& destination, int destinationPort, const IPAddress& localAddress, BaseMsg& msg,
                         bool noPacing, bool paceOnReach);

    mutable CriticalSection m_Lock;
    std::vector<PortPtr> m_Ports; // guarded by m_Lock
    std::atomic<uint64_t> m_Sequence { 1 };
    std::atomic<uint32_t> m_PacingIntervalMs { 0 };
    uint32_t m_LastPacedSendMs = 0;
    std::atomic<bool> m_Closing { false };
};

} // namespace CNM
