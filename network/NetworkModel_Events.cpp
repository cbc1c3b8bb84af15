// NetworkModel: the handling of the engine bridge's messages and the adapter watch's change (message thread).
#include "foundation/MessageQueue.h"
#include "foundation/NSLogger.h"
#include "network/CNMWrapperMessages.h"
#include "content/KVersion.h"
#include "network/NetworkModel.h"
#include "network/NetworkModelDeviceMessages.h"
#include "network/NetworkModelDeviceStateMachine.h"
#include "network/NetworkModelLimits.h"
#include "network/NetworkModelMessages.h"
#include "protocol/CNMMonitoringExtension.h"

#include "network/NetworkModelDevice.h"
namespace
{
namespace Texts
{
const char* const newDevice = "New device";
const char* const deviceLost = "Device lost";
const char* const systemChanged = "System changed";
const char* const presenceStatusLine = "NetworkModel::_RemoteAppPresenceStatus ";
const char* const noDaisyChainNeighbour = "00:00:00:00:00:00";
const char* const autoSelectionSource = "NetworkModel";
const char* const autoSelection = "Network Auto-selection";
} // namespace Texts

/** Per presence status: the event log's text and the device log's text. */
struct PresenceTexts
{
    const char* eventLog;
    const char* deviceLog;
};
// TextsOf uses the status number as the index, so the rows must stay in the numeric order of the
// presence statuses. A row moved or left out would put the wrong text in both logs.
const PresenceTexts presenceTexts[] = {
    { "PS_PresenceRestored", "OnPresenceStatusChanged PresenceRestored" },
    { "PS_Present", "OnPresenceStatusChanged Present" },
    { "PS_Lost1st", "OnPresenceStatusChanged PreLost" },
    { "PS_Lost", "OnPresenceStatusChanged Lost" },
    { "PS_Dead1st", "OnPresenceStatusChanged PreDead" },
    { "PS_Dead", "OnPresenceStatusChanged Dead" },
};

// Gives null for a status outside the table, so callers must test the result. With six rows, 0 to
// 5 find a row, while -1 and 6 give null.
const PresenceTexts* TextsOf(int status)
{
    return status >= 0 && status < (int) juce::numElementsInArray(presenceTexts) ? &presenceTexts[status] : nullptr;
}

constexpr int beltpackType = 78;
constexpr int everythingNewMask = 0xFFFF;
constexpr int valuesPerHeap = 6;

/** The system name and, in brackets, the conformance hash of an identity, as the log lines give them. */
juce::String SystemAndHash(const CNM::Identity& identity)
{
    return NetworkModelDevice::TextFromDevice(identity.SystemName) + " ("
           + juce::String::toHexString((juce::int64) identity.SystemSubID) + ")";
}

/** The daisy-chain neighbour a beltpack reported, read under its status lock. */
juce::String DownstreamNeighbour(NetworkModelDevice& device)
{
    // The returned string is built before the lock is released, so the caller compares a stable
    // copy and holds no status lock when it goes on to query the device.
    const juce::ScopedLock sl(device.m_CurrentStatus.m_Lock);
    return device.m_CurrentStatus.m_DaisyChainInfo.m_DownStreamMACAddr;
}
} // namespace

void NetworkModel::_LogDevice(const NetworkModelDevice& device, const juce::String& event, const juce::String& details)
{
    LogInfo(device.GetInstanceName(), event, details);
}

