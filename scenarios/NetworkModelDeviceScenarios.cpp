/*
 * Runs the multi-device jobs of the network model as fixed lists of task ids, which the
 * constructor registers with the StateMachine base from the tables below. A static starter finds
 * the runner through m_pInstance, gives up while a scenario runs, lets m_Precheck fill the data
 * the tasks share and then calls StartScenario. While a scenario is busy, remote app events are
 * passed on to the current task. Start, progress and end go out as messages on MessageQueue.
 */
#include "scenarios/NetworkModelDeviceScenarios.h"

#include "foundation/MessageQueue.h"
#include "scenarios/NMDST_ApplyNetworkSettingsV2.h"
#include "scenarios/NMDST_ApplyNetworkSettingsV2_Precheck.h"
#include "scenarios/NMDST_NetworkModelAccess.h"
#include "scenarios/NMDST_RedirectToSyncConfigFiles.h"
#include "scenarios/NMDST_SendConfigFileV2.h"
#include "scenarios/NMDST_ShowAdvancedNetworkSettings.h"
#include "scenarios/NMDST_ShowOnlineSystems.h"
#include "scenarios/NMDST_UpdateFirmware.h"
#include "scenarios/NMDST_UpdateMandatoryFirmware.h"
#include "scenarios/NMDST_WaitForDeviceReset.h"
#include "scenarios/NetworkModelScenarioMessages.h"

NetworkModelDeviceScenarios* NetworkModelDeviceScenarios::m_pInstance = nullptr;

namespace
{
constexpr juce::uint32 GPSID_RLN_RestoreFactoryConfig = 0x8000101;

// The numbers are TaskIDs and also indexes into kTaskMakers. This list reads: precheck (2),
// mandatory firmware (4), wait for reset (6), send (0), apply (3), mandatory firmware and wait
// again (4, 6), second send (1). Ids 4 and 6 occur twice but are registered once each, so those
// tasks must cope with a second run within one scenario.
const int kSyncConfigFiles[] = { 2, 4, 6, 0, 3, 4, 6, 1 };
const int kUpdateFirmware[] = { 5, 6 };
const int kUpdateMandatoryFirmware[] = { 4, 6 };
const int kUpdateMandatoryFirmwareThenUpload[] = { 4, 6, 7 };
const int kUpdateMandatoryFirmwareThenShowAdvanced[] = { 4, 6, 8 };
const int kReset[] = { 6 };
const int kShowAdvancedNetworkSettings[] = { 8 };

struct ScenarioRow
{
    const char* name;
    const int* tasks;
    int count;
};
// std::size needs the array itself, so the count follows the list when a task is added or removed.
#define SCENARIO_ROW(name, tasks)                                                                                      \
    {                                                                                                                  \
        name, tasks, int(std::size(tasks))                                                                             \
    }
// Rows must keep the order of ScenarioIDs, because AddScenario is given no id: NMDSTSID_Reset is
// 5, and row 5 counted from 0 is the reset list.
const ScenarioRow kScenarios[] = {
    SCENARIO_ROW("NMDSTSID_SyncConfigFiles", kSyncConfigFiles),
    SCENARIO_ROW("NMDSTSID_UpdateFirmware", kUpdateFirmware),
    SCENARIO_ROW("NMDSTSID_UpdateMandatoryFirmware", kUpdateMandatoryFirmware),
    SCENARIO_ROW("NMDSTSID_UpdateMandatoryFirmwareThenUpload", kUpdateMandatoryFirmwareThenUpload),
    SCENARIO_ROW("NMDSTSID_UpdateMandatoryFirmwareThenShowAdvancedNetworkSettings",
                 kUpdateMandatoryFirmwareThenShowAdvanced),
    SCENARIO_ROW("NMDSTSID_Reset", kReset),
    SCENARIO_ROW("NMDSTSID_ShowAdvancedNetworkSettings", kShowAdvancedNetworkSettings),
};
#undef SCENARIO_ROW

/** The task classes by id; an id whose class does not exist yet registers nothing, and a scenario that
    reaches it ends normally. */
using TaskMaker = NMDST_BaseTask* (*) (int id, NetworkModelDeviceScenarios*);
template <class Task>
NMDST_BaseTask* Make(int id, NetworkModelDeviceScenarios* scenarios)
{
    return new Task(id, scenarios);
}
// Indexed by TaskIDs, so an entry may not move without its enumerator. Ids 0 and 1 share a class
// and are told apart by the id passed to the constructor. With fewer than 10 initialisers the last
// entries would be null, which the constructor skips.
const TaskMaker kTaskMakers[10] = {
    &Make<NMDST_SendConfigFileV2>,
    &Make<NMDST_SendConfigFileV2>,
    &Make<NMDST_ApplyNetworkSettingsV2_Precheck>,
    &Make<NMDST_ApplyNetworkSettingsV2>,
    &Make<NMDST_UpdateMandatoryFirmware>,
    &Make<NMDST_UpdateFirmware>,
    &Make<NMDST_WaitForDeviceReset>,
    &Make<NMDST_RedirectToSyncConfigFiles>,
    &Make<NMDST_ShowAdvancedNetworkSettings>,
    &Make<NMDST_ShowOnlineSystems>,
};
} // namespace

