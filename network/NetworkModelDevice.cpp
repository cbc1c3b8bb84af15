/*
 * Binds one remote app of the protocol engine to the tool's picture of that device. Engine threads
 * deliver replies through the RemoteApp callbacks, which convert the text and pass it to the
 * status object; the state machine reaches back into the device through hooks set at construction.
 * Outgoing strings either join the remote app's message queue or go out directly, and the status
 * object then records what was sent. The remote app's own lock guards its presence, access list
 * and MAC address, and a separate lock keeps devlog lines whole. Construction registers the
 * listener late and destruction stops the timers before removing it.
 */
#include "network/NetworkModelDevice.h"

#include "foundation/KFileNames.h"
#include "foundation/KUserFolders.h"
#include "foundation/TextFromBytes.h"

#include <cstring>

#include "foundation/WorkingModeMonitor.h"
#include "network/CNMMsgLookup.h"
#include "network/GeneralPurposeStringIds.h"
#include "network/NetworkModel.h"
#include "network/NetworkModelDeviceStateMachine.h"
#include "platform/NeighbourTable.h"
#include "protocol/CNMMessages.h"
#include "protocol/CNMNetworkInterfaceCommunicationPortCollection.h"
#include "protocol/CNMTime.h"

namespace
{
namespace Texts
{
const char* const separatorLine = "==============================================================";
const char* const destroying = "Destroying";
const char* const destroyed = "Destroyed";
const char* const sendGPS = "SendGeneralPurposeString ";
const char* const forceMulticast = " FORCE MC ";
const char* const sendNetworkConfig = "_SendNetworkConfig, ";
const char* const sendImmediateReset = "SendImmediateReset";
const char* const devlogExtension = ".devlog";
} // namespace Texts

struct HeapSet
{
    int deviceType;
    std::initializer_list<const char*> heaps;
};

// The constructor crosses a matching row with heapSeries: type 77 has 2 heaps and gets 2 x 6 = 12
// series, type 78 has 3 and gets 18. A device type without a row gets none.
const HeapSet heapSets[] = {
    { 77, { "Ext SDRAM", "Int SRAM" } },     { 79, { "Ext SDRAM", "Int SRAM" } },
    { 84, { "Ext SDRAM", "Int SRAM" } },     { 78, { "Main", "ISRam1", "IAhbRam" } },
    { 80, { "Main", "ISRam1", "IAhbRam" } },
};

// Each name is appended to a heap name, hence the leading separator: "Main" becomes "Main -
// TotalHeap". The number is handed on as the series' label format.
const NetworkModelDevice::MemorySeries heapSeries[] = {
    { " - TotalHeap", 1 },           { " - AvailableHeap", 1 },   { " - FreeBlockCount", 0 },
    { " - AllocatedBlockCount", 0 }, { " - TotalAllocation", 0 }, { " - LargestBlockSize", 1 },
};

juce::String fromCNM(const CNM::String& s)
{
    return NetworkModelDevice::TextFromDevice(s);
}

CNM::String toCNM(const juce::String& s)
{
    return CNM::String(s.toStdString());
}

// False while no monitor exists, so nothing is logged then. The comparison relies on the
// WorkingMode values ascending.
bool workingModeAtLeast(WorkingMode mode)
{
    auto* monitor = WorkingModeMonitor::m_pInstance;
    return monitor != nullptr && monitor->GetWorkingMode() >= mode;
}

// A function-local static is built on first use, so it does not depend on the initialisation order
// of other statics. A default File means that no override is set.
juce::File& devlogFolderOverride()
{
    static juce::File folder;
    return folder;
}

juce::File& debugFolderOverride()
{
    static juce::File folder;
    return folder;
}
} // namespace

