#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <memory>

#include "document/SystemFile.h"
#include "foundation/StateMachine.h"
#include "network/FirmwareCacheFile.h"
#include "network/NetworkModelScenarioRunner.h"
#include "protocol/CNMInstanceID.h"
#include "scenarios/NMDST_BaseTask.h"
#include "scenarios/NMDST_DeviceAccess.h"

class NetworkModelDeviceScenarios;

/** Fixes the document and the device set of a scenario before it starts; the only place that sets them. */
class NetworkModelDeviceScenario_Precheck
{
public:
    explicit NetworkModelDeviceScenario_Precheck(NetworkModelDeviceScenarios* scenarios) : m_pScenarios(scenarios) {}

    /** False, changing nothing, when the document (may be null) cannot be saved. */
    bool _Prepare(SystemFile::Ptr systemFile, const juce::Array<CNM::InstanceID>& deviceIDs);
    bool _Prepare(SystemFile::Ptr systemFile, const juce::ReferenceCountedArray<NetworkModelDevice>& devices);

private:
    NetworkModelDeviceScenarios* const m_pScenarios;
};

/** The one runner of the multi-device scenarios: fixed lists of tasks (send the configuration, apply network
    settings, update firmware, wait for the restarts, open a page) run one at a time by the `StateMachine`
    base. Holds the data the tasks share, starts scenarios, and reports each start, task run and end on the bus.
    A member of the network model, reachable through m_pInstance; the start operations do nothing while it is
    null or a scenario runs. Message thread. */
class NetworkModelDeviceScenarios : public StateMachine, public NetworkModelScenarioRunner
{
public:
    enum ScenarioIDs
    {
        NMDSTSID_SyncConfigFiles = 0,
        NMDSTSID_UpdateFirmware,
        NMDSTSID_UpdateMandatoryFirmware,
        NMDSTSID_UpdateMandatoryFirmwareThenUpload,
        NMDSTSID_UpdateMandatoryFirmwareThenShowAdvancedNetworkSettings,
        NMDSTSID_Reset,
        NMDSTSID_ShowAdvancedNetworkSettings
    };

    enum TaskIDs
    {
        NMDSTTID_SendConfigFileV2 = 0,
        NMDSTTID_SendConfigFileV2_SecondRun,
        NMDSTTID_ApplyNetworkSettingsV2_Precheck,
        NMDSTTID_ApplyNetworkSettingsV2,
        NMDSTTID_UpdateMandatoryFirmware,
        NMDSTTID_UpdateFirmware,
        NMDSTTID_WaitForDeviceReset,
        NMDSTTID_RedirectToSyncConfigFiles,
        NMDSTTID_ShowAdvancedNetworkSettings,
        NMDSTTID_ShowOnlineSystems
    };

    /** `access` answers the tasks' questions about devices; null: the network model's devices. */
    explicit NetworkModelDeviceScenarios(std::unique_ptr<NMDST_DeviceAccess> access = nullptr);
    ~NetworkModelDeviceScenarios() override;

    /** Makes the network model build this runner; call once at start-up, before the model. */
    static void RegisterWithNetworkModel();

    bool IsScenarioRunning() const override { return IsBusy(); }

    /** The starters; each does nothing without a runner or while a scenario runs. */
    static void UploadFirmware(const juce::ReferenceCountedArray<FirmwareCacheFile>& images,
                               const juce::ReferenceCountedArray<NetworkModelDevice>& devices);
    static void Restart(const juce::ReferenceCountedArray<NetworkModelDevice>& devices, bool withScenario);
    static void ResetFactorySettings(const juce::ReferenceCountedArray<NetworkModelDevice>& devices);
    /** Opens the advanced network settings through scenario 6, with the document and no devices; nothing when
        the document cannot be saved. */
    static void ShowAdvancedNetworkSettings(SystemFile::Ptr systemFile);

    void OnNewRemoteApp(NetworkModelDevice::Ptr device) override;
    void OnRemoteAppPresenceStatusChange(NetworkModelDevice::Ptr device) override;
    void OnRemoteAppLost(CNM::ReferenceCountedObjectPointer<CNM::RemoteApp> app) override;

    void OnScenarioStart(juce::String& scenarioName) override;
    void OnScenarioEnd(juce::String& scenarioName, bool canceled) override;
    void OnScenarioProgress(juce::String& scenarioName) override;

    NMDST_DeviceAccess& GetAccess() noexcept { return *m_pAccess; }

    /** Keeps a device's name, so that a device that vanishes during the scenario can still be named. */
    void NoteDeviceName(const CNM::InstanceID& id, const juce::String& name);
    /** The name noted for the device, its instance id as text when none was. */
    juce::String GetDeviceName(const CNM::InstanceID& id) const;

    static NetworkModelDeviceScenarios* m_pInstance;

    SystemFile::Ptr m_pSystemFile;
    juce::Array<CNM::InstanceID> m_DeviceIDs;
    juce::Array<CNM::InstanceID> m_WaitDeviceIDs;
    bool m_bAskOnMismatch = true;
    bool m_bSkipResetWait = false;
    juce::String m_CompletionText;
    /** Set when a task of the running scenario gave up on a device that it has named to the user: the scenario
        then ends as failed once the devices that did their part have been restarted. */
    bool m_bDevicesFailed = false;
    juce::ReferenceCountedArray<FirmwareCacheFile> m_FirmwareFiles;
    NetworkModelDeviceScenario_Precheck m_Precheck { this };

private:
    std::unique_ptr<NMDST_DeviceAccess> m_pAccess;
    std::map<CNM::InstanceID, juce::String> m_DeviceNames; // of the devices the scenarios have met

    JUCE_DECLARE_NON_COPYABLE(NetworkModelDeviceScenarios)
};
