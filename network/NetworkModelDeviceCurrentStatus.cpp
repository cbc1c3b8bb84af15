/*
 * Holds the last known values of one device and keeps them current by polling. The Query methods
 * send nothing: they mark values as due, and _PollPass, run by the shared timer, goes round the
 * list of polled values and sends at most one query a pass. A reply stores its text, queues a bus
 * message where listeners need one, and runs the next pass at once. A value's m_DueTime drives all
 * this, with 0 for no query under way. Values and poll position are shared between threads under
 * m_Lock, which nested calls take again. Clock, readiness and sending go through the replaceable
 * Environment.
 */
#include "network/NetworkModelDeviceCurrentStatus.h"

#include "foundation/KTime.h"
#include "foundation/MessageQueue.h"
#include "foundation/NSLogger.h"
#include "network/CNMMsgLookup.h"
#include "network/GeneralPurposeStringIds.h"
#include "network/NetworkModel.h"
#include "network/NetworkModelDevice.h"
#include "network/NetworkModelDeviceMessages.h"
#include "network/NetworkModelMessages.h"
#include "protocol/CNMMessages.h"

namespace
{
// Members are numbered 4 to 7 on the wire and in the status flags, and sit at positions 0 to 3 in
// the lists.
constexpr int FirstMemberIndex = 4;
constexpr int MemberCount = 4;

namespace Texts
{
const char* const warningEvent = "Current value query max retries";
const char* const retryCounter = "Current value query retry counter ";
const char* const malformedEvent = "Current value reply not readable";
const char* const longPass = "Long NetworkModelDeviceCurrentStatus::sharedTimerCallback ";
const char* const replyLine = "RemoteApp_OnGeneralPurposeStringReply ";
} // namespace Texts

// Types with a back IO setting. The value is marked for other types too, and _PollPass drops it
// there before anything is sent.
bool hasBackIO(int type)
{
    return type == 77 || type == 79 || type == 80 || type == 84;
}

// Types whose interconnect values are asked for after a change of configuration or status.
bool hasInterconnect(int type)
{
    return type == 77 || type == 84;
}

// One object for every status that was given no environment of its own, created on first use.
NetworkModelDeviceCurrentStatus::Environment& defaultEnvironment()
{
    static NetworkModelDeviceCurrentStatus::Environment environment;
    return environment;
}
} // namespace

//==============================================================================
juce::int64 NetworkModelDeviceCurrentStatus::Environment::NowMs()
{
    return KTime::WallClockMs();
}

bool NetworkModelDeviceCurrentStatus::Environment::IsReadyToCommunicate(NetworkModelDevice& device)
{
    return device.IsReadyToCommunicate();
}

int NetworkModelDeviceCurrentStatus::Environment::GetPendingRequestCount()
{
    auto* model = NetworkModel::m_pInstance;
    // Without a model nothing can be waiting, so the queue counts as empty.
    return model != nullptr ? model->GetEngine().GetRemoteApps().GetQueue().GetCount() : 0;
}

// The value's own numbers choose the request: id 0 asks for the version, a negative index for a
// plain string, and any other index for that member's string, so a role with index -1 goes out
// plain and one with index 4 indexed. False, for no remote application or a request not accepted,
// makes _PollPass end the value's query series.
bool NetworkModelDeviceCurrentStatus::Environment::SendQuery(NetworkModelDevice& device, const CurrentValue& value)
{
    auto app = device.GetRemoteApp();
    if (app == nullptr)
        return false;
    if (value.m_ID == 0)
        return app->_QueueMessage(new CNM::MsgQueryVersionInfo(app->NextRequestNumber())) != 0;
    if (value.m_Index < 0)
        return app->QueryGeneralPurposeString_Async((uint32_t) value.m_ID) != 0;
    return app->QueryIndexGeneralPurposeString_Async((uint32_t) value.m_ID, (uint32_t) value.m_Index) != 0;
}

