#include "hub/installerfix/InstallerFix.h"

#include "platform/ElevatedProcess.h"

const juce::StringArray& InstallerFix::KeptNames()
{
    static const juce::StringArray s_Names { "Dovrel.exe", "Tarvik.exe", "Uninstall.exe", "Uninstall.ini", "ico.ico" };
    return s_Names;
}

const juce::StringArray& InstallerFix::ObsoleteNames()
{
    static const juce::StringArray s_Names;
    return s_Names;
}

juce::File InstallerFix::ProgramFolder()
{
    const auto programFiles = platform::ProgramFilesFolder();
    if (programFiles.empty() || ! juce::File::isAbsolutePath(programFiles))
        return {};
    return juce::File(programFiles).getChildFile("Korvane");
}

juce::StringArray InstallerFix::PlanRemoval(const juce::File& folder, const juce::StringArray& obsoleteNames)
{
    juce::StringArray names;
    if (folder == juce::File() || obsoleteNames.isEmpty() || ! folder.isDirectory())
        return names;
    auto entries = folder.findChildFiles(juce::File::findFiles, false, "*");
    entries.sort();
    for (const auto& entry : entries)
    {
        const auto name = entry.getFileName();
        if (obsoleteNames.contains(name, true) && ! KeptNames().contains(name, true) && ! entry.isSymbolicLink())
            names.add(name);
    }
    return names;
}

void InstallerFix::RemoveUnknownProgramFiles(ElevatedDeleter& deleter)
{
    RemoveUnknownProgramFiles(ProgramFolder(), ObsoleteNames(), deleter);
}

void InstallerFix::RemoveUnknownProgramFiles(const juce::File& folder, const juce::StringArray& obsoleteNames,
                                             ElevatedDeleter& deleter)
{
    const auto names = PlanRemoval(folder, obsoleteNames);
    if (! names.isEmpty())
        deleter.DeleteNames(names);
}
