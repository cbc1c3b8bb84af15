#include "hub/installerfix/ProgramFolderDeleter.h"

#include "hub/installerfix/InstallerFix.h"

const char* const ProgramFolderDeleter::Option = "--remove-obsolete-program-files";

namespace
{
bool IsPlainName(const juce::String& name)
{
    return name.isNotEmpty() && name != "." && name != ".." && ! name.containsAnyOf("/\\:*?\"<>|")
           && ! name.containsChar(0);
}
} // namespace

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
    return DeleteListed(InstallerFix::ProgramFolder(), names, InstallerFix::ObsoleteNames()) == 0 ? 0 : 1;
}

int ProgramFolderDeleter::DeleteListed(const juce::File& folder, const juce::StringArray& names,
                                       const juce::StringArray& obsoleteNames)
{
    int refused = 0;
    for (const auto& name : names)
    {
        if (folder == juce::File() || ! IsPlainName(name) || ! obsoleteNames.contains(name, true)
            || InstallerFix::KeptNames().contains(name, true))
        {
            ++refused;
            continue;
        }
        const auto file = folder.getChildFile(name);
        if (file.getParentDirectory() != folder || file.isDirectory() || file.isSymbolicLink())
        {
            ++refused;
            continue;
        }
        if (file.existsAsFile() && ! file.deleteFile())
            ++refused;
    }
    return refused;
}
