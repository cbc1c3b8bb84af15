/*
 * Hashes a public-address channel by internal name, stream name, address and SDP, while the
 * comparison uses the last three and fails for another class.
 */
#include "model/config/KPublicAddress.h"

#include "model/config/KHash.h"

juce::uint32 KPublicAddress::GetHash()
{
    return KHash().AddText(m_InternalName).AddText(m_StreamName).AddText(m_MulticastAddress).AddText(m_SDP).Get();
}

bool KPublicAddress::CompareDLBICustomContent(KDataListBaseItem* other)
{
    auto* address = dynamic_cast<KPublicAddress*>(other);
    return address != nullptr && address->m_MulticastAddress == m_MulticastAddress && address->m_SDP == m_SDP
           && address->m_StreamName == m_StreamName;
}