// The parameter is moved from first, so the later initialisers read the member; m_pRemoteApp must
// therefore stay declared ahead of the members that use it. A null app is accepted and gives type
// 0 and an empty system name.
NetworkModelDevice::NetworkModelDevice(CNM::ReferenceCountedObjectPointer<CNM::RemoteApp> app)
    : m_pRemoteApp(std::move(app)),
      m_DeviceType(m_pRemoteApp != nullptr ? DeviceTypeFromModelCode(m_pRemoteApp->GetIdentity().ModelCode) : 0),
      m_CurrentStatus(this, m_DeviceType),
      m_SystemName(m_pRemoteApp != nullptr ? fromCNM(m_pRemoteApp->GetIdentity().SystemName) : juce::String()),
      m_ShellOutput(this)
{
    NetworkModelDeviceStateMachine::Hooks hooks;
    hooks.writeDevlog = [this](const juce::String& line) { WriteDevlog(line); };
    hooks.queryOnConfigChange = [this] { m_CurrentStatus.QueryParametersAndStatusOnConfigChange(); };
    hooks.queryOnStatusChange = [this](juce::uint32 lastFlags, juce::uint32 newFlags) {
        m_CurrentStatus.QueryParametersAndStatusOnStatusChange(lastFlags, newFlags);
    };
    hooks.sendFileUploadRequest = [this](juce::uint32 purpose, juce::int32 uploadId) {
        return NetworkModel::_SendFileUploadRequest(GetInstanceID(), (CNM::FilePurposes) purpose, uploadId);
    };
    // The status getters and setters dereference this pointer without a check, so it must exist
    // before the listener is registered and the first queries start.
    m_pStateMachine = std::make_unique<NetworkModelDeviceStateMachine>(*this, std::move(hooks));

    const auto legalName = MakeLegalFileName(GetInstanceName());
    m_DevlogFile = _ChooseDevlogFile(legalName);
    // In test mode this first write also creates the file, so a device built later with the same
    // name finds it taken and moves on to the next number.
    WriteDevlog(Texts::separatorLine);

    for (auto& set : heapSets)
        if (set.deviceType == m_DeviceType)
            for (auto* heap : set.heaps)
                for (auto& series : heapSeries)
                    m_MemoryStatistics.push_back({ juce::String(heap) + series.name, series.labelFormat });

    {
        // GetRemoteServerIP takes the remote app's lock while the status lock is held. The nesting
        // order is status, then remote app; taking them the other way round elsewhere could
        // deadlock.
        const juce::ScopedLock sl(m_CurrentStatus.m_Lock);
        m_CurrentStatus.m_NetworkSettings.m_IP = GetRemoteServerIP();
        // Set after the address, because the assignment above replaces the whole value.
        m_CurrentStatus.m_NetworkSettings.m_IP.kind = KIP::Kind_Plain;
    }

    // From here on engine threads can call in, so the state machine, devlog file and network
    // settings are prepared before this point.
    if (m_pRemoteApp != nullptr)
        m_pRemoteApp->AddListener(this);

    GetDebugFolder().createDirectory();
    m_MemoryStatisticsFile = _ChooseMemoryStatisticsFile(legalName);

    // Comes after the registration, so that the replies find a listener.
    m_CurrentStatus.QueryAllData();
}

NetworkModelDevice::~NetworkModelDevice()
{
    WriteDevlog(Texts::destroying);
    // The status timer must not poll through a device that is going, nor the upload request go out.
    m_CurrentStatus.stop();
    m_pStateMachine->stop();
    // A device can outlive the network model (a page or a pending message holds it): the request queue went with
    // the engine then, and there is nothing left to cancel.
    if (m_pRemoteApp != nullptr && NetworkModel::m_pInstance != nullptr)
        m_pRemoteApp->CleanupPendingMessages();
    StopListening();
    // Written once the listener is gone, so no line from a reply callback can follow it. The
    // devlog members still live until the destructor body ends.
    WriteDevlog(Texts::destroyed);
}

void NetworkModelDevice::StopListening()
{
    if (m_pRemoteApp == nullptr)
        return;
    // Waits for a notification under way; afterwards no engine thread reaches this device.
    m_pRemoteApp->RemoveListener(this);
}

