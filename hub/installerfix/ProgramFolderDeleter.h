#pragma once

#include <juce_core/juce_core.h>

/** The side of the clean-up that runs with administrator rights: the hub's own program started with the option
    and a list of names. It finds the program folder itself and deletes a name only when its own plan for that
    folder holds it (a direct entry, not kept, no link, spelt as the folder lists it); anything else is refused.
    A subfolder goes with what it holds, links inside it removed as links, never followed. */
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
    static int DeleteListed(const juce::File& folder, const juce::StringArray& names);
};
