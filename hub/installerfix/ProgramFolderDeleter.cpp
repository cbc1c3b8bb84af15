#include "hub/installerfix/ProgramFolderDeleter.h"

#include "hub/installerfix/InstallerFix.h"

const char* const ProgramFolderDeleter::Option = "--remove-obsolete-program-files";

bool ProgramFolderDeleter::IsRequested(const juce::StringArray& arguments)
{
    return ! arguments.isEmpty() && arguments[0] == Option;
}

int ProgramFolderDeleter::Run(const juce::StringArray& arguments)
{
    if (! IsRequested(arguments))
        return 1;
    juce::StringArray names(arguments);
    names.remove(0);
    return DeleteListed(InstallerFix::ProgramFolder(), names) == 0 ? 0 : 1;
}

int ProgramFolderDeleter::DeleteListed(const juce::File& folder, const juce::StringArray& names)
{
    // Only names exactly as the folder lists them: a path, a short or otherwise respelt name ("DOVREL~1.EXE",
    // "Dovrel.exe.") that the system would map onto a kept file never matches.
    const auto plan = InstallerFix::PlanRemoval(folder);
    int refused = 0;
    for (const auto& name : names)
    {
        const auto entry = folder.getChildFile(name);
        if (folder == juce::File() || ! plan.contains(name) || entry.getParentDirectory() != folder
            || entry.isSymbolicLink())
        {
            ++refused;
            continue;
        }
        if (entry.isDirectory())
            entry.deleteRecursively(false);
        else
            entry.deleteFile();
        if (entry.exists() || entry.isSymbolicLink())
            ++refused;
    }
    return refused;
}