//==============================================================================
NetworkModelDeviceCurrentStatus::NetworkModelDeviceCurrentStatus(NetworkModelDevice* owner, int deviceType)
    : SharedTimer("NetworkModelDeviceCurrentStatus"), m_pDevice(owner), m_DeviceType(deviceType),
      m_UpTimeInfo(GPSID_RLN_UpTime, -1, "Up Time"), m_NetworkSettings(GPSID_NetworkSettings, -1, "Network settings"),
      m_VersionInfo(0, -1, "Version"), m_DaisyChainInfo(owner, GPSID_RLN_DaisyChain, -1, "Daisychain"),
      m_RoleInfo(GPSID_RLN_CurrentRole, -1, "Role"),
      m_FrontIOSettingsInfo(GPSID_RLN_CurrentIOSetting, -1, "Front IOSettings"),
      m_BackIOSettingsInfo(GPSID_RLN_CurrentAlternateIOSetting0, -1, "Back IOSettings"),
      m_InterconnectPatchInfo(GPSID_RLN_InterconnectPatch, -1, "Morvek Connect Patch"),
      m_InterconnectStateInfo(GPSID_RLN_CurrentInterconnectState, -1, "Morvek Connect State"),
      m_SupportDataInfo(owner, GPSID_RLN_SupportData, -1, "Support data"), m_pEnvironment(&defaultEnvironment())
{
    // Other types leave the four member lists empty, and the loops and look-ups over them then
    // find nothing without a type check of their own.
    if (m_DeviceType == 79)
        for (int index = FirstMemberIndex; index < FirstMemberIndex + MemberCount; ++index)
        {
            const auto n = juce::String(index);
            m_MemberClientNameInfo.add(
                new CurrentValue(GPSID_RLN_CurrentClientName, index, "Wireless Client Name-" + n));
            m_MemberUserInfo.add(new CurrentValue(GPSID_RLN_CurrentUser, index, "Wireless User-" + n));
            m_MemberRoleInfo.add(new CurrentValue(GPSID_RLN_CurrentRole, index, "Wireless Role-" + n));
            m_MemberFrontIOSettingsInfo.add(
                new CurrentValue(GPSID_RLN_CurrentIOSetting, index, "Wireless IOSettings-" + n));
        }

    // The order here is the order of polling, with the support data last. The list only points at
    // members of this object and at values the member lists own. It has 10 entries, or 10 + 4 * 4
    // = 26 for type 79; values a type lacks may be in it, since one with no due time is passed
    // over.
    for (auto* value : std::initializer_list<CurrentValue*> {
             &m_UpTimeInfo, &m_NetworkSettings, &m_VersionInfo, &m_DaisyChainInfo, &m_RoleInfo, &m_FrontIOSettingsInfo,
             &m_BackIOSettingsInfo, &m_InterconnectPatchInfo, &m_InterconnectStateInfo })
        m_PolledValues.add(value);
    for (int i = 0; i < m_MemberRoleInfo.size(); ++i)
        for (auto* value :
             { m_MemberClientNameInfo[i], m_MemberUserInfo[i], m_MemberRoleInfo[i], m_MemberFrontIOSettingsInfo[i] })
            m_PolledValues.add(value);
    m_PolledValues.add(&m_SupportDataInfo);
}

NetworkModelDeviceCurrentStatus::~NetworkModelDeviceCurrentStatus()
{
    // Stopped while the values still exist: the base class is destroyed only after them, too late
    // for a callback that reads them.
    stop();
}

// Null brings back the default. The object is not deleted here, so it must outlive its use by this
// status; the lock keeps it from changing in the middle of a pass.
void NetworkModelDeviceCurrentStatus::SetEnvironment(Environment* environment)
{
    const juce::ScopedLock sl(m_Lock);
    m_pEnvironment = environment != nullptr ? environment : &defaultEnvironment();
}

// Without a device there is no log, and the line is dropped.
void NetworkModelDeviceCurrentStatus::_Log(const juce::String& text)
{
    if (m_pDevice != nullptr)
        m_pDevice->WriteDevlog(text);
}

// Makes a value due by the environment's clock, the same clock _PollPass compares with. The query
// itself goes out when the value's turn comes.
void NetworkModelDeviceCurrentStatus::MarkForQuery(CurrentValue& value)
{
    const juce::ScopedLock sl(m_Lock);
    value.MarkForQuery(m_pEnvironment->NowMs());
}

