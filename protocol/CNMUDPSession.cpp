/*
 * Routes a reply to the sender of a received record by handing it to the engine, addressed by
 * instance ID rather than by source address.
 */
#include "protocol/CNMUDPSession.h"

#include "protocol/CNMIncomingMessageListener.h"
#include "protocol/CNMNetworkInterfaceCommunicationPort.h"

namespace CNM
{

UDPSession::UDPSession(const IPAddress& localAddress, IncomingMessageListener* engine,
                       NetworkInterfaceCommunicationPort* port, const InstanceID& sender, uint32_t sequence)
    : BaseSession(kUDP), m_LocalAddress(localAddress), m_pEngine(engine), m_pPort(port), m_Sender(sender),
      m_Sequence(sequence)
{
}

UDPSession::~UDPSession() = default;

String UDPSession::GetDescription()
{
    IPAddress local;
    // Reads the port's current sender address, not m_LocalAddress; with no port, a stopped port or
    // no sender, the text carries a default IPAddress.
    if (m_pPort != nullptr && ! m_pPort->IsStopped() && m_pPort->m_pSender != nullptr)
        local = m_pPort->m_pSender->GetLocalAddress();
    return "Session Src:" + m_Sender.ToString() + " Port:" + local.toString();
}

bool UDPSession::Send(BaseMsg* msg)
{
    if (m_pEngine != nullptr && msg != nullptr)
        m_pEngine->SendToInstanceID(m_Sender, *msg, false, true);
    // True even without an engine or a message, so it does not prove that a reply went out.
    return true;
}

} // namespace CNM
