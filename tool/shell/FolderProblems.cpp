/*
 * Tests whether a folder can be listed or written, creating it when missing, and reports a failure
 * to the user and the log once per run. The tests do not report by themselves: the caller passes
 * the folder and a text to ReportOnce, which remembers the pair.
 */
#include "tool/shell/FolderProblems.h"

#include "foundation/NSLogger.h"
#include "foundation/QuestionAsker.h"

const char* const FolderProblems::Texts::Title = "Folder problem";
const char* const FolderProblems::Texts::Text = "%what%\n%folder%";
const char* const FolderProblems::Texts::LibraryUnreadable =
    "The library folder cannot be read, so no system file can be listed:";
const char* const FolderProblems::Texts::SettingsNotWritable =
    "The settings folder cannot be written: changes to the settings are lost when Tarvik ends.";

namespace
{
juce::StringArray& Reported()
{
    static juce::StringArray reported; // message thread only
    return reported;
}
} // namespace

bool FolderProblems::ReportOnce(const juce::File& folder, const juce::String& what)
{
    // The key joins problem and folder, so the same folder is reported again for a different
    // problem. It uses the untranslated text, as does the log line.
    const juce::String key = what + "\n" + folder.getFullPathName();
    if (Reported().contains(key))
        return false;
    // Recorded before the box is shown, so a repeat during the message already counts as reported.
    Reported().add(key);
    NSLogger::Write(NSLogger::LevelInfo, "System", "Folder problem", what + " " + folder.getFullPathName());
    QuestionAsker::Message(QuestionAsker::IconWarning, juce::translate(Texts::Title),
                           juce::translate(Texts::Text)
                               .replace("%what%", juce::translate(what))
                               .replace("%folder%", QuestionAsker::AsWritten(folder.getFullPathName())));
    return true;
}

bool FolderProblems::IsReadableFolder(const juce::File& folder)
{
    if (! folder.isDirectory())
        folder.createDirectory();
    // Judges the outcome rather than the result of createDirectory.
    return folder.isDirectory() && folder.hasReadAccess();
}

bool FolderProblems::IsWritableFolder(const juce::File& folder)
{
    if (! folder.isDirectory() && ! folder.createDirectory().wasOk())
        return false;
    // The permission bits do not tell everything (a read-only mount, an owner of its own): a real write does.
    const auto probe = folder.getNonexistentChildFile(".write-probe", ".tmp", false);
    // The probe's name is one not yet taken, so no existing file is overwritten.
    if (! probe.replaceWithText("probe"))
        return false;
    probe.deleteFile();
    return true;
}

void FolderProblems::Reset()
{
    Reported().clear();
}
