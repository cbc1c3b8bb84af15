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

    KHelpers() = delete;
};