juce::String NetworkModelDevice::GetInstanceName() const
{
    return m_pRemoteApp != nullptr ? fromCNM(m_pRemoteApp->GetIdentity().InstanceName) : juce::String();
}

CNM::InstanceID NetworkModelDevice::GetInstanceID() const
{
    return m_pRemoteApp != nullptr ? m_pRemoteApp->GetInstanceID() : CNM::InstanceID();
}

juce::String NetworkModelDevice::TextFromDevice(const CNM::String& bytes)
{
    return TextFromBytes(bytes.c_str(), (size_t) bytes.length());
}

// Accepts the same five codes that have rows in heapSets and maps the rest to 0. A new type needs
// a case here before a row there can match.
int NetworkModelDevice::DeviceTypeFromModelCode(juce::uint32 modelCode) noexcept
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

//==============================================================================
void NetworkModelDevice::RemoteApp_OnPresenceStatusChanged(CNM::RemoteApp*, CNM::RemoteAppPresenceStatus) {}

void NetworkModelDevice::RemoteApp_OnVersionInfoReply(CNM::RemoteApp*, CNM::MsgVersionInfoReply*)
{
    // A reply proves that the device has just answered, which is when the neighbour table is
    // likeliest to hold its entry.
    _LearnMACAddress();
    m_CurrentStatus.RemoteApp_OnVersionInfoReply();
}

void NetworkModelDevice::_LearnMACAddress()
{
    // The protocol never tells a device's MAC address; once the device has answered, the host's neighbour
    // table holds it for the address it answered from. A few tries, as an entry may still be resolving.
    if (m_pRemoteApp == nullptr || m_MACLookups.load() >= MaxMACLookups)
        return;
    {
        CNM::ScopedLock l(m_pRemoteApp->m_Lock);
        if (! m_pRemoteApp->m_MACAddress.isEmpty() || m_pRemoteApp->m_Accesses.empty())
            return;
    }
    // Counted before the outcome is known, so failed lookups use up the tries too. Calls that
    // returned above, with the MAC already known or no access yet, cost nothing.
    ++m_MACLookups;
    const auto address = m_pRemoteApp->GetFirstAccessAddress();
    if (address.isNull())
        return;
    // Runs without the remote app's lock, so a slow system query does not hold up the threads that
    // need it.
    const auto mac = platform::FindNeighbourMACAddress(address.toNetworkOrder());
    if (mac.empty())
        return;
    CNM::ScopedLock l(m_pRemoteApp->m_Lock);
    // Checked again because the lock was released during the lookup; an address stored meanwhile
    // is kept.
    if (m_pRemoteApp->m_MACAddress.isEmpty())
        m_pRemoteApp->m_MACAddress = mac.c_str();
}

void NetworkModelDevice::RemoteApp_OnGeneralPurposeStringReply(CNM::RemoteApp*, CNM::MsgGeneralPurposeStringReply* msg)
{
    _LearnMACAddress();
    if (msg != nullptr)
        m_CurrentStatus.RemoteApp_OnGeneralPurposeStringReply((int) msg->m_StringID, fromCNM(msg->m_Text));
}

void NetworkModelDevice::RemoteApp_OnIndexedGeneralPurposeStringReply(CNM::RemoteApp*,
                                                                      CNM::MsgIndexedGeneralPurposeStringReply* msg)
{
    if (msg != nullptr)
        m_CurrentStatus.RemoteApp_OnIndexedGeneralPurposeStringReply((int) msg->m_Index, (int) msg->m_StringID,
                                                                     fromCNM(msg->m_Text));
}

//==============================================================================
bool NetworkModelDevice::IsReadyToCommunicate() const
{
    // Must be the engine's clock, since the start of presence is compared with it.
    return IsReadyToCommunicateAt(CNM::GetMillisecondCounter());
}

