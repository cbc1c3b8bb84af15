#pragma once

#include "protocol/CNMCriticalSection.h"
#include "protocol/CNMIPAddress.h"
#include "protocol/CNMInstanceID.h"
#include "protocol/CNMReferenceCountedObject.h"
#include "protocol/CNMSockets.h"

#include <memory>

namespace CNM
{

class BaseMsg;
class NetworkInterface;

/** The sending socket of one interface: bound to the interface address, multicasting on it.
    Used from any thread; the lock serialises the socket. */
class UDPSender : public ReferenceCountedObject
{
public:
    UDPSender(const InstanceID& own, NetworkInterface* itf);
    ~UDPSender() override;

    /** Binds to the interface address (any port) and joins the group there. */
    bool Open(const IPAddress& group, int groupPort);

    /** Sends msg as one record to the group; true when bytes went out. */
    bool SendMulticast(BaseMsg* msg, uint32_t sequence);

    /** Sends an already coded record to one address; the bytes sent or -1. */
    int SendCodedTo(const IPAddress& destination, int port, const uint8_t* data, int size);

    NetworkInterface* GetInterface() const noexcept { return m_pInterface; }
    IPAddress GetLocalAddress() const
    {
        ScopedLock l(m_Lock);
        return m_LocalAddress;
    }
    const InstanceID& GetOwnID() const noexcept { return m_OwnID; }
    bool IsOpen() const;

private:
    const InstanceID m_OwnID;
    CriticalSection m_Lock;
    std::unique_ptr<DatagramSocket> m_pSocket;
    NetworkInterface* m_pInterface;
    IPAddress m_LocalAddress;
    IPAddress m_Group;
    int m_GroupPort = 0;
};

} // namespace CNM
