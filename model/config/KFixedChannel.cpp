/*
 * Hashes a fixed channel from its internal name alone.
 */
#include "model/config/KFixedChannel.h"

#include "model/config/KHash.h"

juce::uint32 KFixedChannel::GetHash()
{
    return KHash().AddText(m_InternalName).Get();
}