void NetworkModelDeviceCurrentStatus::_MarkLogged(const char* line, CurrentValue& value)
{
    _Log(line);
    MarkForQuery(value);
}

// For type 79, index 4 gives 0 and 7 gives 3, while 3 gives -1; callers have to check the range.
int NetworkModelDeviceCurrentStatus::_MemberPosition(int index) const noexcept
{
    return m_DeviceType == 79 ? index - FirstMemberIndex : index;
}

NetworkModelDeviceCurrentStatus::CurrentValue*
NetworkModelDeviceCurrentStatus::_MemberValue(juce::OwnedArray<CurrentValue>& values, int index)
{
    // Null for an index outside the list, and so for every index on types without members. Callers
    // hold m_Lock as long as they use the value.
    const int position = _MemberPosition(index);
    return juce::isPositiveAndBelow(position, values.size()) ? values[position] : nullptr;
}

//==============================================================================
void NetworkModelDeviceCurrentStatus::QueryAllData()
{
    const juce::ScopedLock sl(m_Lock);
    _Log("QueryAllData");
    // Starts the round at the first entry, the up time: its reply decides how QueryDaisyChainInfo
    // asks later.
    m_PollPosition = 0;
    _MarkLogged("QueryUpTimeInfo", m_UpTimeInfo);
    _MarkLogged("QueryNetworkSettings", m_NetworkSettings);
    QueryVersionInfo();
    if (m_DeviceType == 78)
        QueryDaisyChainInfo();
    QueryParametersAndStatusOnConfigChange();
    // Cleared last, because QueryDaisyChainInfo above reads it: in the first round the daisy chain
    // is asked for directly, although no up time has been reported yet.
    m_FirstQuery = false;
}

void NetworkModelDeviceCurrentStatus::QueryVersionInfo()
{
    const juce::ScopedLock sl(m_Lock);
    _Log("QueryVersionInfo");
    // The old text goes now and not when the reply comes, so it is not shown as current in the
    // meantime.
    m_VersionInfo.m_Text = {};
    MarkForQuery(m_VersionInfo);
}

void NetworkModelDeviceCurrentStatus::QueryUpTimeInfo()
{
    const juce::ScopedLock sl(m_Lock);
    _MarkLogged("QueryUpTimeInfo", m_UpTimeInfo);
}

void NetworkModelDeviceCurrentStatus::QueryNetworkSettings()
{
    const juce::ScopedLock sl(m_Lock);
    _MarkLogged("QueryNetworkSettings", m_NetworkSettings);
}

void NetworkModelDeviceCurrentStatus::QuerySupportDataInfo()
{
    const juce::ScopedLock sl(m_Lock);
    // A first query still waiting for its answer is left alone, since marking it again would start
    // its retries over. A value already valid is asked for afresh.
    if (! m_SupportDataInfo.m_Valid && m_SupportDataInfo.m_DueTime > 0)
        return;
    _MarkLogged("m_SupportDataInfo", m_SupportDataInfo);
}

void NetworkModelDeviceCurrentStatus::QueryDaisyChainInfo()
{
    const juce::ScopedLock sl(m_Lock);
    // Asks for the daisy chain itself in the first round and for devices known to report their up
    // time, again without disturbing a first query under way.
    if (m_FirstQuery || m_UpTimeReported)
    {
        if (! m_DaisyChainInfo.m_Valid && m_DaisyChainInfo.m_DueTime > 0)
            return;
        _MarkLogged("QueryDaisyChainInfo", m_DaisyChainInfo);
        return;
    }
    // A device that does not report its up time carries its neighbour in the support data.
    if (! m_DaisyChainInfo.m_Valid)
        return;
    if (! m_SupportDataInfo.m_Valid && m_SupportDataInfo.m_DueTime > 0)
        return;
    _MarkLogged("QueryDaisyChainInfo2", m_SupportDataInfo);
}

