#pragma once

#include <juce_core/juce_core.h>

#include "foundation/KIP.h"
#include "protocol/CNMRemoteApp.h"

/** The tool's view of one online device: the engine's remote application it stands for. Reference-counted,
    so that bus messages about a device keep it alive until they are dispatched. Later work adds the device's
    status, state machine and queries; so far it only names the device. */
class NetworkModelDevice : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<NetworkModelDevice>;

    explicit NetworkModelDevice(CNM::ReferenceCountedObjectPointer<CNM::RemoteApp> app) : m_pRemoteApp(std::move(app))
    {
    }

    const CNM::ReferenceCountedObjectPointer<CNM::RemoteApp>& GetRemoteApp() const noexcept { return m_pRemoteApp; }

    /** The instance name from the remote application's identity, read under its lock; any thread. */
    juce::String GetInstanceName() const
    {
        return m_pRemoteApp != nullptr ? juce::String::fromUTF8(m_pRemoteApp->GetIdentity().InstanceName.c_str())
                                       : juce::String();
    }

    /** The first address the device announced (read under the application's lock); 0.0.0.0 when none. */
    KIP GetRemoteServerIP() const
    {
        KIP ip;
        ip.SetFromString(m_pRemoteApp != nullptr
                             ? juce::String(m_pRemoteApp->GetFirstAccessAddress().toString().c_str())
                             : juce::String("0.0.0.0"));
        return ip;
    }

private:
    const CNM::ReferenceCountedObjectPointer<CNM::RemoteApp> m_pRemoteApp;

    JUCE_DECLARE_NON_COPYABLE(NetworkModelDevice)
};
