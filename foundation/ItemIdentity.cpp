/*
 * Builds the display text of an internal name by walking its "|"-separated parts from left to
 * right.
 */
#include "foundation/ItemIdentity.h"

juce::String ItemIdentity::GetDisplayName(const juce::String& internalName)
{
    juce::String result;
    if (internalName.isEmpty())
        return result;

    int start = 0;
    for (;;)
    {
        const int bar = internalName.indexOfChar(start, '|');
        const auto part = internalName.substring(start, bar < 0 ? internalName.length() : bar);
        // Tests the text so far, not the part: "|Lamp" gives "Lamp", while "A||B" keeps two
        // spaces.
        if (result.isNotEmpty())
            result << ' ';
        result << part.trim();
        if (bar < 0)
            break;
        start = bar + 1;
    }
    return result;
}