// Picks the handler by type id and then casts without a run-time check, so an id must belong to
// the class named in its case. Null and ids with no case are ignored.
void NetworkModel::OnMessage(MessageBaseClass* message)
{
    if (message == nullptr)
        return;

    switch (message->GetTypeId())
    {
        case NetworkModelMessageTypes::CNMNewRemoteApp:
            _OnNewRemoteApp(static_cast<CNMNewRemoteApp*>(message)->m_pRemoteApp);
            break;

        case NetworkModelMessageTypes::CNMRemoteAppLost:
            _OnRemoteAppLost(static_cast<CNMRemoteAppLost*>(message)->m_pRemoteApp);
            break;

        case NetworkModelMessageTypes::CNMRemoteAppPresenceConfirmation:
        {
            auto* confirmation = static_cast<CNMRemoteAppPresenceConfirmation*>(message);
            _OnRemoteAppPresenceConfirmation(confirmation->m_pRemoteApp, confirmation->m_ChangeMask);
            break;
        }

        case NetworkModelMessageTypes::CNMRemoteAppPresenceStatus:
        {
            auto* presence = static_cast<CNMRemoteAppPresenceStatus*>(message);
            _RemoteAppPresenceStatus(presence->m_pRemoteApp, presence->m_Status);
            break;
        }

        case NetworkModelMessageTypes::CNMDiscovery:
        {
            // Discovery feeds the physical networks and adds no device here. The cache is told
            // only when OnDiscovery returns true and the sender is already in the collection.
            auto* discovery = static_cast<CNMDiscovery*>(message);
            // The engine reports a new device before its record, so the cache found it not yet accessible:
            // it hears of it now, not one announcement period later.
            if (m_PhysicalNetworks.OnDiscovery(discovery->m_Sender, discovery->m_InterfaceName, discovery->m_Repeated))
                if (auto device = m_Devices.FindDevice(discovery->m_Sender))
                    m_RemoteSystemFileCache.OnRemoteAppPresenceConfirmation(device->GetRemoteApp());
            break;
        }

        case NetworkModelMessageTypes::CNMTakeControl:
        {
            auto* takeControl = static_cast<CNMTakeControl*>(message);
            MessageQueue::QueueMessage(
                new NetworkModelMessages_OnRemoteTakeOver(takeControl->m_First, takeControl->m_Second));
            break;
        }

        case NetworkModelMessageTypes::CNMFileDownloaded:
        {
            auto* downloaded = static_cast<CNMFileDownloaded*>(message);
            m_RemoteSystemFileCache.OnFileDownloaded(downloaded->m_Path, downloaded->m_Success);
            MessageQueue::QueueMessage(
                new NetworkModelMessages_OnFileDownloaded(downloaded->m_Path, downloaded->m_Success));
            break;
        }

        case NetworkModelMessageTypes::CNMDescriptor:
        {
            auto* descriptor = static_cast<CNMDescriptor*>(message);
            _OnDescriptor(descriptor->m_Sender, descriptor->m_DescriptorName, descriptor->m_Data,
                          juce::Time::getMillisecondCounter());
            break;
        }

        case NetworkModelMessageTypes::CNMRLNCallStatusChange:
            // The message itself is not read: the handler fetches the whole current membership, so
            // a notice that comes late still leads to the latest state.
            _OnCallAlarmStatusChange(NetworkModelDevice::DeviceCallAlarm_Call);
            break;

        case NetworkModelMessageTypes::CNMRLNAlarmStatusChange:
            _OnCallAlarmStatusChange(NetworkModelDevice::DeviceCallAlarm_Alarm);
            break;

        case NetworkModelMessageTypes::CNMRemoteAppVersionInfoReply:
            _OnVersionInfoReply(static_cast<CNMRemoteAppVersionInfoReply*>(message)->m_pDevice);
            break;

        case NetworkModelMessageTypes::NetworkAdapterChangeDetectorOnChange: _OnAdaptersChanged(); break;

        default: break;
    }
}

// The device joins the collection before its flags are taken and before the scenario runner and
// the file cache hear of it, so they can find it there. An app whose instance ID is already held
// stops after the event log entry: a repeated announcement makes no second device.
void NetworkModel::_OnNewRemoteApp(const CNM::ReferenceCountedObjectPointer<CNM::RemoteApp>& app)
{
    if (app == nullptr)
        return;
    const auto identity = app->GetIdentity();
    m_EventLog.Add(ELT_NewRemoteApp, NetworkModelDevice::TextFromDevice(identity.InstanceName), {});

    if (m_Devices.FindDevice(identity.InstanceID) != nullptr)
        return;
    if (m_Devices.GetDeviceCount() >= NetworkModelLimits::MaxDevicesPerNetwork)
    {
        // No real system holds this many: the rest of a flood is not followed.
        static NetworkModelLimits::Warning warning("devices per network");
        warning.Bite(NetworkModelDevice::TextFromDevice(identity.InstanceName));
        return;
    }

    m_Devices._CollectionUnstable();
    NetworkModelDevice::Ptr device = new NetworkModelDevice(app);
    m_Devices.AddDevice(device);
    _LogDevice(*device, Texts::newDevice, SystemAndHash(identity));
    // A device may turn up in the middle of a call or alarm. _OnCallAlarmStatusChange runs only on
    // a change, so the flags are taken from the current members now; without the RLN extension
    // this step is left out.
    if (auto* rln = m_Engine.GetRLNExtension())
        m_Devices._TakeCallAlarmFlag(*device, rln->GetMembersInCall(), rln->GetMembersInAlarm());

    // A new beltpack may be the neighbour that the others have not found yet.
    if (device->m_DeviceType == beltpackType)
        for (auto* other : m_Devices.GetDevices())
            if (other->m_DeviceType == beltpackType)
            {
                const auto neighbour = DownstreamNeighbour(*other);
                if (neighbour.isEmpty() || neighbour == Texts::noDaisyChainNeighbour)
                    other->m_CurrentStatus.QueryDaisyChainInfo();
            }

    m_Devices.SetTopologyChanged();

    if (m_pScenarios != nullptr)
        m_pScenarios->OnNewRemoteApp(device);
    m_RemoteSystemFileCache.OnRemoteAppPresenceConfirmation(app);
}

