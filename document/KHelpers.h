#pragma once

#include <juce_core/juce_core.h>

/** Small shared texts of the configuration tool's documents. */
class KHelpers
{
public:
    /** The display text of each DataTypes value (0 to 38), as messages show it; 24 and 39 have none. */
    static const char* const _dataTypeStr[40];

    /** The text of a data type, empty for a value outside the table. */
    static juce::String GetDataTypeString(int dataType);

    /** The text of a version word (major in bits 24 to 31, minor in bits 16 to 23, build in bits 0 to 15):
        major "." minor with at least 2 digits "." build with at least 4 digits, for example "2.05.0030". */
    static juce::String FormatVersion(juce::uint32 version);

    KHelpers() = delete;
};
