#pragma once

#include <juce_core/juce_core.h>

/** Runs the program-folder clean-up once on a thread of its own ("InstallerFix"), so that the hub's start never
    waits on a prompt for rights. Deleting it waits a limited time for the thread. */
class ProgramFolderCleanup : private juce::Thread
{
public:
    ProgramFolderCleanup();
    ~ProgramFolderCleanup() override;

private:
    void run() override;
};