// m_pAccess is set before the body runs, so a task that calls GetAccess from its own constructor
// already finds it.
NetworkModelDeviceScenarios::NetworkModelDeviceScenarios(std::unique_ptr<NMDST_DeviceAccess> access)
    : m_pAccess(access != nullptr ? std::move(access) : std::make_unique<NMDST_NetworkModelAccess>())
{
    m_pInstance = this;
    for (int id = 0; id < int(std::size(kTaskMakers)); ++id)
        if (kTaskMakers[id] != nullptr)
            AddTask(kTaskMakers[id](id, this));
    for (const auto& row : kScenarios)
        AddScenario(row.name, row.tasks, row.count);
}

NetworkModelDeviceScenarios::~NetworkModelDeviceScenarios()
{
    // Comes first, while the members that tasks reach through this object still exist and virtual
    // calls still arrive at this class's overrides.
    stop();
    // A runner built later has taken over m_pInstance, and its pointer must survive the end of
    // this one.
    if (m_pInstance == this)
        m_pInstance = nullptr;
    m_FirmwareFiles.clear();
    m_CompletionText.clear();
    m_DeviceIDs.clear();
    m_WaitDeviceIDs.clear();
    m_pSystemFile = nullptr;
}

void NetworkModelDeviceScenarios::RegisterWithNetworkModel()
{
    // Stores only the recipe; a runner, and with it m_pInstance, comes into being when the factory
    // is called.
    NetworkModelScenarioRunner::SetFactory([]() -> std::unique_ptr<NetworkModelScenarioRunner> {
        return std::make_unique<NetworkModelDeviceScenarios>();
    });
}

// Hands over the images before the start, since _Prepare leaves m_FirmwareFiles alone. The result
// of _Prepare can be ignored: with a null document there is nothing to save, so it returns true.
void NetworkModelDeviceScenarios::UploadFirmware(const juce::ReferenceCountedArray<FirmwareCacheFile>& images,
                                                 const juce::ReferenceCountedArray<NetworkModelDevice>& devices)
{
    auto* runner = m_pInstance;
    if (runner == nullptr || runner->IsScenarioRunning())
        return;
    runner->m_FirmwareFiles = images;
    runner->m_Precheck._Prepare(nullptr, devices);
    runner->StartScenario(NMDSTSID_UpdateFirmware);
}

// Without a scenario each device just gets its reset, with no waiting, no messages and no change
// to the shared data. With one, the reset list { 6 } runs on the prepared devices.
void NetworkModelDeviceScenarios::Restart(const juce::ReferenceCountedArray<NetworkModelDevice>& devices,
                                          bool withScenario)
{
    auto* runner = m_pInstance;
    if (runner == nullptr || runner->IsScenarioRunning())
        return;
    if (! withScenario)
    {
        for (auto* device : devices)
            runner->m_pAccess->SendImmediateReset(*device);
        return;
    }
    runner->m_Precheck._Prepare(nullptr, devices);
    runner->StartScenario(NMDSTSID_Reset);
}

// Device ids and names are recorded before the command goes out, while the devices can still be
// asked. The reset scenario then follows the restarts.
void NetworkModelDeviceScenarios::ResetFactorySettings(const juce::ReferenceCountedArray<NetworkModelDevice>& devices)
{
    auto* runner = m_pInstance;
    if (runner == nullptr || runner->IsScenarioRunning())
        return;
    runner->m_Precheck._Prepare(nullptr, devices);
    for (auto* device : devices)
        runner->m_pAccess->SendGeneralPurposeString(*device, GPSID_RLN_RestoreFactoryConfig, {}, true);
    runner->StartScenario(NMDSTSID_Reset);
}