// Marks a whole set at once: 3 values for most types, 3 + 2 for types 77 and 84, and 3 + 16 for
// type 79. _PollPass spreads the sending, one query a pass.
void NetworkModelDeviceCurrentStatus::QueryParametersAndStatusOnConfigChange()
{
    const juce::ScopedLock sl(m_Lock);
    _Log("QueryParametersAndStatusOnConfigChange");
    _MarkLogged("QueryRoleInfo", m_RoleInfo);
    _MarkLogged("QueryFrontIOSettingsInfo", m_FrontIOSettingsInfo);
    _MarkLogged("QueryBackIOSettingsInfo", m_BackIOSettingsInfo);
    if (m_DeviceType == 79)
    {
        _Log("QueryKWLANMembersRolesFrontIOSettingsUsers");
        for (int i = 0; i < m_MemberRoleInfo.size(); ++i)
        {
            MarkForQuery(*m_MemberRoleInfo[i]);
            MarkForQuery(*m_MemberFrontIOSettingsInfo[i]);
            MarkForQuery(*m_MemberClientNameInfo[i]);
            MarkForQuery(*m_MemberUserInfo[i]);
        }
    }
    if (hasInterconnect(m_DeviceType))
    {
        _MarkLogged("m_InterconnectPatchInfo", m_InterconnectPatchInfo);
        _MarkLogged("m_InterconnectStateInfo", m_InterconnectStateInfo);
    }
}

void NetworkModelDeviceCurrentStatus::QueryParametersAndStatusOnStatusChange(juce::uint32 oldFlags,
                                                                             juce::uint32 newFlags)
{
    const juce::ScopedLock sl(m_Lock);
    _Log("QueryParametersAndStatusOnStatusChange 0x" + juce::String::toHexString((int) oldFlags).paddedLeft('0', 2)
         + " -> 0x" + juce::String::toHexString((int) newFlags).paddedLeft('0', 2));
    // The device's own three values, as opposed to those of its members.
    const auto markOwn = [this] {
        _MarkLogged("QueryRoleInfo", m_RoleInfo);
        _MarkLogged("QueryFrontIOSettingsInfo", m_FrontIOSettingsInfo);
        _MarkLogged("QueryBackIOSettingsInfo", m_BackIOSettingsInfo);
    };
    if (m_DeviceType == 79)
    {
        // Only bits that changed count, whichever way they went. From 0x01 to 0x21 the difference
        // is 0x20, bit 5, so only the member at position 1 is asked again.
        const auto diff = oldFlags ^ newFlags;
        // On type 79, bit 0 stands for the device's own values; for other types any changed bit
        // marks them.
        if ((diff & 1) != 0)
            markOwn();
        // The bit number is also the member's index, 4 to 7.
        for (int b = 4; b <= 7; ++b)
        {
            const int position = b - 4;
            if ((diff & (1u << b)) == 0 || position >= m_MemberRoleInfo.size())
                continue;
            const auto n = juce::String(b) + ")";
            _Log("QuerKWLANyMemberRoleInfo(" + n);
            MarkForQuery(*m_MemberRoleInfo[position]);
            _Log("QueryKWLANMemberFrontIOSettingsInfo(" + n);
            MarkForQuery(*m_MemberFrontIOSettingsInfo[position]);
            _Log("QueryKWLANMemberClientNameInfo(" + n);
            MarkForQuery(*m_MemberClientNameInfo[position]);
            _Log("QueryKWLANMemberUserInfo(" + n);
            MarkForQuery(*m_MemberUserInfo[position]);
        }
    }
    else if (oldFlags != newFlags)
    {
        markOwn();
    }
    // Outside the flag comparison, so types 77 and 84 ask for these two even when the flags are
    // equal.
    if (hasInterconnect(m_DeviceType))
    {
        _MarkLogged("m_InterconnectPatchInfo", m_InterconnectPatchInfo);
        _MarkLogged("m_InterconnectStateInfo", m_InterconnectStateInfo);
    }
}

//==============================================================================
void NetworkModelDeviceCurrentStatus::SetKWLANMemberRoleInfo(int index, const juce::String& text)
{
    const juce::ScopedLock sl(m_Lock);
    if (auto* v = _MemberValue(m_MemberRoleInfo, index))
        v->SetValueAndEndQuery(text, m_pEnvironment->NowMs());
}

