#pragma once

#include "protocol/CNMApplicationExtension.h"
#include "protocol/CNMArray.h"
#include "protocol/CNMCriticalSection.h"
#include "protocol/CNMIdentity.h"

#include <atomic>

namespace CNM
{

class Engine;
class NetworkInterfaceCommunicationPortCollection;

/** The engine's copy of what it announces: identity, extension descriptors and status word.
    Discovery records read it under the identity lock while they are coded; the engine timer
    sends one record per interface under the send lock. */
class DiscoveryBroadcaster
{
public:
    explicit DiscoveryBroadcaster(Engine* engine) : m_pEngine(engine) {}

    Engine* m_pEngine;
    NetworkInterfaceCommunicationPortCollection* m_pPortCollection = nullptr;
    CriticalSection m_IdentityLock;
    Identity m_Identity; // guarded by m_IdentityLock
    CriticalSection m_SendLock;
    Array<ApplicationExtension_Descriptor> m_Descriptors; // guarded by m_IdentityLock
    uint32_t m_StatusWord = 0;
    uint32_t m_LastSentMs = 0;
    bool m_Enabled = false;
};

} // namespace CNM
