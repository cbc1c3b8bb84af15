#pragma once

#include "protocol/CNMInstanceID.h"

namespace CNM
{

class BaseMsg;
class BaseSession;
class NetworkInterface;

/** How interface ports hand received messages and server events to the engine, and how a
    UDP session sends its reply. Called on the receive and engine timer threads. */
class IncomingMessageListener
{
public:
    virtual ~IncomingMessageListener() = default;
    virtual bool OnIncomingMessage(NetworkInterface* itf, BaseSession* session, BaseMsg* msg) = 0;
    virtual void OnTCPServerStarted() {}
    virtual void OnTCPServerConnectionChange() {}
    virtual bool SendToInstanceID(const InstanceID& target, BaseMsg& msg, bool forceMulticast, bool noPacing) = 0;
};

} // namespace CNM
