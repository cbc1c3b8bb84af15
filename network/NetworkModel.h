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
#include "network/NetworkModelFloodWatch.h"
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
        attempts 200 ms apart. A stopped remote configuration cache first moves to the library's cache folder
        when the library has changed since. */
    void _Connect(bool keepWhenUnchanged);
    /** Disconnects the engine; `beforeConnect` only tells the log line. */
    void _Disconnect(bool beforeConnect);

    /** True from a connect attempt to the next disconnect. */
    bool IsConnected() const noexcept { return m_Connected; }

    CNMWrapper& GetEngine() noexcept { return m_Engine; }
    NetworkModelDeviceCollection& GetDevices() noexcept { return m_Devices; }
    RemoteSystemFileCache& GetRemoteSystemFileCache() noexcept { return m_RemoteSystemFileCache; }
    PhysicalNetworks& GetPhysicalNetworks() noexcept { return m_PhysicalNetworks; }
    const NetworkModelFloodWatch& GetFloodWatch() const noexcept { return m_FloodWatch; }
    /** The scenario runner, or null when no factory was registered. */
    NetworkModelScenarioRunner* GetScenarios() noexcept { return m_pScenarios.get(); }
    NetworkAdapterChangeDetector& GetAdapterChangeDetector() noexcept { return m_AdapterChangeDetector; }
    NetworkModelEventLog& GetEventLog() noexcept { return m_EventLog; }
    /** The application shell's side, which knows the firmware cache. */
    NetworkModelHandler* GetHandler() const noexcept { return m_pHandler; }

    /** Network auto-selection: keeps the active physical network when it holds a device of the system,
        otherwise makes the network of the system's first device (in display order) the active one. */
    void EnsureCurrentPhysicalNetworkIsHostingSystem(const juce::String& systemName);

    /** The online devices of a physical network whose system name equals the name, in display order. */
    juce::ReferenceCountedArray<NetworkModelDevice>
    GetSortedDeviceArrayForPhysicalNetworkSignatureAndSystemName(juce::int64 signature, const juce::String& systemName);

    NetworkModelFileTransferCache& GetFileTransferCache() noexcept { return m_FileTransferCache; }
    NetworkModelFirmwareTransferCache& GetFirmwareTransferCache() noexcept { return m_FirmwareTransferCache; }

    // Sending files and commands to devices (message thread; nothing happens without a model)

    /** Offers a firmware image to a device of the maker's brand and of a type the image is for; true when
        the request was sent. A refused device gets an error box through the handler. */
    static bool SendFirmwareUpdateRequest(const FirmwareCacheFile::Ptr& image, const CNM::InstanceID& device);
    /** Offers a configuration file to a device; the request is then sent, and repeated every 5000 ms, until
        the device reports download progress. */
    static void FileUploadRequest(const juce::File& file, CNM::FilePurposes purpose, const CNM::InstanceID& device);
    /** Registers a cached configuration file with the engine, records the transfer and sends the upload
        request for it; false when the upload id is unknown or the send failed. */
    static bool _SendFileUploadRequest(const CNM::InstanceID& device, CNM::FilePurposes purpose, int uploadId);
    /** Makes a device restart: a reset addressed to it, multicast on every interface. */
    static void _SendReset(const CNM::InstanceID& device);
    /** The timer's step: sends the reset to the devices whose tool status is `KS_ResetPending`, at most five a
        tick, and sets them `KS_Resetting`. */
    void SendResetIfPending();
    /** Forgets every recorded transfer and keeps `enable` as the monitor's flag. */
    static void EnableMonitoringFileTransfer(bool enable);

    /** The online device with that instance id, or null. Any thread. */
    static NetworkModelDevice::Ptr FindDevice(const CNM::InstanceID& device);
    /** The device's instance name; "?" for an unknown device; empty without a model. Any thread. */
    static juce::String GetDeviceNameFromInstanceID(const CNM::InstanceID& device);
    /** A copy of the online devices; empty without a model. Any thread. */
    static juce::ReferenceCountedArray<NetworkModelDevice> GetAllDevices();

    void sharedTimerCallback() override;
    /** Where the model of the online network changes: the engine bridge's messages, the version replies of
        the devices' status and the adapter watch's change. */
    void OnMessage(MessageBaseClass* message) override;

    /** A device's monitoring descriptor: a valid memory report becomes a sample of its memory statistics, and
        the samples go to its memory-statistics file at most every MemoryExportPeriodMs. `nowMs` is the
        millisecond counter. Message thread. */
    void _OnDescriptor(const CNM::InstanceID& device, const juce::String& descriptorName, const juce::MemoryBlock& data,
                       juce::uint32 nowMs);
    static constexpr juce::uint32 MemoryExportPeriodMs = 10001;

    /** One line in the application log while the model exists; nothing otherwise. Any thread. */
    static void LogInfo(const juce::String& source, const juce::String& event, const juce::String& details);
    static void LogError(const juce::String& source, const juce::String& event, const juce::String& details);
    static void LogWarning(const juce::String& source, const juce::String& event, const juce::String& details);
    /** The same with the device's instance name as the source ("-" for an unknown device). */
    static void LogInfo(const CNM::InstanceID& device, const juce::String& event, const juce::String& details);
    static void LogError(const CNM::InstanceID& device, const juce::String& event, const juce::String& details);

    /** The discovery group and port every tool and device meets on. */
    static const char* const DiscoveryGroup;
    static constexpr int DiscoveryPort = 10201;
    /** The engine counts as up and running this long after it connected. */
    static constexpr juce::int64 UpAndRunningDelayMs = 2001;
    static constexpr int MainTimerPeriodMs = 200;
    /** The most devices flagged for a restart that one main timer tick resets. */
    static constexpr int ResetsPerTick = 5;
    static constexpr int ConnectAttempts = 10;
    static constexpr int ConnectRetryDelayMs = 200;

    static NetworkModel* m_pInstance;

private:
    /** The host's interfaces are read once here and handed to every part that starts from them. */
    NetworkModel(NetworkModelHandler* handler, const CNM::NetworkInterfaceList& hosts);

    void _SetUpIdentity();
    void _SetUpExtensions();
    void _SelectInterfaces(CNM::NetworkInterfaceList& list);
    bool _HasSameInterfaces(CNM::NetworkInterfaceList& list);
    /** Points the remote configuration cache at the library's cache folder when it uses another one: its
        entries and downloads are dropped and the new folder emptied, so online devices fill it afresh. */
    void _FollowLibraryFolder();

    void _OnNewRemoteApp(const CNM::ReferenceCountedObjectPointer<CNM::RemoteApp>& app);
    void _OnRemoteAppLost(const CNM::ReferenceCountedObjectPointer<CNM::RemoteApp>& app);
    void _OnRemoteAppPresenceConfirmation(const CNM::ReferenceCountedObjectPointer<CNM::RemoteApp>& app, int mask);
    void _RemoteAppPresenceStatus(const CNM::ReferenceCountedObjectPointer<CNM::RemoteApp>& app,
                                  CNM::RemoteAppPresenceStatus status);
    void _OnAdaptersChanged();
    void _OnCallAlarmStatusChange(int flag);
    void _OnVersionInfoReply(const NetworkModelDevice::Ptr& device);
    static void _ExportMemoryStatistics(NetworkModelDevice& device);
    /** A model log line whose source is the device's instance name. */
    static void _LogDevice(const NetworkModelDevice& device, const juce::String& event, const juce::String& details);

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
    NetworkModelFloodWatch m_FloodWatch;
    bool m_Connected = false;

    JUCE_DECLARE_NON_COPYABLE(NetworkModel)
};
