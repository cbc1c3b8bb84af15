#pragma once

#include <juce_core/juce_core.h>

/** Turns an internal name made of "|"-separated parts into the text shown to the user. */
class ItemIdentity
{
public:
    /** The parts, each trimmed, joined by one space (an empty first part adds no space). */
    static juce::String GetDisplayName(const juce::String& internalName);
};
