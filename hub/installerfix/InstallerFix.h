#pragma once

#include "hub/installerfix/ElevatedDeleter.h"

/** The clean-up of the hub's program folder at the hub's start: every entry that is not one of the five names the
    current setup program installs or expects there (files of former versions, copies under other names, logs,
    subfolders with what they hold) is deleted with administrator rights. The folder is the one the setup program
    registered for the hub, and only while the running hub lies in it; links are never deleted nor followed. With
    nothing to delete nobody is asked for rights; where the system has no such folder nothing happens. Any thread. */
class InstallerFix
{
public:
    /** Where the setup program registers the hub's path (under the local machine's root), and the value's name. */
    static const char* const RegistryKey;
    static const char* const HubValueName;

    /** The entries the current setup program installs or expects. */
    static const juce::StringArray& KeptNames();

    /** The folder of the registered hub when the running program lies in it; none otherwise, and where the system
        has no registry. */
    static juce::File ProgramFolder();
    /** The rule behind it: the registered hub's folder (an absolute path, quotes around it allowed) when it is
        the running program's folder, is no drive's root and is no link. */
    static juce::File ProgramFolder(const juce::String& registeredHub, const juce::File& runningProgram);

    /** The names of the folder's direct entries, files and subfolders alike, that are not kept (compared without
        regard to case) and are no links, in name order (case aside). */
    static juce::StringArray PlanRemoval(const juce::File& folder);

    /** Hands the planned names of the program folder to the deleter; calls it only when there are some. */
    static void RemoveUnknownProgramFiles(ElevatedDeleter& deleter);
    static void RemoveUnknownProgramFiles(const juce::File& folder, ElevatedDeleter& deleter);
};
