#pragma once

#include <juce_core/juce_core.h>

#include "foundation/MessageHandler.h"
#include "foundation/SharedTimer.h"
#include "network/CNMMsgLookup.h"
#include "network/CNMWrapper.h"
#include "network/NetworkAdapterChangeDetector.h"
#include "network/NetworkModelDeviceCollection.h"
#include "network/NetworkModelEventLog.h"
#include "network/NetworkModelFileTransferCache.h"
#include "network/NetworkModelFirmwareTransferCache.h"
#include "network/NetworkModelHandler.h"
#include "network/NetworkModelScenarioRunner.h"
#include "network/PhysicalNetworks.h"
#include "network/RemoteSystemFileCache.h"
#include "protocol/CNMWorkingThreadManager.h"

/** The configuration tool's model of the online network: owns the protocol engine and everything the tool
    keeps about the instances it meets, connects and disconnects the engine for the application shell and runs
    the 200 ms main timer. One model per process (m_pInstance, set from the end of construction to the start of
    destruction). Every operation runs on the message thread; the engine's threads reach it only through the
    bus and through objects with their own locks. */
class NetworkModel : public SharedTimer, public MessageHandler
{
public:
    /** Builds and configures the engine; does not connect it. */
    explicit NetworkModel(NetworkModelHandler* handler);
    /** Disconnects the engine and stops its threads before any part goes. */
    ~NetworkModel() override;

    /** (Re)connects the engine on the selected interfaces. With `keepWhenUnchanged` a connected engine whose
        interfaces are those that would be selected now is left alone. Blocks while it tries: up to ten
        attempts 200 ms apart. */
    void _Connect(bool keepWhenUnchanged);
    /** Disconnects the engine; `beforeConnect` only tells the log line. */
    void _Disconnect(bool beforeConnect);

    /** True from a connect attempt to the next disconnect. */
    bool IsConnected() const noexcept { return m_Connected; }

    CNMWrapper& GetEngine() noexcept { return m_Engine; }
    NetworkModelDeviceCollection& GetDevices() noexcept { return m_Devices; }
    RemoteSystemFileCache& GetRemoteSystemFileCache() noexcept { return m_RemoteSystemFileCache; }
    PhysicalNetworks& GetPhysicalNetworks() noexcept { return m_PhysicalNetworks; }
    /** The scenario runner, or null when no factory was registered. */
    NetworkModelScenarioRunner* GetScenarios() noexcept { return m_pScenarios.get(); }
    NetworkAdapterChangeDetector& GetAdapterChangeDetector() noexcept { return m_AdapterChangeDetector; }

    void sharedTimerCallback() override;
    void OnMessage(MessageBaseClass* message) override;

    /** One line in the application log while the model exists; nothing otherwise. Any thread. */
    static void LogInfo(const juce::String& source, const juce::String& event, const juce::String& details);
    static void LogError(const juce::String& source, const juce::String& event, const juce::String& details);
    static void LogWarning(const juce::String& source, const juce::String& event, const juce::String& details);

    /** The discovery group and port every tool and device meets on. */
    static const char* const DiscoveryGroup;
    static constexpr int DiscoveryPort = 10201;
    /** The engine counts as up and running this long after it connected. */
    static constexpr juce::int64 UpAndRunningDelayMs = 2001;
    static constexpr int MainTimerPeriodMs = 200;
    static constexpr int ConnectAttempts = 10;
    static constexpr int ConnectRetryDelayMs = 200;

    static NetworkModel* m_pInstance;

private:
    void _SetUpIdentity();
    void _SetUpExtensions();
    void _SelectInterfaces(CNM::NetworkInterfaceList& list);
    bool _HasSameInterfaces(CNM::NetworkInterfaceList& list);

    CNMMsgLookup m_MsgLookup;
    CNM::WorkingThreadManager* const m_pThreadRegistry;
    NetworkModelHandler* const m_pHandler;
    NetworkModelEventLog m_EventLog;
    CNMWrapper m_Engine;
    std::unique_ptr<NetworkModelScenarioRunner> m_pScenarios; // from the registered factory; may be null
    NetworkModelDeviceCollection m_Devices;
    NetworkModelFirmwareTransferCache m_FirmwareTransferCache;
    NetworkModelFileTransferCache m_FileTransferCache;
    RemoteSystemFileCache m_RemoteSystemFileCache;
    NetworkAdapterChangeDetector m_AdapterChangeDetector;
    PhysicalNetworks m_PhysicalNetworks;
    bool m_Connected = false;

    JUCE_DECLARE_NON_COPYABLE(NetworkModel)
};