// The counterpart of _OnNewRemoteApp. The logs get the loss in any case, while the collection, the
// neighbour search and the topology are touched only if the device was held.
void NetworkModel::_OnRemoteAppLost(const CNM::ReferenceCountedObjectPointer<CNM::RemoteApp>& app)
{
    if (app == nullptr)
        return;
    const auto identity = app->GetIdentity();
    const auto name = NetworkModelDevice::TextFromDevice(identity.InstanceName);
    m_EventLog.Add(ELT_RemoteAppLost, name, {});
    LogInfo(name, Texts::deviceLost, {});

    // This pointer keeps the device alive past RemoveDevice, so its type and MAC address can still
    // be read below.
    if (auto device = m_Devices.FindDevice(identity.InstanceID))
    {
        m_Devices._CollectionUnstable();
        // Released by the next main timer tick, never inside this handler.
        m_Devices.RemoveDevice(device.get());

        // Only the first beltpack that named the lost one as its neighbour looks again.
        if (device->m_DeviceType == beltpackType)
        {
            const auto mac = device->GetMACAddress();
            for (auto* other : m_Devices.GetDevices())
                if (other->m_DeviceType == beltpackType && DownstreamNeighbour(*other) == mac)
                {
                    other->m_CurrentStatus.QueryDaisyChainInfo();
                    break;
                }
        }

        m_Devices.SetTopologyChanged();
    }

    // The running task hears of the loss even of a device the model no longer held.
    if (m_pScenarios != nullptr)
        m_pScenarios->OnRemoteAppLost(app);
}

// Sorts out what a device's announcement changed. The mask's bits name the changes, yet the system
// name is compared directly as well, so a rename is caught even if no bit tells of it. Updates to
// the device come first; the runner, the event log and the queued notice follow and meet the new
// state.
void NetworkModel::_OnRemoteAppPresenceConfirmation(const CNM::ReferenceCountedObjectPointer<CNM::RemoteApp>& app,
                                                    int mask)
{
    if (app == nullptr)
        return;
    // Stands before both tests below, so the cache also hears of confirmations that changed
    // nothing and of apps the collection does not hold.
    m_RemoteSystemFileCache.OnRemoteAppPresenceConfirmation(app);
    if (mask == 0)
        return;
    auto device = m_Devices.FindDevice(app);
    if (device == nullptr)
        return;

    const auto identity = app->GetIdentity();
    juce::uint32 statusWord = 0;
    {
        // Read once under the app's lock, so the state machine and the event log work with the
        // same value even if the word changes meanwhile.
        const CNM::ScopedLock sl(app->m_Lock);
        statusWord = app->m_StatusWord;
    }

    if ((mask & CNM::BaseRemoteApp::kStatusChanged) != 0)
        device->GetStateMachine().OnRemoteAppStatusChange(statusWord);

    if (mask == everythingNewMask)
        device->m_CurrentStatus.QueryAllData();

    const auto systemName = NetworkModelDevice::TextFromDevice(identity.SystemName);
    const bool renamed = systemName != device->GetSystemName();
    if (renamed)
    {
        // Set before the topology is marked and the runner is told, since devices are looked up by
        // this name, as in EnsureCurrentPhysicalNetworkIsHostingSystem. It also makes the next
        // confirmation with the same name count as no rename.
        device->SetSystemName(systemName);
        device->m_CurrentStatus.QueryParametersAndStatusOnConfigChange();
        _LogDevice(*device, Texts::systemChanged, SystemAndHash(identity));
    }

    if (mask == CNM::BaseRemoteApp::kIdentityChanged || renamed)
    {
        m_Devices.SetTopologyChanged();
        // The running task sees the device go and come back.
        if (m_pScenarios != nullptr)
        {
            m_pScenarios->OnRemoteAppLost(app);
            m_pScenarios->OnNewRemoteApp(device);
        }
    }

    const auto name = NetworkModelDevice::TextFromDevice(identity.InstanceName);
    if ((mask & CNM::BaseRemoteApp::kStatusChanged) != 0)
        m_EventLog.Add(ELT_RemoteAppStatusChange, name, "0x" + juce::String::toHexString((juce::int64) statusWord));
    if ((mask & CNM::BaseRemoteApp::kAccessChanged) != 0)
        m_EventLog.Add(ELT_RemoteAppCnCAddressChange, name, device->GetRemoteServerIP().ToString());

    MessageQueue::QueueMessage(new NetworkModelMessages_OnDeviceStatusChange(
        device, NetworkModelMessages_OnDeviceStatusChange::CNMStatusChange, (juce::uint32) mask));
}