// The empty id array selects the overload that takes ids and clears the device lists of an earlier
// scenario. Here the result of _Prepare counts, because saving the document can fail.
void NetworkModelDeviceScenarios::ShowAdvancedNetworkSettings(SystemFile::Ptr systemFile)
{
    auto* runner = m_pInstance;
    if (runner == nullptr || runner->IsScenarioRunning())
        return;
    // The network model does not yet choose the physical network hosting the system; it keeps the current one.
    if (runner->m_Precheck._Prepare(std::move(systemFile), juce::Array<CNM::InstanceID>()))
        runner->StartScenario(NMDSTSID_ShowAdvancedNetworkSettings);
}

// Like the two handlers below, forwards the event only while a scenario is busy, so a task still
// held as current after the end is not woken. The cast gives null when there is no current task or
// it is of another kind.
void NetworkModelDeviceScenarios::OnNewRemoteApp(NetworkModelDevice::Ptr device)
{
    if (auto* task = dynamic_cast<NMDST_BaseTask*>(GetCurrentTask()); task != nullptr && IsBusy())
        task->OnNewRemoteApp(device);
}

void NetworkModelDeviceScenarios::OnRemoteAppPresenceStatusChange(NetworkModelDevice::Ptr device)
{
    if (auto* task = dynamic_cast<NMDST_BaseTask*>(GetCurrentTask()); task != nullptr && IsBusy())
        task->OnRemoteAppPresenceStatusChange(device);
}

void NetworkModelDeviceScenarios::OnRemoteAppLost(CNM::ReferenceCountedObjectPointer<CNM::RemoteApp> app)
{
    if (auto* task = dynamic_cast<NMDST_BaseTask*>(GetCurrentTask()); task != nullptr && IsBusy())
        task->OnRemoteAppLost(app);
}

// An empty name is ignored, so a device that no longer answers with its name keeps the one noted
// earlier.
void NetworkModelDeviceScenarios::NoteDeviceName(const CNM::InstanceID& id, const juce::String& name)
{
    if (name.isNotEmpty())
        m_DeviceNames[id] = name;
}

juce::String NetworkModelDeviceScenarios::GetDeviceName(const CNM::InstanceID& id) const
{
    const auto found = m_DeviceNames.find(id);
    return found != m_DeviceNames.end() ? found->second : juce::String(id.ToString().c_str());
}

// Clears the results of the previous run. The device lists are not touched, because _Prepare has
// filled them just before StartScenario.
void NetworkModelDeviceScenarios::OnScenarioStart(juce::String& scenarioName)
{
    m_CompletionText.clear();
    m_bDevicesFailed = false;
    MessageQueue::QueueMessage(new NetworkModelMessages_OnScenarioStart(scenarioName));
}

void NetworkModelDeviceScenarios::OnScenarioEnd(juce::String& scenarioName, bool canceled)
{
    MessageQueue::QueueMessage(new NetworkModelMessages_OnScenarioEnd(scenarioName, canceled));
}

void NetworkModelDeviceScenarios::OnScenarioProgress(juce::String& scenarioName)
{
    MessageQueue::QueueMessage(new NetworkModelMessages_OnScenarioProgress(scenarioName));
}

//==============================================================================
bool NetworkModelDeviceScenario_Precheck::_Prepare(SystemFile::Ptr systemFile,
                                                   const juce::Array<CNM::InstanceID>& deviceIDs)
{
    if (systemFile != nullptr && ! systemFile->SaveToJSONFileIfNeeded(false))
        return false;
    // Assigned only after the save has succeeded. The wait list starts as a full copy of the
    // device list, and a skip flag left by an earlier scenario is dropped; m_bAskOnMismatch and
    // m_FirmwareFiles keep their values.
    m_pScenarios->m_pSystemFile = systemFile;
    m_pScenarios->m_DeviceIDs = deviceIDs;
    m_pScenarios->m_WaitDeviceIDs = deviceIDs;
    m_pScenarios->m_bSkipResetWait = false;
    return true;
}

bool NetworkModelDeviceScenario_Precheck::_Prepare(SystemFile::Ptr systemFile,
                                                   const juce::ReferenceCountedArray<NetworkModelDevice>& devices)
{
    juce::Array<CNM::InstanceID> ids;
    // Turns device objects into ids in the same order and notes each name under its id, so later
    // steps can work without the objects.
    for (auto* device : devices)
    {
        ids.add(m_pScenarios->GetAccess().GetInstanceID(*device));
        m_pScenarios->NoteDeviceName(ids.getLast(), m_pScenarios->GetAccess().GetInstanceName(*device));
    }
    return _Prepare(std::move(systemFile), ids);
}