void NetworkModelDeviceCurrentStatus::SetKWLANMemberFrontIOSettingsInfo(int index, const juce::String& text)
{
    const juce::ScopedLock sl(m_Lock);
    if (auto* v = _MemberValue(m_MemberFrontIOSettingsInfo, index))
        v->SetValueAndEndQuery(text, m_pEnvironment->NowMs());
}

void NetworkModelDeviceCurrentStatus::SetKWLANMemberUserInfo(int index, const juce::String& text)
{
    const juce::ScopedLock sl(m_Lock);
    if (auto* v = _MemberValue(m_MemberUserInfo, index))
        v->SetValueAndEndQuery(text, m_pEnvironment->NowMs());
}

void NetworkModelDeviceCurrentStatus::SetKWLANMemberClientNameInfo(int index, const juce::String& text)
{
    const juce::ScopedLock sl(m_Lock);
    if (auto* v = _MemberValue(m_MemberClientNameInfo, index))
        v->SetValueAndEndQuery(text, m_pEnvironment->NowMs());
}

// Takes over a text for one of the device's own values without waiting for the device to report
// it. Nothing is posted, and ids not listed here change nothing.
void NetworkModelDeviceCurrentStatus::SetSentValue(int gpsid, const juce::String& text)
{
    const juce::ScopedLock sl(m_Lock);
    CurrentValue* value = nullptr;
    switch (gpsid)
    {
        case GPSID_RLN_CurrentRole: value = &m_RoleInfo; break;
        case GPSID_RLN_CurrentIOSetting: value = &m_FrontIOSettingsInfo; break;
        case GPSID_RLN_InterconnectPatch: value = &m_InterconnectPatchInfo; break;
        case GPSID_RLN_CurrentInterconnectState: value = &m_InterconnectStateInfo; break;
        case GPSID_RLN_CurrentAlternateIOSetting0: value = &m_BackIOSettingsInfo; break;
        default: break;
    }
    if (value != nullptr)
        value->SetValueAndEndQuery(text, m_pEnvironment->NowMs());
}

//==============================================================================
juce::uint64 NetworkModelDeviceCurrentStatus::GetVersionInfo() const
{
    // Read from the device, because m_VersionInfo keeps only a fixed text that shows a reply came.
    return m_pDevice != nullptr ? m_pDevice->GetVersionInfo() : 0;
}

KIP NetworkModelDeviceCurrentStatus::GetCurrentSubnetMask()
{
    const juce::ScopedLock sl(m_Lock);
    return m_NetworkSettings.m_SubnetMask;
}

KIP NetworkModelDeviceCurrentStatus::GetCurrentGateway()
{
    const juce::ScopedLock sl(m_Lock);
    return m_NetworkSettings.m_Gateway;
}

namespace
{
// The text of a valid value; for one that is not valid yet, asks for it, but only when no query series is under
// way, so that a caller asking at every repaint does not restart the retries each time.
juce::String validTextOrAsk(NetworkModelDeviceCurrentStatus& status,
                            NetworkModelDeviceCurrentStatus::CurrentValue& value)
{
    const juce::ScopedLock sl(status.m_Lock);
    if (value.m_Valid)
        return value.m_Text;
    // A due time of 0 also means a series that was given up after its last retry, so a later call
    // to a getter starts the asking again.
    if (value.m_DueTime == 0)
        status.MarkForQuery(value);
    return {};
}
} // namespace

juce::String NetworkModelDeviceCurrentStatus::GetRoleInfo()
{
    return validTextOrAsk(*this, m_RoleInfo);
}

juce::String NetworkModelDeviceCurrentStatus::GetFrontIOSettingsInfo()
{
    return validTextOrAsk(*this, m_FrontIOSettingsInfo);
}

// Tells a value reported as empty from one not reported yet; the getters return an empty text for
// both. Asks for nothing.
bool NetworkModelDeviceCurrentStatus::IsReported(const CurrentValue& value) const
{
    const juce::ScopedLock sl(m_Lock);
    return value.m_Valid;
}

juce::String NetworkModelDeviceCurrentStatus::GetBackIOSettingsInfo()
{
    return validTextOrAsk(*this, m_BackIOSettingsInfo);
}

