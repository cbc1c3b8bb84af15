#include "hub/installerfix/ProgramFolderCleanup.h"

#include "hub/installerfix/InstallerFix.h"
#include "hub/installerfix/SelfElevatedDeleter.h"

ProgramFolderCleanup::ProgramFolderCleanup() : juce::Thread("InstallerFix")
{
    startThread();
}

ProgramFolderCleanup::~ProgramFolderCleanup()
{
    // A prompt still open cannot be cancelled from here; the thread is given up after the wait.
    stopThread(5000);
}

void ProgramFolderCleanup::run()
{
    SelfElevatedDeleter deleter;
    InstallerFix::RemoveUnknownProgramFiles(deleter);
}
