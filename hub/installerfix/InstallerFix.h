#pragma once

#include "hub/installerfix/ElevatedDeleter.h"

/** The clean-up of the shared program folder at the hub's start: files that former versions left there and
    that the current setup program no longer installs are deleted with administrator rights. Only names in the
    table of obsolete files go; anything else a user or another program put there stays, and with nothing to
    delete nobody is asked for rights. Where the system has no such folder nothing happens. Any thread. */
class InstallerFix
{
public:
    /** The entries the current setup program installs or expects. */
    static const juce::StringArray& KeptNames();
    /** Files of former versions; none so far. */
    static const juce::StringArray& ObsoleteNames();
    /** "Korvane" in the system's program folder; none where the system has no such folder. */
    static juce::File ProgramFolder();

    /** The names of the folder's own files (not its subfolders, not what they hold) that the table lists and
        that are not kept, compared without regard to case, in listing order. */
    static juce::StringArray PlanRemoval(const juce::File& folder, const juce::StringArray& obsoleteNames);

    /** Hands the planned names of the program folder to the deleter; calls it only when there are some. */
    static void RemoveUnknownProgramFiles(ElevatedDeleter& deleter);
    static void RemoveUnknownProgramFiles(const juce::File& folder, const juce::StringArray& obsoleteNames,
                                          ElevatedDeleter& deleter);
};