juce::String NetworkModelDeviceCurrentStatus::GetInterconnectPatchInfo()
{
    return validTextOrAsk(*this, m_InterconnectPatchInfo);
}

// The four member getters return the last text and, unlike those for the device's own values,
// never trigger a query. An unknown index gives an empty text.
juce::String NetworkModelDeviceCurrentStatus::GetCurrentMemberClientName(int index)
{
    const juce::ScopedLock sl(m_Lock);
    auto* v = _MemberValue(m_MemberClientNameInfo, index);
    return v != nullptr ? v->m_Text : juce::String();
}

juce::String NetworkModelDeviceCurrentStatus::GetCurrentMemberUser(int index)
{
    const juce::ScopedLock sl(m_Lock);
    auto* v = _MemberValue(m_MemberUserInfo, index);
    return v != nullptr ? v->m_Text : juce::String();
}

juce::String NetworkModelDeviceCurrentStatus::GetCurrentMemberRole(int index)
{
    const juce::ScopedLock sl(m_Lock);
    auto* v = _MemberValue(m_MemberRoleInfo, index);
    return v != nullptr ? v->m_Text : juce::String();
}

juce::String NetworkModelDeviceCurrentStatus::GetCurrentMemberFrontIOSetting(int index)
{
    const juce::ScopedLock sl(m_Lock);
    auto* v = _MemberValue(m_MemberFrontIOSettingsInfo, index);
    return v != nullptr ? v->m_Text : juce::String();
}

juce::int64 NetworkModelDeviceCurrentStatus::GetUpTime()
{
    const juce::ScopedLock sl(m_Lock);
    // The device's own up time comes first; the support data serve devices that answered that
    // query with an empty text or not yet.
    if (m_UpTimeInfo.m_Text.isNotEmpty())
        return SupportDataInfo::ParseLeadingDecimal(m_UpTimeInfo.m_Text);
    return SupportDataInfo::ParseUpTime(m_SupportDataInfo.m_UpTime);
}

bool NetworkModelDeviceCurrentStatus::SupportsBackIOSetting() const noexcept
{
    return hasBackIO(m_DeviceType);
}

//==============================================================================
void NetworkModelDeviceCurrentStatus::RemoteApp_OnVersionInfoReply()
{
    _Log("RemoteApp_OnVersionInfoReply");
    {
        const juce::ScopedLock sl(m_Lock);
        // Ends the query with a fixed text in place of the version data, which GetVersionInfo
        // reads from the device.
        m_VersionInfo.SetValueAndEndQuery("[data structure]", m_pEnvironment->NowMs());
    }
    MessageQueue::QueueMessage(new CNMRemoteAppVersionInfoReply(m_pDevice));
}

// Called after the text of a parsed value was stored. When the value has a malformed reply to
// report, the warning goes to both the general log and the device log; otherwise nothing happens.
void NetworkModelDeviceCurrentStatus::_ReportMalformed(CurrentValue& value)
{
    if (! value.TakeMalformedReport())
        return;
    const auto name = m_pDevice != nullptr ? m_pDevice->GetInstanceName() : juce::String();
    NSLogger::Write(NSLogger::LevelWarning, name, Texts::malformedEvent, value.m_Name);
    _Log(juce::String(Texts::malformedEvent) + " " + value.m_Name);
}

void NetworkModelDeviceCurrentStatus::_PostParameterChange(int gpsid)
{
    MessageQueue::QueueMessage(new NetworkModelMessages_OnDeviceParameterChange(m_pDevice, gpsid));
}

void NetworkModelDeviceCurrentStatus::_PostStatusChange(int kind)
{
    MessageQueue::QueueMessage(new NetworkModelMessages_OnDeviceStatusChange(m_pDevice, kind, 0));
}

