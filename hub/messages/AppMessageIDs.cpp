/*
 * Gives the hub messages with a payload their description, comparison and hash. Each comparison
 * and its hash use the same fields, so equal payloads hash alike. The comparisons cast without a
 * check, so both messages must already be known to have the same type.
 */
#include "hub/messages/AppMessageIDs.h"

Msg_ServerSync_NewStuffDownloaded::Msg_ServerSync_NewStuffDownloaded(int mask)
    : MessageBaseClass(2, AMID_ServerSync_NewStuffDownloaded, "SSM_NewStuffDownloaded"), m_Mask(mask)
{
}

juce::String Msg_ServerSync_NewStuffDownloaded::GetDescription()
{
    // A mask of 6 reads "SSM_NewStuffDownloaded 0x6".
    return juce::String(GetName()) + " 0x" + juce::String::toHexString(m_Mask);
}

bool Msg_ServerSync_NewStuffDownloaded::_ComparePayload(MessageBaseClass* other)
{
    return static_cast<Msg_ServerSync_NewStuffDownloaded*>(other)->m_Mask == m_Mask;
}

bool Msg_ServerSync_NewStuffDownloaded::_GetPayloadHash(juce::uint64& hash)
{
    hash = (juce::uint64)(juce::uint32) m_Mask;
    return true;
}

Msg_ServerSync_Progress::Msg_ServerSync_Progress(int percent, const juce::String& text)
    : MessageBaseClass(2, AMID_ServerSync_Progress, "SSM_Progress"), m_Percent(percent), m_Text(text)
{
}

juce::String Msg_ServerSync_Progress::GetDescription()
{
    return juce::String(GetName()) + " " + juce::String(m_Percent) + "% " + m_Text;
}

// Only an identical progress report is merged: the end of a pass (-1) is never lost behind a pending report.
bool Msg_ServerSync_Progress::_ComparePayload(MessageBaseClass* other)
{
    auto* progress = static_cast<Msg_ServerSync_Progress*>(other);
    return progress->m_Percent == m_Percent && progress->m_Text == m_Text;
}

bool Msg_ServerSync_Progress::_GetPayloadHash(juce::uint64& hash)
{
    // The cast through uint32 keeps the sign of -1 out of the upper half: it goes in as
    // 0xFFFFFFFF.
    hash = _MixHash(_HashText(m_Text), (juce::uint64)(juce::uint32) m_Percent);
    return true;
}

Msg_ReleaseNote::Msg_ReleaseNote(int typeId, int itemId)
    : MessageBaseClass(2, typeId, typeId == AMID_ReleaseNote_LaunchApp ? "RNMID_LaunchApp" : "RNMID_InstallApp"),
      m_ItemId(itemId)
{
}

juce::String Msg_ReleaseNote::GetDescription()
{
    return juce::String(GetName()) + " " + juce::String(m_ItemId);
}

bool Msg_ReleaseNote::_ComparePayload(MessageBaseClass* other)
{
    // Only the item id counts here and in the hash, so launching and installing item 5 look the
    // same; the type id has to tell them apart.
    return static_cast<Msg_ReleaseNote*>(other)->m_ItemId == m_ItemId;
}

bool Msg_ReleaseNote::_GetPayloadHash(juce::uint64& hash)
{
    hash = (juce::uint64)(juce::uint32) m_ItemId;
    return true;
}
