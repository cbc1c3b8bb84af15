#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

#include "foundation/KIP.h"
#include "protocol/CNMRemoteApp.h"

class NetworkModelDevice;

/** A device's polled values. So far only what the network model's event handling asks of it: which values to
    query again, and the daisy-chain neighbour a beltpack reported. Its own lock guards the records. */
class NetworkModelDeviceCurrentStatus
{
public:
    /** The downstream neighbour a beltpack reported: its MAC address text, empty or all zeros when none. */
    struct DaisyChainInfo
    {
        juce::String m_DownStreamMACAddr;
    };

    /** Each marks values to be queried again by the device's polling. */
    void QueryAllData() {}
    void QueryDaisyChainInfo() {}
    void QueryParametersAndStatusOnConfigChange() {}

    juce::CriticalSection m_Lock; // guards the records below
    DaisyChainInfo m_DaisyChainInfo;
};

/** The tool's view of one online device: the engine's remote application it stands for. Reference-counted,
    so that bus messages about a device keep it alive until they are dispatched. Later work adds the device's
    status, state machine and queries; so far it names the device and holds what the model's event handling
    reads and writes. */
class NetworkModelDevice : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<NetworkModelDevice>;

    /** The tool-side status values the network model sets. */
    enum ToolStatus
    {
        KS_Idle = 0
    };

    explicit NetworkModelDevice(CNM::ReferenceCountedObjectPointer<CNM::RemoteApp> app)
        : m_pRemoteApp(std::move(app)),
          m_DeviceType(m_pRemoteApp != nullptr ? DeviceTypeFromModelCode(m_pRemoteApp->GetIdentity().ModelCode) : 0)
    {
        if (m_pRemoteApp != nullptr)
            m_SystemName = juce::String::fromUTF8(m_pRemoteApp->GetIdentity().SystemName.c_str());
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

    /** The device's MAC address in upper case; empty while unknown. */
    juce::String GetMACAddress() const { return {}; }

    /** The name of the configuration the device runs; replaced whole when the device announces another.
        Any thread. */
    juce::String GetSystemName() const
    {
        const juce::SpinLock::ScopedLockType sl(m_SystemNameLock);
        return m_SystemName;
    }
    void SetSystemName(const juce::String& name)
    {
        const juce::SpinLock::ScopedLockType sl(m_SystemNameLock);
        m_SystemName = name;
    }

    /** One line in the device log. */
    void WriteDevlog(const juce::String&) {}

    int GetTarvikStatus() const noexcept { return m_TarvikStatus.load(); }
    void SetTarvikStatus(int status, float) { m_TarvikStatus = status; }

    /** Device types with a model of their own; every other model code counts as 0. */
    static int DeviceTypeFromModelCode(juce::uint32 modelCode) noexcept
    {
        switch (modelCode)
        {
            case 77:
            case 78:
            case 79:
            case 80:
            case 84: return (int) modelCode;
            default: return 0;
        }
    }

    const CNM::ReferenceCountedObjectPointer<CNM::RemoteApp> m_pRemoteApp;
    const int m_DeviceType;
    NetworkModelDeviceCurrentStatus m_CurrentStatus;
    /** Set when the engine reported the device lost, cleared when it is present again. Message thread. */
    bool m_WasLost = false;

private:
    juce::SpinLock m_SystemNameLock; // guards m_SystemName
    juce::String m_SystemName;
    std::atomic<int> m_TarvikStatus { KS_Idle };

    JUCE_DECLARE_NON_COPYABLE(NetworkModelDevice)
};
