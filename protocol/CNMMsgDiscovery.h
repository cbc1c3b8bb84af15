#pragma once

#include "protocol/CNMApplicationExtension.h"
#include "protocol/CNMArray.h"
#include "protocol/CNMBaseMsg.h"
#include "protocol/CNMIPAddress.h"
#include "protocol/CNMIdentity.h"

#include <vector>

namespace CNM
{

class DiscoveryBroadcaster;

/** Type 1: the record every instance multicasts about itself once a second.
    For sending it codes the broadcaster's identity and descriptors (or its own identity and
    m_pSendDescriptors when no broadcaster is set); received descriptors view the receive
    buffer and are valid only while the message is dispatched. */
class MsgDiscovery : public BaseMsg
{
public:
    MsgDiscovery() : BaseMsg(MsgType::Discovery) {}

    const ApplicationExtension_Descriptor* GetApplicationExtensionDescriptorForReceiving(const String& name) const;

    uint16_t m_Version = kPayloadVersion;
    DiscoveryBroadcaster* m_pBroadcaster = nullptr;
    Identity m_Identity;
    IPAddress m_Address;
    uint16_t m_TcpPort = 0;
    uint32_t m_StatusWord = 0;
    const Array<ApplicationExtension_Descriptor>* m_pSendDescriptors = nullptr;
    std::vector<ApplicationExtension_Descriptor> m_ReceivedDescriptors;

protected:
    bool OnSerialize() override;
    bool OnDeserialize() override;

private:
    bool _WriteIdentity(const Identity& id, const Array<ApplicationExtension_Descriptor>* descriptors);
};

} // namespace CNM
