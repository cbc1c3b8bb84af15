/*
 * Builds the device messages and gives each a log description, a payload comparison and a payload
 * hash. The comparison and the hash work as a pair: two messages that compare equal must also hash
 * equal, so both are built from the same fields. The version reply includes its version in that
 * identity, while the other two messages are identified by the device alone.
 */
#include "network/NetworkModelDeviceMessages.h"

#include "network/CNMMsgLookup.h"

// The device is moved into m_pDevice before the version is read through it, which depends on
// m_pDevice being declared ahead of m_VersionInfo. The version is a snapshot from the time of
// posting; a null device gives 0.
CNMRemoteAppVersionInfoReply::CNMRemoteAppVersionInfoReply(NetworkModelDevice::Ptr device)
    : MessageBaseClass(NetworkModelMessageTypes::CategoryEngineStatus,
                       NetworkModelMessageTypes::CNMRemoteAppVersionInfoReply, "CNMRemoteAppVerionInfoReply"),
      m_pDevice(std::move(device)), m_VersionInfo(m_pDevice != nullptr ? m_pDevice->GetVersionInfo() : 0)
{
}

juce::String CNMRemoteAppVersionInfoReply::GetDescription()
{
    return MessageBaseClass::GetDescription() + " " + (m_pDevice != nullptr ? m_pDevice->GetInstanceName() : "");
}

bool CNMRemoteAppVersionInfoReply::_ComparePayload(MessageBaseClass* other)
{
    // The cast is valid only when the other message is of this same class.
    auto* o = static_cast<CNMRemoteAppVersionInfoReply*>(other);
    return o->m_pDevice == m_pDevice && o->m_VersionInfo == m_VersionInfo;
}

NetworkModelMessages_OnDeviceParameterChange::NetworkModelMessages_OnDeviceParameterChange(
    NetworkModelDevice::Ptr device, int gpsid)
    : MessageBaseClass(NetworkModelMessageTypes::CategoryDeviceStatus,
                       NetworkModelMessageTypes::OnDeviceParameterChange,
                       "NetworkModelMessages_OnDeviceParameterChange"),
      m_pDevice(std::move(device)), m_GPSID(gpsid)
{
}

juce::String NetworkModelMessages_OnDeviceParameterChange::GetDescription()
{
    return MessageBaseClass::GetDescription() + " " + (m_pDevice != nullptr ? m_pDevice->GetInstanceName() : "") + " "
           + CNMMsgLookup::GetGeneralPurposeStringName(m_GPSID);
}

// The parameter id takes no part, so changes of two different parameters of one device compare
// equal. A receiver therefore cannot take m_GPSID as the only parameter that changed.
bool NetworkModelMessages_OnDeviceParameterChange::_ComparePayload(MessageBaseClass* other)
{
    return static_cast<NetworkModelMessages_OnDeviceParameterChange*>(other)->m_pDevice == m_pDevice;
}

NetworkModelMessages_OnDeviceCallAlarmFlagChange::NetworkModelMessages_OnDeviceCallAlarmFlagChange(
    NetworkModelDevice::Ptr device)
    : MessageBaseClass(NetworkModelMessageTypes::CategoryDeviceStatus,
                       NetworkModelMessageTypes::OnDeviceCallAlarmFlagChange,
                       "NetworkModelMessages_OnDeviceCallAlarmFlagChange"),
      m_pDevice(std::move(device))
{
}

juce::String NetworkModelMessages_OnDeviceCallAlarmFlagChange::GetDescription()
{
    return MessageBaseClass::GetDescription() + " " + (m_pDevice != nullptr ? m_pDevice->GetInstanceName() : "");
}

bool NetworkModelMessages_OnDeviceCallAlarmFlagChange::_ComparePayload(MessageBaseClass* other)
{
    return static_cast<NetworkModelMessages_OnDeviceCallAlarmFlagChange*>(other)->m_pDevice == m_pDevice;
}

bool CNMRemoteAppVersionInfoReply::_GetPayloadHash(juce::uint64& hash)
{
    // Mixes exactly the two fields that _ComparePayload tests.
    hash = _MixHash(_HashPointer(m_pDevice.get()), m_VersionInfo);
    return true;
}

bool NetworkModelMessages_OnDeviceParameterChange::_GetPayloadHash(juce::uint64& hash)
{
    // The id stays out here as well; hashing it would give different hashes to messages that
    // compare equal.
    hash = _HashPointer(m_pDevice.get());
    return true;
}

bool NetworkModelMessages_OnDeviceCallAlarmFlagChange::_GetPayloadHash(juce::uint64& hash)
{
    hash = _HashPointer(m_pDevice.get());
    return true;
}
