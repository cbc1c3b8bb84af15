/*
 * Hashes a device instance by its name and address text, but compares two by address fields alone,
 * ignoring their names.
 */
#include "model/config/KDeviceInstance.h"

#include "model/config/KHash.h"

juce::uint32 KDeviceInstance::GetHash()
{
    return KHash().AddText(m_InternalName).AddText(m_Address.ToString()).Get();
}

bool KDeviceInstance::CompareDLBICustomContent(KDataListBaseItem* other)
{
    auto* instance = dynamic_cast<KDeviceInstance*>(other);
    return instance != nullptr && instance->m_Address.CompareFields(m_Address);
}