// Two statuses are at work: the one the message carried, and the one the app has now, which may
// have moved on since. The event log and the last notice follow the current one; the device log
// and the switch follow the carried one, so a loss still counts even if the app is present again
// by now.
void NetworkModel::_RemoteAppPresenceStatus(const CNM::ReferenceCountedObjectPointer<CNM::RemoteApp>& app,
                                            CNM::RemoteAppPresenceStatus status)
{
    if (app == nullptr)
        return;
    const auto identity = app->GetIdentity();
    const int current = app->GetPresenceStatus();
    const auto* currentTexts = TextsOf(current);
    m_EventLog.Add(ELT_RemoteAppPresenceStatusChange, NetworkModelDevice::TextFromDevice(identity.InstanceName),
                   currentTexts != nullptr ? currentTexts->eventLog : "");

    auto device = m_Devices.FindDevice(app);
    if (device == nullptr)
        return;

    device->WriteDevlog(Texts::presenceStatusLine + NetworkModelDevice::TextFromDevice(identity.SystemName));
    if (const auto* carried = TextsOf(status))
        device->WriteDevlog(carried->deviceLog);

    switch (status)
    {
        // m_WasLost remembers the loss until the device is present again. Going idle also ends a
        // reset or upload status the device was in.
        case CNM::PS_Lost:
            device->m_WasLost = true;
            device->SetTarvikStatus(NetworkModelDevice::KS_Idle, 0.0f);
            break;
        // Example: KS_Resetting, then PS_Lost1st, then PS_Present sets the flag, returns the
        // device to idle and queries everything. Outside a reset a first silence leaves the flag
        // alone, so a short gap costs no full query.
        case CNM::PS_Lost1st:
            // A quick restart may end before the full loss: its first silence after the reset is enough.
            if (device->GetTarvikStatus() == NetworkModelDevice::KS_Resetting)
                device->m_WasLost = true;
            break;
        case CNM::PS_PresenceRestored:
        case CNM::PS_Present:
            if (device->m_WasLost)
            {
                // Back after a restart however quick: no longer resetting, so that it is polled again.
                if (device->GetTarvikStatus() == NetworkModelDevice::KS_Resetting)
                    device->SetTarvikStatus(NetworkModelDevice::KS_Idle, 0.0f);
                device->m_CurrentStatus.QueryAllData();
                device->m_WasLost = false;
            }
            break;
        default: break;
    }

    MessageQueue::QueueMessage(
        new NetworkModelMessages_OnDeviceStatusChange(device, NetworkModelMessages_OnDeviceStatusChange::Presence, 0));

    if (m_pScenarios != nullptr)
        m_pScenarios->OnRemoteAppPresenceStatusChange(device);

    if (current == CNM::PS_PresenceRestored || current == CNM::PS_Present || current == CNM::PS_Dead)
        MessageQueue::QueueMessage(new NetworkModelMessages_OnRemoteAppPresenceStatusChange(device));
}

