/*
 * Holds one datagram socket for an interface and sends through it, either a message it codes
 * itself for the group or bytes the caller has already coded. Open() comes first: without a socket
 * SendMulticast() gives false and SendCodedTo() gives -1. One lock covers the socket, the group
 * and the local address, so a second Open() cannot replace the socket in the middle of a send.
 */
#include "protocol/CNMUDPSender.h"

#include "protocol/CNMFraming.h"
#include "protocol/CNMNetworkInterface.h"

namespace CNM
{

UDPSender::UDPSender(const InstanceID& own, NetworkInterface* itf) : m_OwnID(own), m_pInterface(itf) {}

UDPSender::~UDPSender()
{
    ScopedLock l(m_Lock);
    if (m_pSocket != nullptr && ! m_Group.isNull() && m_pSocket->isBound() && m_pSocket->getHandle() >= 0)
        m_pSocket->leaveMulticast(m_Group, m_LocalAddress);
    m_pSocket.reset();
}

bool UDPSender::Open(const IPAddress& group, int groupPort)
{
    ScopedLock l(m_Lock);
    // Must come before the new socket and address are stored: the old membership is left with the
    // group and address it was joined with.
    if (m_pSocket != nullptr && ! m_Group.isNull() && m_pSocket->isBound())
        m_pSocket->leaveMulticast(m_Group, m_LocalAddress);

    m_pSocket = std::make_unique<DatagramSocket>(true);
    if (! m_pSocket->bindToPort(0, m_pInterface->m_Address))
        return false;
    m_LocalAddress = m_pInterface->m_Address;
    m_Group = group;
    m_GroupPort = groupPort;
    // Multicast leaves through this interface, not through the host's default route.
    m_pSocket->setMulticastInterface(m_LocalAddress);
    // When only the join fails, the result is false although the socket stays bound and the group
    // is set.
    return m_pSocket->joinMulticast(group, m_LocalAddress);
}

bool UDPSender::IsOpen() const
{
    ScopedLock l(m_Lock);
    return m_pSocket != nullptr && m_pSocket->getHandle() >= 0 && m_pSocket->isBound();
}

bool UDPSender::SendMulticast(BaseMsg* msg, uint32_t sequence)
{
    bool sent = false;
    // Coding happens before the lock is taken, so other senders wait only for the write.
    if (msg != nullptr && Framing::CodeRecord(*msg, sequence, m_OwnID))
    {
        ScopedLock l(m_Lock);
        if (m_pSocket != nullptr)
            sent = m_pSocket->write(m_Group, m_GroupPort, msg->GetCodedBlock().getData(), msg->GetCodedSize()) > 0;
    }
    // Reached after the lock is released and also when nothing was sent, so msg can be null here.
    if (m_pInterface != nullptr)
        m_pInterface->Monitor_UDPSent(msg, true, String());
    return sent;
}

int UDPSender::SendCodedTo(const IPAddress& destination, int port, const uint8_t* data, int size)
{
    ScopedLock l(m_Lock);
    if (m_pSocket == nullptr)
        return -1;
    return m_pSocket->write(destination, port, data, size);
}

} // namespace CNM
