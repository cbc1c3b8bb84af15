#pragma once

#include <juce_core/juce_core.h>

/** Names one configuration item: its item type (-1 for none) and its internal name; two identities are equal
    when both are. Also turns an internal name made of "|"-separated parts into the text shown to the user. */
class ItemIdentity
{
public:
    ItemIdentity() = default;
    ItemIdentity(int type, const juce::String& internalName) : m_Type(type), m_InternalName(internalName) {}

    bool operator==(const ItemIdentity& other) const
    {
        return m_Type == other.m_Type && m_InternalName == other.m_InternalName;
    }
    bool operator!=(const ItemIdentity& other) const { return ! (*this == other); }

    /** The parts, each trimmed, joined by one space (an empty first part adds no space). */
    static juce::String GetDisplayName(const juce::String& internalName);

    int m_Type = -1;
    juce::String m_InternalName;
};