// Turns a memory report into one sample on the device's time axis and from time to time has the
// samples written to file. Reports from devices not in the collection, and reports that fail the
// parse or the checks, leave the stored samples untouched.
void NetworkModel::_OnDescriptor(const CNM::InstanceID& id, const juce::String& descriptorName,
                                 const juce::MemoryBlock& data, juce::uint32 nowMs)
{
    auto device = m_Devices.FindDevice(id);
    if (device == nullptr)
        return;

    CNM::MonitoringExtension::Values values;
    const bool read = CNM::MonitoringExtension::ParseDescriptor(CNM::String(descriptorName.toStdString()),
                                                                static_cast<const uint8_t*>(data.getData()),
                                                                static_cast<int32_t>(data.getSize()), values);
    // Only a sound memory report counts: no stray byte, no pending status, at least one heap.
    if (! read || values.skippedBytes || (values.hasStatus && values.status != CNM::MonitoringExtension::kNoStatus)
        || values.groupCount == 0)
        return;

    {
        const juce::ScopedLock sl(device->m_MemoryLock);
        if (device->m_MemorySamples.empty())
            device->m_FirstMemorySampleTime = static_cast<int>(nowMs);
        NetworkModelDevice::MemorySample sample;
        // The unsigned difference stays right when the millisecond counter wraps: a first sample
        // at 4294967290 and one at 10 lie 16 apart. The stored int is cast back to the same 32
        // bits for this.
        sample.x = static_cast<float>(nowMs - static_cast<juce::uint32>(device->m_FirstMemorySampleTime));
        // Heap h's series take the values of group h; the series of heaps the report left out have no value.
        const auto count = juce::jmin(device->m_MemoryStatistics.size(), size_t(values.groupCount * valuesPerHeap));
        // With 12 series and a report of one heap, count is min(12, 6) = 6 and only heap 0 gets
        // values; with three heaps it is min(12, 18) = 12 and the third heap is dropped. The limit
        // also keeps i / 6 below groupCount.
        for (size_t i = 0; i < count; ++i)
            sample.values.push_back(static_cast<float>(values.groups[i / valuesPerHeap][i % valuesPerHeap]));
        device->m_MemorySamples.push_back(std::move(sample));
    }

    // Runs after the memory lock is released. The time is noted before the export, so a file that
    // cannot be written is tried again after a further period and not on every report.
    if (nowMs - static_cast<juce::uint32>(device->m_LastMemoryLineTime) >= MemoryExportPeriodMs)
    {
        device->m_LastMemoryLineTime = static_cast<int>(nowMs);
        _ExportMemoryStatistics(*device);
    }
}

// m_ExportedMemorySamples counts the samples already in the file, and each call appends the rest.
// With no file chosen that count stays where it is, so the samples gathered meanwhile are written
// once a file is set.
void NetworkModel::_ExportMemoryStatistics(NetworkModelDevice& device)
{
    const auto file = device.m_MemoryStatisticsFile;
    if (file == juce::File())
        return;
    const auto decimals = [](float value) { return juce::String(value, 3); };

    const juce::ScopedLock sl(device.m_MemoryLock);
    juce::String text;
    if (! file.existsAsFile() || file.getSize() == 0)
    {
        juce::StringArray header("X");
        for (const auto& series : device.m_MemoryStatistics)
            header.add(series.name);
        text << header.joinIntoString(";") << "\r\n";
    }
    // With 10 samples exported and 13 held, this writes indexes 10, 11 and 12, after which the
    // count becomes 13.
    for (auto i = device.m_ExportedMemorySamples; i < device.m_MemorySamples.size(); ++i)
    {
        const auto& sample = device.m_MemorySamples[i];
        juce::StringArray line(decimals(sample.x));
        // Runs over the series, not the sample's values, so each row has as many columns as the
        // header; a heap the report left out is written as 0.000.
        for (size_t s = 0; s < device.m_MemoryStatistics.size(); ++s)
            line.add(decimals(s < sample.values.size() ? sample.values[s] : 0.0f));
        text << line.joinIntoString(";") << "\r\n";
    }
    // A file that cannot be written (a folder in its place, no rights) is skipped; the samples wait for the next.
    if (file.isDirectory() || ! file.appendText(text, false, false, nullptr))
        return;
    // Moves on only after a successful append; any earlier, a failed write would lose these rows
    // for good.
    device.m_ExportedMemorySamples = device.m_MemorySamples.size();
}

