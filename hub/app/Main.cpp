// Dovrel, the hub: the process entry creates the application object, or, when the program-folder clean-up
// started it with administrator rights, the deleter of that one task.
#include "hub/app/DovrelApplication.h"
#include "hub/app/ProgramFolderDeleterApp.h"
#include "hub/installerfix/ProgramFolderDeleter.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE("-Wmissing-prototypes")
juce::JUCEApplicationBase* juce_CreateApplication()
{
    if (ProgramFolderDeleter::IsRequested(juce::JUCEApplicationBase::getCommandLineParameterArray()))
        return new ProgramFolderDeleterApp();
    return new DovrelApplication();
}
void* juce_GetIOSCustomDelegateClass()
{
    return nullptr;
}
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

JUCE_MAIN_FUNCTION_DEFINITION
