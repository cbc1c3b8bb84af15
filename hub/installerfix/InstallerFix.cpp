/*
 * Works out which entries of the hub's program folder do not belong there and hands their names to
 * a deleter. The folder comes from the registry and is accepted only if it fits the running
 * program; in every other case it is an empty File, which yields an empty plan and no call to the
 * deleter. ProgramFolderDeleter uses the same folder rule and the same plan, so a change here
 * alters both what is asked for and what is permitted.
 */
#include "hub/installerfix/InstallerFix.h"

#include "platform/Registry.h"

const char* const InstallerFix::RegistryKey = "SOFTWARE\\Korvane\\Dovrel";
const char* const InstallerFix::HubValueName = "Dovrel";

const juce::StringArray& InstallerFix::KeptNames()
{
    // A file that setup newly installs must be added here, or the next clean-up plans its removal.
    static const juce::StringArray s_Names { "Dovrel.exe", "Tarvik.exe", "Uninstall.exe", "Uninstall.ini", "ico.ico" };
    return s_Names;
}

juce::File InstallerFix::ProgramFolder()
{
    std::string registered;
    if (platform::ReadRegistryText(platform::RegistryRoot::LocalMachine, RegistryKey, HubValueName, registered)
        != platform::RegistryRead::Found)
        return {};
    return ProgramFolder(juce::String::fromUTF8(registered.c_str()),
                         juce::File::getSpecialLocation(juce::File::currentExecutableFile));
}

juce::File InstallerFix::ProgramFolder(const juce::String& registeredHub, const juce::File& runningProgram)
{
    // Trimmed first, because quotes are removed only at the very ends of the text.
    const auto path = registeredHub.trim().unquoted();
    if (path.isEmpty() || ! juce::File::isAbsolutePath(path))
        return {};
    const auto folder = juce::File(path).getParentDirectory();
    // Another installation's folder, or one that a changed value points elsewhere, is not this hub's to clean.
    if (runningProgram.getParentDirectory() != folder || folder.getParentDirectory() == folder
        || folder.isSymbolicLink() || ! folder.isDirectory())
        return {};
    return folder;
}

juce::StringArray InstallerFix::PlanRemoval(const juce::File& folder)
{
    juce::StringArray names;
    if (folder == juce::File() || ! folder.isDirectory())
        return names;
    // Not recursive: a subfolder appears as one name, standing for all it holds.
    for (const auto& entry : folder.findChildFiles(juce::File::findFilesAndDirectories, false, "*"))
    {
        const auto name = entry.getFileName();
        // A link may lead anywhere: it stays, and nothing behind it is touched.
        if (! KeptNames().contains(name, true) && ! entry.isSymbolicLink())
            names.add(name);
    }
    names.sort(true);
    return names;
}

void InstallerFix::RemoveUnknownProgramFiles(ElevatedDeleter& deleter)
{
    RemoveUnknownProgramFiles(ProgramFolder(), deleter);
}

void InstallerFix::RemoveUnknownProgramFiles(const juce::File& folder, ElevatedDeleter& deleter)
{
    const auto names = PlanRemoval(folder);
    if (! names.isEmpty())
        deleter.DeleteNames(names);
}
