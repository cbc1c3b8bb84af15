/*
 * Gives the model events that carry a payload their description, their equality test and their
 * payload hash. GetDescription appends the payload to the base class text. _ComparePayload and
 * _GetPayloadHash belong together: the hash must use no field that the comparison ignores, or
 * equal messages would hash apart. Devices count as the same by pointer, not by content.
 */
#include "network/NetworkModelMessages.h"

namespace
{
juce::String hex(juce::uint64 value)
{
    return juce::String::toHexString(static_cast<juce::int64>(value)).toLowerCase();
}

// Indexed by the message's Kind, so the order must follow that enum: 3 gives Support Data.
const char* const kStatusKindNames[] = { "CNM Status Chg", "NW set", "Interconnect State", "Support Data", "Presence" };
} // namespace

juce::String NetworkModelMessages_DeviceTypeEvent::GetDescription()
{
    // Going through 32 bits keeps a negative code at eight digits: -1 reads 0xffffffff instead of
    // sixteen f.
    return MessageBaseClass::GetDescription() + " 0x" + hex(static_cast<juce::uint32>(m_DeviceType));
}

bool NetworkModelMessages_DeviceTypeEvent::_ComparePayload(MessageBaseClass* other)
{
    // The cast is unchecked, so the caller must pass a message of this class. The type id isn't
    // compared here, and the new and lost events share this test.
    return static_cast<NetworkModelMessages_DeviceTypeEvent*>(other)->m_DeviceType == m_DeviceType;
}

NetworkModelMessages_OnRemoteAppPresenceStatusChange::NetworkModelMessages_OnRemoteAppPresenceStatusChange(
    NetworkModelDevice::Ptr device)
    : MessageBaseClass(NetworkModelMessageTypes::CategoryPresence,
                       NetworkModelMessageTypes::OnRemoteAppPresenceStatusChange,
                       "NetworkModelMessages_OnRemoteAppPresenceStatusChange"),
      m_pDevice(std::move(device))
{
}

juce::String NetworkModelMessages_OnRemoteAppPresenceStatusChange::GetDescription()
{
    // Prints the pointer itself and never follows it, so a null device gives 0x0.
    return MessageBaseClass::GetDescription() + " Dev 0x"
           + hex(reinterpret_cast<juce::pointer_sized_uint>(m_pDevice.get()));
}

bool NetworkModelMessages_OnRemoteAppPresenceStatusChange::_ComparePayload(MessageBaseClass* other)
{
    return static_cast<NetworkModelMessages_OnRemoteAppPresenceStatusChange*>(other)->m_pDevice == m_pDevice;
}

NetworkModelMessages_OnDeviceStatusChange::NetworkModelMessages_OnDeviceStatusChange(NetworkModelDevice::Ptr device,
                                                                                     int kind, juce::uint32 mask)
    : MessageBaseClass(NetworkModelMessageTypes::CategoryDeviceStatus, NetworkModelMessageTypes::OnDeviceStatusChange,
                       "NetworkModelMessages_OnDeviceStatusChange"),
      m_pDevice(std::move(device)), m_Kind(kind), m_Mask(mask)
{
}

juce::String NetworkModelMessages_OnDeviceStatusChange::GetKindName(int kind)
{
    // Only 0 to 4 have a name; the check also catches negative kinds.
    return juce::isPositiveAndBelow(kind, static_cast<int>(std::size(kStatusKindNames))) ? kStatusKindNames[kind] : "";
}

juce::String NetworkModelMessages_OnDeviceStatusChange::GetDescription()
{
    auto text = MessageBaseClass::GetDescription() + " "
                + (m_pDevice != nullptr ? m_pDevice->GetInstanceName() : juce::String()) + ", " + GetKindName(m_Kind)
                + " ";
    // The mask is shown for this kind alone: 0x1a ends the text with CNM::RF_*:0x1a.
    if (m_Kind == CNMStatusChange)
        text << "CNM::RF_*:0x" << hex(m_Mask);
    return text;
}

bool NetworkModelMessages_OnDeviceStatusChange::_ComparePayload(MessageBaseClass* other)
{
    // Kind and mask are left out, so a SupportData change equals a Presence change of the same
    // device. A receiver can't take the kind it gets as the only thing that changed.
    return static_cast<NetworkModelMessages_OnDeviceStatusChange*>(other)->m_pDevice == m_pDevice;
}

NetworkModelMessages_OnRemoteTakeOver::NetworkModelMessages_OnRemoteTakeOver(const juce::String& first,
                                                                             const juce::String& second)
    : MessageBaseClass(NetworkModelMessageTypes::CategoryCommand, NetworkModelMessageTypes::OnRemoteTakeOver,
                       "NetworkModelMessages_OnRemoteTakeOver"),
      m_First(first), m_Second(second)
{
}

juce::String NetworkModelMessages_OnRemoteTakeOver::GetDescription()
{
    return MessageBaseClass::GetDescription() + " " + m_First + " " + m_Second;
}

bool NetworkModelMessages_OnRemoteTakeOver::_ComparePayload(MessageBaseClass* other)
{
    auto* o = static_cast<NetworkModelMessages_OnRemoteTakeOver*>(other);
    // Order and letter case both count: the same two texts swapped make a different message.
    return o->m_First == m_First && o->m_Second == m_Second;
}

NetworkModelMessages_OnFileDownloaded::NetworkModelMessages_OnFileDownloaded(const juce::String& path, bool success)
    : MessageBaseClass(NetworkModelMessageTypes::CategoryCommand, NetworkModelMessageTypes::OnFileDownloaded,
                       "NetworkModelMessages_OnFileDownloaded"),
      m_Path(path), m_Success(success)
{
}

juce::String NetworkModelMessages_OnFileDownloaded::GetDescription()
{
    return MessageBaseClass::GetDescription() + " " + m_Path + " " + (m_Success ? "succeeded" : "failed");
}

bool NetworkModelMessages_OnFileDownloaded::_ComparePayload(MessageBaseClass* other)
{
    auto* o = static_cast<NetworkModelMessages_OnFileDownloaded*>(other);
    // Paths differing only in case are the same file here, but a success and a failure for it stay
    // distinct.
    return o->m_Path.equalsIgnoreCase(m_Path) && o->m_Success == m_Success;
}

bool NetworkModelMessages_DeviceTypeEvent::_GetPayloadHash(juce::uint64& hash)
{
    hash = _MixHash(0, static_cast<juce::uint32>(m_DeviceType));
    return true;
}

bool NetworkModelMessages_OnRemoteAppPresenceStatusChange::_GetPayloadHash(juce::uint64& hash)
{
    hash = _HashPointer(m_pDevice.get());
    return true;
}

bool NetworkModelMessages_OnDeviceStatusChange::_GetPayloadHash(juce::uint64& hash)
{
    // Device only, as in the comparison: mixing in the kind would give equal messages different
    // hashes.
    hash = _HashPointer(m_pDevice.get());
    return true;
}

bool NetworkModelMessages_OnRemoteTakeOver::_GetPayloadHash(juce::uint64& hash)
{
    hash = _MixHash(_HashText(m_First), _HashText(m_Second));
    return true;
}

bool NetworkModelMessages_OnFileDownloaded::_GetPayloadHash(juce::uint64& hash)
{
    // The comparison ignores the path's case, so the path's hash must not depend on it either.
    hash = _MixHash(_HashText(m_Path, true), m_Success ? 1 : 0);
    return true;
}