bool NetworkModelDevice::IsReadyToCommunicateAt(juce::uint32 engineNowMs) const
{
    if (m_pRemoteApp == nullptr)
        return false;
    juce::uint32 firstHeard = 0;
    CNM::RemoteAppPresenceStatus presence = CNM::PS_Dead;
    {
        // Both values are copied under one lock so that they belong to the same moment; the lock
        // is released before the status and accessibility checks.
        CNM::ScopedLock l(m_pRemoteApp->m_Lock);
        firstHeard = m_pRemoteApp->m_PresenceStartMs;
        presence = m_pRemoteApp->m_PresenceStatus;
    }
    const auto status = GetTarvikStatus();
    // Zero means not heard yet. The unsigned difference survives a wrap of the counter: first
    // heard at 4294966296 and now at 1500 gives 2500, which passes, while exactly 2000 does not. A
    // pending or running reset also makes the device unready.
    return firstHeard != 0 && presence <= CNM::PS_Present && (juce::uint32)(engineNowMs - firstHeard) > 2000
           && NetworkModel::m_pInstance != nullptr && _IsAccessible() && status != KS_ResetPending
           && status != KS_Resetting;
}

bool NetworkModelDevice::_IsAccessible() const
{
    auto* model = NetworkModel::m_pInstance;
    return model != nullptr && model->GetPhysicalNetworks().IsDeviceAccessible(*this);
}

KIP NetworkModelDevice::GetRemoteServerIP() const
{
    // This null address is the result when there is no remote app or its access list is empty.
    KIP ip(KIP::nullIP);
    if (m_pRemoteApp != nullptr)
    {
        bool empty = true;
        {
            CNM::ScopedLock l(m_pRemoteApp->m_Lock);
            empty = m_pRemoteApp->m_Accesses.empty();
        }
        if (! empty)
            ip.SetFromString(fromCNM(m_pRemoteApp->GetFirstAccessAddress().toString()));
    }
    return ip;
}

juce::String NetworkModelDevice::GetMACAddress() const
{
    if (m_pRemoteApp == nullptr)
        return {};
    CNM::String mac;
    {
        // Only the copy is made under the lock; the conversion works on the local string.
        CNM::ScopedLock l(m_pRemoteApp->m_Lock);
        mac = m_pRemoteApp->m_MACAddress;
    }
    return fromCNM(mac).toUpperCase();
}

juce::uint64 NetworkModelDevice::GetVersionInfo() const
{
    return m_pRemoteApp != nullptr ? m_pRemoteApp->GetVersionInfo() : 0;
}

void NetworkModelDevice::SetTarvikStatus(int status, float progress)
{
    m_pStateMachine->SetTarvikStatus((TarvikStatus) status, progress);
}

int NetworkModelDevice::GetTarvikStatus() const noexcept
{
    return m_pStateMachine->GetTarvikStatus();
}

float NetworkModelDevice::GetTarvikProgress() const
{
    return m_pStateMachine->GetProgress();
}

//==============================================================================
juce::String NetworkModelDevice::FormatDevlogLine(const juce::Time& time, const juce::String& text)
{
    // For example, five past nine gives "9:05:07:042> text": the hour is not padded. CRLF is
    // folded to LF before the escaping and widened again afterwards, so the CR of a line end is
    // not escaped and is not doubled.
    return juce::String(time.getHours()) + ":" + juce::String(time.getMinutes()).paddedLeft('0', 2) + ":"
           + juce::String(time.getSeconds()).paddedLeft('0', 2) + ":"
           + juce::String(time.getMilliseconds()).paddedLeft('0', 3) + "> "
           + EscapeControlCharacters(text.replace("\r\n", "\n")).replace("\n", "\r\n") + "\r\n";
}