// Runs on an engine thread: stores the text under its id, queues the matching message and goes
// straight on to a poll pass. Network settings, parameters and interconnect state post only when
// storing returns true; support data and daisy chain post on every reply.
void NetworkModelDeviceCurrentStatus::RemoteApp_OnGeneralPurposeStringReply(int gpsid, const juce::String& text)
{
    _Log(Texts::replyLine + CNMMsgLookup::GetGeneralPurposeStringName(gpsid) + ", " + text);
    const juce::ScopedLock sl(m_Lock);
    const auto now = m_pEnvironment->NowMs();
    switch (gpsid)
    {
        case GPSID_NetworkSettings:
            if (m_NetworkSettings.SetValueAndEndQuery(text, now))
                _PostStatusChange(NetworkModelMessages_OnDeviceStatusChange::NetworkSettings);
            _ReportMalformed(m_NetworkSettings);
            break;
        case GPSID_RLN_CurrentRole:
        case GPSID_RLN_CurrentIOSetting:
        case GPSID_RLN_CurrentAlternateIOSetting0:
        case GPSID_RLN_InterconnectPatch:
        {
            // The last branch is the back IO setting, the one case label the conditions do not
            // name.
            auto& value = gpsid == GPSID_RLN_CurrentRole         ? m_RoleInfo
                          : gpsid == GPSID_RLN_CurrentIOSetting  ? m_FrontIOSettingsInfo
                          : gpsid == GPSID_RLN_InterconnectPatch ? m_InterconnectPatchInfo
                                                                 : m_BackIOSettingsInfo;
            if (value.SetValueAndEndQuery(text, now))
                _PostParameterChange(gpsid);
            break;
        }
        case GPSID_RLN_CurrentInterconnectState:
            if (m_InterconnectStateInfo.SetValueAndEndQuery(text, now))
                _PostStatusChange(NetworkModelMessages_OnDeviceStatusChange::InterconnectState);
            break;
        case GPSID_RLN_SupportData:
            m_SupportDataInfo.SetValueAndEndQuery(text, now);
            _ReportMalformed(m_SupportDataInfo);
            if (m_SupportDataInfo.m_GraphRecording)
            {
                // While a graph is being recorded, the value falls due again by itself. This has
                // to follow the storing, which ends the query, and the count of 0 gives each round
                // its full set of retries.
                m_SupportDataInfo.m_DueTime = now + GraphRecordingPeriodMs;
                m_SupportDataInfo.m_RetryCount = 0;
            }
            _PostStatusChange(NetworkModelMessages_OnDeviceStatusChange::SupportData);
            break;
        case GPSID_RLN_DaisyChain:
            m_DaisyChainInfo.SetValueAndEndQuery(text, now);
            _ReportMalformed(m_DaisyChainInfo);
            MessageQueue::QueueMessage(new NetworkModelMessages_OnNetworkTopologyChange());
            break;
        case GPSID_RLN_UpTime:
            // The qualified name runs the base version directly, whatever the value's own type
            // overrides.
            m_UpTimeInfo.CurrentValue::SetValueAndEndQuery(text, now);
            // An empty answer means the device does not report its up time, so the support data
            // are fetched, where GetUpTime looks next. A text sets the flag that sends later
            // daisy-chain queries the direct way.
            if (text.isEmpty())
                MarkForQuery(m_SupportDataInfo);
            else
                m_UpTimeReported = true;
            break;
        default: return; // not kept: nothing stored, no poll pass
    }
    // Sends the next due query now instead of at the next timer tick; m_Lock is still held and is
    // taken again inside.
    _PollPass();
}

void NetworkModelDeviceCurrentStatus::RemoteApp_OnIndexedGeneralPurposeStringReply(int index, int gpsid,
                                                                                   const juce::String& text)
{
    _Log(Texts::replyLine + CNMMsgLookup::GetGeneralPurposeStringName(gpsid) + "[" + juce::String(index) + "], "
         + text);
    const juce::ScopedLock sl(m_Lock);
    // All four member lists have the same length, so this one check guarantees that the look-ups
    // below never give null. On types without members every indexed reply ends here, logged but
    // not stored.
    if (! juce::isPositiveAndBelow(_MemberPosition(index), m_MemberRoleInfo.size()))
        return;
    CurrentValue* value = nullptr;
    switch (gpsid)
    {
        case GPSID_RLN_CurrentRole: value = _MemberValue(m_MemberRoleInfo, index); break;
        case GPSID_RLN_CurrentIOSetting: value = _MemberValue(m_MemberFrontIOSettingsInfo, index); break;
        case GPSID_RLN_CurrentUser: value = _MemberValue(m_MemberUserInfo, index); break;
        case GPSID_RLN_CurrentClientName: value = _MemberValue(m_MemberClientNameInfo, index); break;
        default: return;
    }
    if (value->SetValueAndEndQuery(text, m_pEnvironment->NowMs()))
        _PostParameterChange(gpsid);
    _PollPass();
}

