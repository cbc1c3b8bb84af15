/*
 * Builds the log texts of the engine's bus messages and decides when two messages carry the same
 * payload. Each _ComparePayload here has a matching _GetPayloadHash over the same fields, or over
 * a value derived from them, so payloads that compare equal also hash equal. The two must be
 * changed together: a field added to a hash but not to its comparison would make equal messages
 * look different.
 */
#include "network/CNMWrapperMessages.h"

#include "network/NetworkModelDevice.h"
#include <cstring>

juce::String CNMRemoteAppMessage::GetDescription()
{
    // A message without an application is allowed: the name is then empty and the text ends with
    // the separating blank.
    const auto name = m_pRemoteApp != nullptr
                          ? NetworkModelDevice::TextFromDevice(m_pRemoteApp->GetIdentity().InstanceName)
                          : juce::String();
    return MessageBaseClass::GetDescription() + " " + name;
}

// Compares the addresses of the applications, not their identities. The cast is unchecked, so the
// caller must pass a message of the same type.
bool CNMRemoteAppMessage::_ComparePayload(MessageBaseClass* other)
{
    return static_cast<CNMRemoteAppMessage*>(other)->m_pRemoteApp.get() == m_pRemoteApp.get();
}

bool CNMRemoteAppPresenceConfirmation::_ComparePayload(MessageBaseClass* other)
{
    return CNMRemoteAppMessage::_ComparePayload(other)
           && static_cast<CNMRemoteAppPresenceConfirmation*>(other)->m_ChangeMask == m_ChangeMask;
}

bool CNMRemoteAppPresenceStatus::_ComparePayload(MessageBaseClass* other)
{
    return CNMRemoteAppMessage::_ComparePayload(other)
           && static_cast<CNMRemoteAppPresenceStatus*>(other)->m_Status == m_Status;
}

juce::String CNMTestMessage::GetDescription()
{
    return MessageBaseClass::GetDescription() + " " + NetworkModelDevice::TextFromDevice(m_Sender.ToString());
}

// All three fields count, so two tests from one sender with the values 1, 2 and 1, 3 stay separate
// messages.
bool CNMTestMessage::_ComparePayload(MessageBaseClass* other)
{
    auto* o = static_cast<CNMTestMessage*>(other);
    return o->m_Sender == m_Sender && o->m_First == m_First && o->m_Second == m_Second;
}

juce::String CNMDiscovery::GetDescription()
{
    return MessageBaseClass::GetDescription() + " " + m_InterfaceName + " " + m_InstanceName;
}

bool CNMDiscovery::_ComparePayload(MessageBaseClass* other)
{
    // The name and the repeat flag do not count: one pending record per instance and interface is enough.
    auto* o = static_cast<CNMDiscovery*>(other);
    return o->m_Sender == m_Sender && o->m_InterfaceName == m_InterfaceName;
}

juce::String CNMDescriptor::GetDescription()
{
    return MessageBaseClass::GetDescription() + " " + m_InstanceName;
}

// The instance name is left out: it serves the description, while the sender id already tells
// whose descriptor this is.
bool CNMDescriptor::_ComparePayload(MessageBaseClass* other)
{
    auto* o = static_cast<CNMDescriptor*>(other);
    return o->m_Sender == m_Sender && o->m_DescriptorName.toStdString() == m_DescriptorName.toStdString()
           && o->m_Data == m_Data;
}

bool CNMRLNValueMessage::_ComparePayload(MessageBaseClass* other)
{
    auto* o = static_cast<CNMRLNValueMessage*>(other);
    return o->m_Value == m_Value && o->m_Second == m_Second;
}

bool CNMTakeControl::_ComparePayload(MessageBaseClass* other)
{
    auto* o = static_cast<CNMTakeControl*>(other);
    return o->m_First == m_First && o->m_Second == m_Second;
}

// The path is compared without regard to case, the outcome exactly: a failed and a successful
// download of one path are different messages.
bool CNMFileDownloaded::_ComparePayload(MessageBaseClass* other)
{
    auto* o = static_cast<CNMFileDownloaded*>(other);
    return o->m_Path.equalsIgnoreCase(m_Path) && o->m_Success == m_Success;
}

namespace
{
// Folds the 16 id bytes into one word and combines them with the given start value; callers with
// nothing to add pass 0.
juce::uint64 hashId(juce::uint64 hash, const CNM::InstanceID& id)
{
    juce::uint64 words[2];
    // Copied rather than cast, because the byte array need not be aligned for 64-bit access.
    std::memcpy(words, id.m_Bytes, sizeof(words));
    // The multiplication keeps the halves distinct: with a plain XOR, an id with two equal halves,
    // such as 5 and 5, would give 0.
    return words[0] ^ (words[1] * 0x9e3779b97f4a7c15ull) ^ hash;
}
} // namespace

bool CNMRemoteAppMessage::_GetPayloadHash(juce::uint64& hash)
{
    hash = _HashPointer(m_pRemoteApp.get());
    return true;
}

bool CNMRemoteAppPresenceConfirmation::_GetPayloadHash(juce::uint64& hash)
{
    // The cast to 32 bits first avoids sign extension: a mask of -1 enters the hash as 0xFFFFFFFF,
    // not as 64 set bits.
    hash = _MixHash(_HashPointer(m_pRemoteApp.get()), static_cast<juce::uint32>(m_ChangeMask));
    return true;
}

bool CNMRemoteAppPresenceStatus::_GetPayloadHash(juce::uint64& hash)
{
    hash = _MixHash(_HashPointer(m_pRemoteApp.get()), static_cast<juce::uint64>(m_Status));
    return true;
}

bool CNMTestMessage::_GetPayloadHash(juce::uint64& hash)
{
    hash = _MixHash(hashId(m_First, m_Sender), m_Second);
    return true;
}

bool CNMDiscovery::_GetPayloadHash(juce::uint64& hash)
{
    // Leaves out the instance name and the repeat flag because the comparison ignores them too.
    hash = _MixHash(hashId(0, m_Sender), _HashText(m_InterfaceName));
    return true;
}

bool CNMDescriptor::_GetPayloadHash(juce::uint64& hash)
{
    // The name is compared as UTF-8 bytes; equal texts give equal bytes, and so equal hashes.
    hash = _MixHash(_MixHash(hashId(0, m_Sender), _HashText(m_DescriptorName)), m_Data.getSize());
    return true;
}

bool CNMRLNValueMessage::_GetPayloadHash(juce::uint64& hash)
{
    hash = _MixHash(m_Value, m_Second);
    return true;
}

bool CNMTakeControl::_GetPayloadHash(juce::uint64& hash)
{
    hash = _MixHash(_HashText(m_First), _HashText(m_Second));
    return true;
}

bool CNMFileDownloaded::_GetPayloadHash(juce::uint64& hash)
{
    // The path hash has to ignore case as the comparison does, or two spellings of one path would
    // compare equal with different hashes.
    hash = _MixHash(_HashText(m_Path, true), m_Success ? 1 : 0);
    return true;
}
