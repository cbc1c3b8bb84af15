#pragma once

#include <juce_core/juce_core.h>

#include "foundation/KIP.h"
#include "network/NetworkModelDeviceShellOutput.h"
#include "protocol/CNMRemoteApp.h"

/** The tool's view of one online device: the engine's remote application it stands for. Reference-counted,
    so that bus messages about a device keep it alive until they are dispatched. Later work adds the device's
    status, state machine and queries; so far it only names the device. */
class NetworkModelDevice : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<NetworkModelDevice>;

    explicit NetworkModelDevice(CNM::ReferenceCountedObjectPointer<CNM::RemoteApp> app)
        : m_pRemoteApp(std::move(app)), m_ShellOutput(this)
    {
    }

    const CNM::ReferenceCountedObjectPointer<CNM::RemoteApp>& GetRemoteApp() const noexcept { return m_pRemoteApp; }

    /** The instance name from the remote application's identity, read under its lock; any thread. */
    juce::String GetInstanceName() const
    {
        return m_pRemoteApp != nullptr ? juce::String::fromUTF8(m_pRemoteApp->GetIdentity().InstanceName.c_str())
                                       : juce::String();
    }

    /** The name of the system the device belongs to, from its identity. */
    juce::String GetSystemName() const
    {
        return m_pRemoteApp != nullptr ? juce::String::fromUTF8(m_pRemoteApp->GetIdentity().SystemName.c_str())
                                       : juce::String();
    }

    /** True once the device has been heard for more than 2000 ms, is present, and can be reached through
        one of the engine's interfaces while the network model exists. */
    bool IsReadyToCommunicate() const;
    /** The first address of the device, 0.0.0.0 when it has none. */
    KIP GetRemoteServerIP() const;
    /** Queued on the device's connection when it can be reached (never the network settings, never when
        forced), otherwise multicast to its instance id. Nothing without a network model. */
    void SendGeneralPurposeString(juce::int32 id, const juce::String& text, bool forceMulticast);

    NetworkModelDeviceShellOutput& GetShellOutput() noexcept { return m_ShellOutput; }

    static constexpr juce::int32 GPSID_NetworkSettings = 0x8000002;
    static constexpr juce::uint32 ReadyDelayMs = 2000;

private:
    bool _IsAccessible() const;

    const CNM::ReferenceCountedObjectPointer<CNM::RemoteApp> m_pRemoteApp;
    NetworkModelDeviceShellOutput m_ShellOutput;

    JUCE_DECLARE_NON_COPYABLE(NetworkModelDevice)
};
