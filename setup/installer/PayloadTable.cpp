/*
 * Finds a payload file's bytes by linear search: the first exact name match wins, and a miss
 * clears both outputs.
 */
#include "setup/installer/PayloadTable.h"

bool PayloadTable::operator()(const juce::String& name, const void*& bytes, size_t& size) const
{
    for (const auto& entry : m_Entries)
    {
        if (entry.name == name)
        {
            bytes = entry.bytes;
            size = entry.size;
            return true;
        }
    }
    bytes = nullptr;
    size = 0;
    return false;
}
