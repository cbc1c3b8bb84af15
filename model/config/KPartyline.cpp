/*
 * Hashes a partyline by internal name and multicast address, while the content comparison looks at
 * the address alone.
 */
#include "model/config/KPartyline.h"

#include "model/config/KHash.h"

juce::uint32 KPartyline::GetHash()
{
    return KHash().AddText(m_InternalName).AddText(m_MulticastAddress).Get();
}

bool KPartyline::CompareDLBICustomContent(KDataListBaseItem* other)
{
    auto* partyline = dynamic_cast<KPartyline*>(other);
    return partyline != nullptr && partyline->m_MulticastAddress == m_MulticastAddress;
}
