#pragma once

#include "protocol/CNMBaseSession.h"
#include "protocol/CNMIPAddress.h"
#include "protocol/CNMInstanceID.h"
#include "protocol/CNMReferenceCountedObject.h"

namespace CNM
{

class IncomingMessageListener;
class NetworkInterfaceCommunicationPort;

/** The reply path of one received UDP record: answers its sender through the engine.
    Lives only while the engine handles that record. */
class UDPSession : public BaseSession
{
public:
    UDPSession(const IPAddress& localAddress, IncomingMessageListener* engine, NetworkInterfaceCommunicationPort* port,
               const InstanceID& sender, uint32_t sequence);
    ~UDPSession() override;

    void Stop() override {}
    String GetDescription() override;
    String GetHostName() override { return {}; }
    bool Send(BaseMsg* msg) override;

    IPAddress m_LocalAddress;
    IPAddress m_SourceAddress; // the datagram's sender, null when unknown
    IncomingMessageListener* m_pEngine;
    ReferenceCountedObjectPointer<NetworkInterfaceCommunicationPort> m_pPort;
    InstanceID m_Sender;
    uint32_t m_Sequence;
};

} // namespace CNM
