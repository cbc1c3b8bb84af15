/*
 * Passes each name as a separate argument behind the option, which must come first because
 * ProgramFolderDeleter::IsRequested looks only there. The exit code is not evaluated.
 */
#include "hub/installerfix/SelfElevatedDeleter.h"

#include "hub/installerfix/ProgramFolderDeleter.h"
#include "platform/ElevatedProcess.h"

void SelfElevatedDeleter::DeleteNames(const juce::StringArray& names)
{
    std::vector<std::string> arguments { ProgramFolderDeleter::Option };
    for (const auto& name : names)
        arguments.push_back(name.toStdString());
    const auto program = juce::File::getSpecialLocation(juce::File::currentExecutableFile).getFullPathName();
    int exitCode = 0;
    platform::RunElevated(program.toStdString(), arguments, WaitMs, exitCode);
}