void NetworkModelDevice::WriteDevlog(const juce::String& text)
{
    if (! workingModeAtLeast(WM_Test) || m_DevlogFile == juce::File())
        return;
    // The time is taken before the lock, so a line that had to wait may carry an earlier time than
    // the one above it.
    const auto line = FormatDevlogLine(juce::Time::getCurrentTime(), text);

    // Replies arrive on engine threads while the message thread logs its sends: one line at a time.
    const juce::ScopedLock sl(m_DevlogLock);
    // Opens at the end of an existing file and closes on return, so each line is handed to the
    // system before the next. If opening fails, the line is dropped.
    juce::FileOutputStream out(m_DevlogFile, 16384);
    // The null line ending leaves the CRLF from FormatDevlogLine as it is.
    if (out.openedOk())
        out.writeText(line, false, false, nullptr);
}

juce::String NetworkModelDevice::MakeLegalFileName(const juce::String& instanceName)
{
    return KFileNames::MakeLegal(instanceName, MaxFileNameLength);
}

juce::File NetworkModelDevice::GetDevlogFolder()
{
    if (devlogFolderOverride() != juce::File())
        return devlogFolderOverride();
    return KUserFolders::ApplicationData().getChildFile("Korvane").getChildFile("Tarvik").getChildFile("Log");
}

juce::File NetworkModelDevice::GetDebugFolder()
{
    if (debugFolderOverride() != juce::File())
        return debugFolderOverride();
    return juce::File::getSpecialLocation(juce::File::userDocumentsDirectory)
        .getChildFile("Tarvik")
        .getChildFile("Debug");
}

void NetworkModelDevice::SetFolders(const juce::File& devlogFolder, const juce::File& debugFolder)
{
    // Affects the files chosen afterwards; one already chosen keeps its path. Passing a default
    // File restores the standard folder.
    devlogFolderOverride() = devlogFolder;
    debugFolderOverride() = debugFolder;
}

juce::File NetworkModelDevice::_ChooseDevlogFile(const juce::String& legalName)
{
    const auto folder = GetDevlogFolder();
    auto file = folder.getChildFile(legalName + Texts::devlogExtension);
    // With Hall.devlog taken, Hall(1).devlog is tried, then Hall(2).devlog. After 9999 the search
    // ends, and that last name is used even if it exists, so lines are appended to it.
    for (int n = 1; file.exists() && n < 10000; ++n)
        file = folder.getChildFile(legalName + "(" + juce::String(n) + ")" + Texts::devlogExtension);
    // The mapping keeps every name inside its folder; a file that is not is never written.
    return file.getParentDirectory() == folder ? file : juce::File();
}

juce::File NetworkModelDevice::_ChooseMemoryStatisticsFile(const juce::String& legalName)
{
    const auto folder = GetDebugFolder();
    // The stem is the name, an underscore and the day as eight digits; further files of that day
    // get _1, _2 and so on.
    const auto stem = legalName + "_" + juce::Time::getCurrentTime().formatted("%Y%m%d");
    auto file = folder.getChildFile(stem + ".csv");
    for (int n = 1; file.exists() && n < 10000; ++n)
        file = folder.getChildFile(stem + "_" + juce::String(n) + ".csv");
    return file.getParentDirectory() == folder ? file : juce::File();
}

//==============================================================================
void NetworkModelDevice::SendGeneralPurposeString(int id, const juce::String& text, bool forceMulticast)
{
    // WriteDevlog tests the mode as well; testing it here spares building the text when nothing
    // would be written.
    if (workingModeAtLeast(WM_Test))
        WriteDevlog(Texts::sendGPS + CNMMsgLookup::GetGeneralPurposeStringName(id)
                    + (forceMulticast ? Texts::forceMulticast : "") + ",'" + text + "'");

    auto* model = NetworkModel::m_pInstance;
    // Network settings and forced multicasts bypass the queue even for an accessible device, and
    // an inaccessible one is still tried by the direct send below.
    const bool queued = model != nullptr && _IsAccessible() && id != GPSID_NetworkSettings && ! forceMulticast;
    if (queued)
        m_pRemoteApp->_QueueMessage(new CNM::MsgGeneralPurposeString((uint32_t) id, toCNM(text)));
    else if (model != nullptr && m_pRemoteApp != nullptr)
    {
        CNM::MsgGeneralPurposeString msg((uint32_t) id, toCNM(text));
        model->GetEngine().SendToInstanceID(GetInstanceID(), msg, true, false);
    }

    // A factory restore changes the tool status instead of recording a sent value. For other ids
    // the value is recorded even when there was no model to send through.
    if (id == GPSID_RLN_RestoreFactoryConfig)
        SetTarvikStatus(KS_ResetFactorySettings, 0.0f);
    else
        m_CurrentStatus.SetSentValue(id, text);
}

