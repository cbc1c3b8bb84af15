/*
 * Identifies a control output by name and button type.
 */
#include "model/config/KControlOutput.h"

#include "model/config/KHash.h"

juce::uint32 KControlOutput::GetHash()
{
    return KHash().AddText(m_InternalName).AddInt(m_ControlOutputType).Get();
}

// Null or an item of another kind fails the cast and counts as different.
bool KControlOutput::CompareDLBICustomContent(KDataListBaseItem* other)
{
    auto* output = dynamic_cast<KControlOutput*>(other);
    return output != nullptr && output->m_ControlOutputType == m_ControlOutputType;
}
