#pragma once

#include <juce_core/juce_core.h>

/** The side of the clean-up that runs with administrator rights: the hub's own program started with the option
    and a list of names. It deletes a name only when the table of obsolete files lists it, it is not one of the
    kept names, and it is a plain file directly in the program folder; anything else is refused. */
class ProgramFolderDeleter
{
public:
    static const char* const Option;

    /** True when the command line asks for this mode (the option comes first). */
    static bool IsRequested(const juce::StringArray& arguments);
    /** Deletes the names after the option in the program folder; the process exit code: 0 when every name was
        deleted or was already gone, 1 otherwise. */
    static int Run(const juce::StringArray& arguments);

    /** The number of names refused or not deleted. */
    static int DeleteListed(const juce::File& folder, const juce::StringArray& names,
                            const juce::StringArray& obsoleteNames);
};
