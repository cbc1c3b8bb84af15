/*
 * Maintains the list of partylines in a group, stored by internal name, as partylines are toggled,
 * renamed or deleted. Asset events for types other than DT_Channel are ignored.
 */
#include "model/config/KTTMGroup.h"

#include "foundation/ItemIdentity.h"
#include "model/config/KHash.h"

void KTTMGroup::FindUsage(int dataType, const juce::String& internalName, juce::StringArray& usages)
{
    // A group that talks to all is not reported as a user of single partylines, even if its list
    // still names some.
    if (dataType != DT_Channel || m_TalkToAll)
        return;
    if (m_Partylines.contains(internalName))
        usages.add("TTM Group " + ItemIdentity::GetDisplayName(m_InternalName));
}

void KTTMGroup::AssetDeleted(int dataType, const juce::String& internalName)
{
    if (dataType != DT_Channel)
        return;
    // Counting down keeps the remaining indexes valid after each removal.
    for (int i = m_Partylines.size(); --i >= 0;)
        if (m_Partylines[i] == internalName)
            m_Partylines.remove(i);
}

void KTTMGroup::ChangeInternalName(int dataType, const juce::String& oldName, const juce::String& newName)
{
    if (dataType != DT_Channel)
        return;
    for (auto& partyline : m_Partylines)
    {
        if (partyline == oldName)
        {
            partyline = newName;
            _MarkModified();
        }
    }
}

void KTTMGroup::Toggle(const juce::String& partylineName)
{
    if (m_Partylines.contains(partylineName))
    {
        // Removes each copy of the name, so one call is enough to take the partyline out.
        for (int i = m_Partylines.size(); --i >= 0;)
            if (m_Partylines[i] == partylineName)
                m_Partylines.remove(i);
    }
    else
    {
        m_Partylines.add(partylineName);
    }
    _MarkModified();
}

juce::uint32 KTTMGroup::GetHash()
{
    return KHash()
        .AddText(m_InternalName)
        .AddFlag(m_TalkToAll)
        .AddText(m_MulticastAddress)
        .AddTextList(m_Partylines)
        .Get();
}

bool KTTMGroup::CompareDLBICustomContent(KDataListBaseItem* other)
{
    auto* group = dynamic_cast<KTTMGroup*>(other);
    // The lists must match in order too. Toggling A off and on turns A, B into B, A, which then
    // compares as different.
    return group != nullptr && group->m_TalkToAll == m_TalkToAll && group->m_Partylines == m_Partylines
           && group->m_MulticastAddress == m_MulticastAddress;
}
