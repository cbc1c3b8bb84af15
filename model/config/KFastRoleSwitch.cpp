/*
 * Hashes, renames and compares role entries; the comparison checks only the class, so entries for
 * two different roles also count as equal in custom content.
 */
#include "model/config/KFastRoleSwitch.h"

#include "model/config/KHash.h"

void KFastRoleSwitch::ChangeInternalName(int dataType, const juce::String& oldName, const juce::String& newName)
{
    if (m_InternalName != oldName)
        return;
    m_InternalName = newName;
    m_ItemType = dataType;
}

juce::uint32 KFastRoleSwitch::GetHash()
{
    return KHash().AddText(m_InternalName).Get();
}

bool KFastRoleSwitch::CompareDLBICustomContent(KDataListBaseItem* other)
{
    return dynamic_cast<KFastRoleSwitch*>(other) != nullptr;
}
