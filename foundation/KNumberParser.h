#pragma once

#include <juce_core/juce_core.h>

/** Reads numbers out of what the user typed, the same way for every editor and value type that takes them
    (integer and PIN editors, IPv4 octets). Any thread. */
class KNumberParser
{
public:
    /** The leading decimal integer of a text: blanks skipped, an optional sign, the digits up to the first
        other character; 0 without digits. More digits than an int holds give its limit, never a wrapped value. */
    static int ParseLeadingInteger(const juce::String& text);
};
