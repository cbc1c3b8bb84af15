/*
 * Runs the deletion to its end, then quits with its result as exit code.
 */
#include "hub/app/ProgramFolderDeleterApp.h"

#include "hub/installerfix/ProgramFolderDeleter.h"

void ProgramFolderDeleterApp::initialise(const juce::String&)
{
    setApplicationReturnValue(ProgramFolderDeleter::Run(getCommandLineParameterArray()));
    quit();
}