//==============================================================================
void NetworkModelDeviceCurrentStatus::sharedTimerCallback()
{
    _PollPass();
}

// Looks for the next due value from where the last pass stopped and sends one query for it. The
// rotation gives each value its turn, however often an earlier one falls due.
void NetworkModelDeviceCurrentStatus::_PollPass()
{
    const juce::ScopedLock sl(m_Lock);
    // Due times and retry counts stay as they are while the device is not ready, so the waiting
    // queries go on later without having used up retries.
    if (m_pDevice == nullptr || ! m_pEnvironment->IsReadyToCommunicate(*m_pDevice) || m_PolledValues.isEmpty())
        return;

    const auto start = m_pEnvironment->NowMs();
    const int first = m_PollPosition;
    for (;;)
    {
        const auto now = m_pEnvironment->NowMs();
        // The clock is read anew for every value, so a slow step counts against the budget.
        if (now - start > PassBudgetMs)
            break;
        auto& value = *m_PolledValues[m_PollPosition];
        // Moved on before any exit, so the next pass begins with the following value; after the
        // last entry it returns to 0.
        m_PollPosition = (m_PollPosition + 1) % m_PolledValues.size();
        // Too many requests are waiting in the engine. The value keeps its due time and is sent in
        // a later round.
        if (m_pEnvironment->GetPendingRequestCount() > MaxPendingRequests)
            break;
        // 0 means nothing to ask; a due time equal to now still waits, as only an earlier one
        // counts as due.
        if (value.m_DueTime == 0 || value.m_DueTime >= now)
        {
            // Back at the start of this pass: every value was looked at and none was due.
            if (m_PollPosition == first)
                break;
            continue;
        }
        // The back IO setting is marked for every type; here the mark is taken back for types
        // without one, before a query goes out.
        if (&value == &m_BackIOSettingsInfo && ! SupportsBackIOSetting())
        {
            value.m_DueTime = 0;
            break;
        }

        value.m_HighestRetryCount = juce::jmax(value.m_HighestRetryCount, value.m_RetryCount);
        // Each send adds one to the count. From 0, a silent device gets MaxRetries queries,
        // RetryDelayMs apart; the turn after that logs the warning, clears the due time and still
        // sends a last query. A late answer is stored all the same, since replies are not checked
        // against the due time.
        if (value.m_RetryCount == MaxRetries)
        {
            value.m_DueTime = 0;
            NSLogger::Write(NSLogger::LevelWarning, m_pDevice->GetInstanceName(), Texts::warningEvent,
                            value.m_Name + "|" + juce::String(value.m_RetryCount));
            _Log(Texts::retryCounter + value.m_Name);
        }
        else
        {
            value.m_QueryTime = now;
            ++value.m_RetryCount;
            // Set ahead of the reply: if none arrives by then, the value is due again, and a reply
            // ends the query first.
            value.m_DueTime = now + RetryDelayMs;
        }

        if (value.m_ID == 0)
            _Log("=> QueryVersionInfo_Async");
        else if (value.m_Index < 0)
            _Log("=> QueryGeneralPurposeString_Async " + value.m_Name);
        else
            _Log("=> QueryIndexGeneralPurposeString_Async " + value.m_Name + " - " + juce::String(value.m_Index));
        // A query that could not be sent is not retried; the value rests until something marks it
        // again.
        if (! m_pEnvironment->SendQuery(*m_pDevice, value))
            value.m_DueTime = 0;
        break;
    }

    // Measured after the send and the logging, so it also shows time lost there, which the budget
    // check at the top of the loop cannot cut short.
    if (m_pEnvironment->NowMs() - start > LongPassMs)
        _Log(Texts::longPass + m_pDevice->GetInstanceName());
}