void NetworkModel::_OnCallAlarmStatusChange(int flag)
{
    auto* rln = m_Engine.GetRLNExtension();
    if (rln == nullptr)
        return;
    const auto members =
        flag == NetworkModelDevice::DeviceCallAlarm_Call ? rln->GetMembersInCall() : rln->GetMembersInAlarm();
    m_Devices._OnCallAlarmFlag(flag, members);
}

// Tells the handler when a device's firmware is older than the mandatory version for its type. It
// looks only at accessible devices of the active physical network, so a version reply from
// elsewhere ends here quietly.
void NetworkModel::_OnVersionInfoReply(const NetworkModelDevice::Ptr& device)
{
    if (device == nullptr || device->GetRemoteApp() == nullptr)
        return;
    const auto id = device->GetInstanceID();
    const bool onActiveNetwork =
        m_PhysicalNetworks
            .GetDeviceInstancesForPhysicalNetworkSignature(m_PhysicalNetworks.GetActivePhysicalNetworkSignature())
            .contains(id);
    if (! onActiveNetwork || ! m_PhysicalNetworks.IsDeviceAccessible(*device))
        return;

    const KVersion mandatory(m_pHandler != nullptr ? m_pHandler->GetMandatoryFirmwareVersion(device->m_DeviceType)
                                                   : juce::uint32(0));
    const KVersion current(static_cast<juce::uint32>(device->m_CurrentStatus.GetVersionInfo()));
    // Version 0 is kept out because it would count as older than any higher mandatory version; a
    // device showing 0 raises no warning.
    if (current.value != 0 && current < mandatory && m_pHandler != nullptr)
        m_pHandler->OnRemoteAppVersionLowerThanExpected(device.get());
}

// Reconnects first if the model was connected, then reads the host's interfaces again and leaves
// the grouping to a single-shot delay. A model that is not connected stays so, but still gets its
// interfaces refreshed.
void NetworkModel::_OnAdaptersChanged()
{
    if (m_Connected)
        _Connect(true);
    m_PhysicalNetworks.RefreshHostInterfaces();
    m_PhysicalNetworks.startSingleShot(PhysicalNetworks::FirstGroupingDelayMs);
}

//==============================================================================
juce::ReferenceCountedArray<NetworkModelDevice>
NetworkModel::GetSortedDeviceArrayForPhysicalNetworkSignatureAndSystemName(juce::int64 signature,
                                                                           const juce::String& systemName)
{
    juce::ReferenceCountedArray<NetworkModelDevice> devices;
    if (m_pInstance == nullptr)
        return devices;
    for (const auto& id : m_PhysicalNetworks.GetDeviceInstancesForPhysicalNetworkSignature(signature))
        if (auto device = m_Devices.FindDevice(id))
            if (device->GetSystemName() == systemName)
                devices.add(device);
    m_Devices.SortDevices(devices);
    return devices;
}

// Switches the active physical network only if need be: one device of the system on the current
// network is enough to stay. Otherwise the network of the system's first device, in sort order,
// becomes active; with no such device at all the choice is left as it was.
void NetworkModel::EnsureCurrentPhysicalNetworkIsHostingSystem(const juce::String& systemName)
{
    const auto log = [](const juce::String& details) {
        NSLogger::Write(NSLogger::LevelInfo, Texts::autoSelectionSource, Texts::autoSelection, details);
    };

    const auto active = m_PhysicalNetworks.GetActivePhysicalNetworkSignature();
    if (m_pInstance != nullptr && active != 0)
    {
        const int n = GetSortedDeviceArrayForPhysicalNetworkSignatureAndSystemName(active, systemName).size();
        if (n > 0)
        {
            log(juce::String(n) + " devices present for " + systemName + " on the current network");
            return;
        }
    }
    log("No device present for " + systemName + " on current network");
    if (m_pInstance == nullptr)
        return;

    auto devices = m_Devices.GetDevicesForSystemName(systemName);
    m_Devices.SortDevices(devices);
    if (devices.isEmpty())
        return;

    const auto first = devices.getFirst();
    const auto signature = m_PhysicalNetworks.GetPhysicalNetworkSignatureForDevice(*first);
    log("1st device belonging to " + systemName + ": " + first->GetInstanceName() + " SIG "
        + PhysicalNetworks::ToHex(signature));
    m_PhysicalNetworks.SetActivePhysicalNetworkSignature(signature);
}
