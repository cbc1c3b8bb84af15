/*
 * Sends messages over the engine's ports, by multicast on all of them or by UDP on those whose
 * network contains the destination. The walks fetch one port at a time through GetPort until it
 * gives null, so the lock is never held during a send and a port in use stays alive even if
 * ReleaseAll empties the array meanwhile. Pacing comes before sending and may put the calling
 * thread to sleep; sequence numbers come from one counter shared by both kinds of send.
 */
#include "protocol/CNMNetworkInterfaceCommunicationPortCollection.h"

#include "protocol/CNMBaseMsg.h"
#include "protocol/CNMFraming.h"
#include "protocol/CNMNetworkInterface.h"
#include "protocol/CNMTime.h"

namespace CNM
{

NetworkInterfaceCommunicationPortCollection::~NetworkInterfaceCommunicationPortCollection()
{
    ReleaseAll();
}

int NetworkInterfaceCommunicationPortCollection::GetPortCount() const
{
    ScopedLock l(m_Lock);
    return (int) m_Ports.size();
}

NetworkInterfaceCommunicationPortCollection::PortPtr
NetworkInterfaceCommunicationPortCollection::GetPort(int index) const
{
    // An index out of range gives null, which the walks take as the end of the array.
    ScopedLock l(m_Lock);
    return (index >= 0 && index < (int) m_Ports.size()) ? m_Ports[(size_t) index] : PortPtr();
}

// The port must not be null, as a null entry would end the walks before the ports behind it. While
// closing, nothing is added and the caller's reference remains the only one taken here.
bool NetworkInterfaceCommunicationPortCollection::AddPort(NetworkInterfaceCommunicationPort* port)
{
    ScopedLock l(m_Lock);
    if (m_Closing)
        return false;
    m_Ports.emplace_back(port);
    return true;
}

void NetworkInterfaceCommunicationPortCollection::ReleaseAll()
{
    // Declared outside the locked scope, so the ports are let go after the lock is released: a
    // port's destructor may have to stop its server and receivers, and GetPort callers should not
    // wait for that.
    std::vector<PortPtr> released;
    {
        ScopedLock l(m_Lock);
        released.swap(m_Ports);
    }
}

void NetworkInterfaceCommunicationPortCollection::_Pace(bool noPacing)
{
    const uint32_t interval = m_PacingIntervalMs.load();
    if (noPacing || interval == 0)
        return;
    const uint32_t now = GetMillisecondCounter();
    // Unsigned, so a wrap of the counter does no harm. With an interval of 20 and 5 ms elapsed,
    // the sleep is 15 ms.
    const uint32_t elapsed = now - m_LastPacedSendMs;
    if (elapsed < interval)
        SleepMs(interval - elapsed);
    m_LastPacedSendMs = now;
}

void NetworkInterfaceCommunicationPortCollection::SendMulticast(BaseMsg& msg, bool noPacing)
{
    _Pace(noPacing);
    // One number for all interfaces, so the copies of one message carry the same sequence. The
    // counter starts at 1 and is raised before use, so the first number given out is 2.
    const uint32_t sequence = NextSequenceNumber();
    for (int i = 0;; ++i)
    {
        auto port = GetPort(i);
        if (port == nullptr)
            break;
        ++port->m_SentCount;
        if (port->m_pSender != nullptr && ! port->IsStopped())
            port->m_pSender->SendMulticast(&msg, sequence);
    }
}

bool NetworkInterfaceCommunicationPortCollection::SendUDP(const IPAddress& destination, int destinationPort,
                                                          const IPAddress& localAddress, BaseMsg& msg, bool noPacing)
{
    _Pace(noPacing);
    return _SendUDPOnPorts(destination, destinationPort, localAddress, msg, noPacing, false);
}

bool NetworkInterfaceCommunicationPortCollection::SendUDPWhereReachable(const IPAddress& destination,
                                                                        int destinationPort,
                                                                        const IPAddress& localAddress, BaseMsg& msg,
                                                                        bool noPacing)
{
    return _SendUDPOnPorts(destination, destinationPort, localAddress, msg, noPacing, true);
}

bool NetworkInterfaceCommunicationPortCollection::_SendUDPOnPorts(const IPAddress& destination, int destinationPort,
                                                                  const IPAddress& localAddress, BaseMsg& msg,
                                                                  bool noPacing, bool paceOnReach)
{
    bool result = false;
    for (int i = 0;; ++i)
    {
        auto port = GetPort(i);
        if (port == nullptr)
            break;
        auto* itf = port->GetInterface();
        // The interface reaches the destination when the masked address equals its network: with a
        // 24-bit mask, the first three bytes must match. IsIPReachable makes the same test; keep
        // the two in step.
        if (port->m_pSender == nullptr || port->IsStopped() || itf == nullptr
            || (destination & itf->m_Mask) != itf->m_Network)
            continue;
        // Stands before the local address test, so a reachable destination is paced even if that
        // test then rules the port out. Clearing the flag limits it to one pause per call.
        if (paceOnReach)
        {
            _Pace(noPacing);
            paceOnReach = false;
        }
        if (! localAddress.isNull() && port->m_pSender->GetLocalAddress() != localAddress)
            continue;

        // Asked before the send, while the interface is still in the cache; the destination's text is
        // made only for a watching monitor, as this runs once per datagram.
        const bool watched = itf->IsWatched();
        const uint32_t sequence = NextSequenceNumber();
        ++port->m_SentCount;
        // The result is that of the last port tried: a success on one followed by a failure on the
        // next gives false, as does no matching port.
        result = false;
        // Coded again for each port, since the sequence number and the sender's own ID differ
        // between them.
        if (Framing::CodeRecord(msg, sequence, port->m_pSender->GetOwnID()))
            result = port->m_pSender->SendCodedTo(destination, destinationPort, msg.GetCodedBlock().getData(),
                                                  msg.GetCodedSize())
                     > 0;
        if (watched)
            itf->Monitor_UDPSent(&msg, false, destination.toString());
    }
    return result;
}

bool NetworkInterfaceCommunicationPortCollection::IsIPReachable(const IPAddress& address) const
{
    for (int i = 0;; ++i)
    {
        auto port = GetPort(i);
        if (port == nullptr)
            return false;
        auto* itf = port->GetInterface();
        if (port->m_pSender != nullptr && ! port->IsStopped() && itf != nullptr
            && (address & itf->m_Mask) == itf->m_Network)
            return true;
    }
}

} // namespace CNM
