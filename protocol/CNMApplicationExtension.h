#pragma once

#include "protocol/CNMReferenceCountedObject.h"
#include "protocol/CNMSerializer.h"
#include "protocol/CNMString.h"

#include <cstdint>

namespace CNM
{

class Engine;
class MsgDiscovery;
class BaseSession;
class BaseApplicationExtensionMsg;
class BaseRemoteApp;

/** A named byte descriptor that an extension publishes in every discovery record.
    Received descriptors only view the receive buffer and are valid during dispatch. */
struct ApplicationExtension_Descriptor
{
    String name;
    Serializer data;
    const uint8_t* receivedData = nullptr;
    int32_t receivedLength = 0;

    /** The bytes of this descriptor, whether built here or received. */
    const uint8_t* GetBytes() const noexcept
    {
        return receivedData != nullptr ? receivedData : data.GetBlock().getData();
    }
    int32_t GetLength() const noexcept { return receivedData != nullptr ? receivedLength : data.GetBlock().getSize(); }
};

/** What every protocol extension offers the engine. */
class ApplicationExtensionBase
{
public:
    virtual ~ApplicationExtensionBase() = default;
    virtual String GetApplicationType() const = 0;
    virtual void OnRegistered() {}
    virtual void OnTimer(uint32_t nowMs) {}
    virtual void OnConnectionLost() {}
};

/** An extension driven by the engine: it publishes a discovery descriptor, reads those of
    others and consumes extension messages. Every call comes with the engine's extension-list
    lock held, on the engine's receive or timer threads. */
class EngineApplicationExtension : public ApplicationExtensionBase
{
public:
    virtual ApplicationExtension_Descriptor GetDiscoveryDescriptor() = 0;
    virtual void OnDiscoveryMsg(MsgDiscovery* msg) = 0;
    virtual bool OnApplicationExtensionMsg(BaseSession* session, BaseApplicationExtensionMsg* msg) { return false; }
    virtual void OnNewRemoteApp(ReferenceCountedObjectPointer<BaseRemoteApp> app) {}
    virtual void OnRemoteAppLost(ReferenceCountedObjectPointer<BaseRemoteApp> app) {}

    Engine* m_pEngine = nullptr;
};

} // namespace CNM