void NetworkModelDevice::SendIndexedGeneralPurposeString(int index, int id, const juce::String& text, bool)
{
    if (workingModeAtLeast(WM_Test))
        WriteDevlog(Texts::sendGPS + CNMMsgLookup::GetGeneralPurposeStringName(id) + "[" + juce::String(index) + "]"
                    + ",'" + text + "'");

    auto* model = NetworkModel::m_pInstance;
    if (model != nullptr && _IsAccessible())
        m_pRemoteApp->_QueueMessage(
            new CNM::MsgIndexedGeneralPurposeString((uint32_t) id, (uint32_t) index, toCNM(text)));
    else if (model != nullptr && m_pRemoteApp != nullptr)
    {
        CNM::MsgIndexedGeneralPurposeString msg((uint32_t) id, (uint32_t) index, toCNM(text));
        model->GetEngine().SendToInstanceID(GetInstanceID(), msg, true, false);
    }

    // These three are entered for the member at this index right away, without waiting for the
    // device's reply; other ids leave the local status as it is.
    switch (id)
    {
        case GPSID_RLN_CurrentRole: m_CurrentStatus.SetKWLANMemberRoleInfo(index, text); break;
        case GPSID_RLN_CurrentIOSetting: m_CurrentStatus.SetKWLANMemberFrontIOSettingsInfo(index, text); break;
        case GPSID_RLN_CurrentUser: m_CurrentStatus.SetKWLANMemberUserInfo(index, text); break;
        default: break;
    }
}

void NetworkModelDevice::_SendNetworkConfig(bool dhcp, const KIP& ip, const KIP& mask, const KIP& gateway)
{
    if (workingModeAtLeast(WM_Test))
        WriteDevlog(Texts::sendNetworkConfig + juce::String(dhcp ? "DHCP" : "FixedIP") + ",IP:" + ip.ToString()
                    + ",NWM:" + mask.ToString() + ",GW:" + gateway.ToString());
    // The device gets four comma-separated fields: 1 for DHCP or 0 for a fixed address, then IP,
    // mask and gateway. The addresses are included with DHCP too.
    const auto text =
        juce::String(dhcp ? "1" : "0") + "," + ip.ToString() + "," + mask.ToString() + "," + gateway.ToString();
    // The id alone already rules out the queue; the flag also marks the devlog line as forced
    // multicast.
    SendGeneralPurposeString(GPSID_NetworkSettings, text, true);
}

void NetworkModelDevice::SendImmediateReset()
{
    WriteDevlog(Texts::sendImmediateReset);
    // Drops what is still queued, so that older messages do not trail after the reset.
    if (m_pRemoteApp != nullptr && NetworkModel::m_pInstance != nullptr)
        m_pRemoteApp->CleanupPendingMessages();
    // Set before the send, so IsReadyToCommunicateAt already answers false when the reset goes
    // out. The status changes even if there is no model to send through.
    SetTarvikStatus(KS_Resetting, 0.0f);
    auto* model = NetworkModel::m_pInstance;
    if (model != nullptr && m_pRemoteApp != nullptr)
    {
        // The network model's reset send; one multicast addressed to the device.
        CNM::MsgReset reset;
        model->GetEngine().SendToInstanceID(GetInstanceID(), reset, true, false);
    }
}
