#include "document/SystemFileLibrary.h"

#include <filesystem>
#include <system_error>

namespace
{
/** Set before main runs: every file written by this process is at least this new. */
const juce::Time processStartTime = juce::Time::getCurrentTime();

/** File systems keep modification times in steps of up to two seconds; a temporary file of this process
    made in its first moments must not look older than the process. */
const juce::RelativeTime timeStampResolution = juce::RelativeTime::seconds(2.0);

bool IsLowerHexDigit(juce::juce_wchar c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}
} // namespace

juce::Time SystemFileLibrary::GetProcessStartTime()
{
    return processStartTime;
}

bool SystemFileLibrary::IsRegularFile(const juce::File& file)
{
    if (file == juce::File())
        return false;
    std::error_code error;
    return std::filesystem::is_regular_file(std::filesystem::u8path(file.getFullPathName().toStdString()), error);
}

bool SystemFileLibrary::IsTemporaryFileName(const juce::String& fileName)
{
    // "." + target name + "_temp" + hexadecimal random number (+ "_2", "3", ... when that name was taken)
    // + the target's extension.
    if (! fileName.startsWithChar('.'))
        return false;

    juce::String stem;
    if (fileName.endsWith(".rlns"))
        stem = fileName.dropLastCharacters(5);
    else if (fileName.endsWith(".bak"))
        stem = fileName.dropLastCharacters(4);
    else
        return false;

    const int marker = stem.lastIndexOf("_temp");
    if (marker < 1)
        return false;

    const auto tail = stem.substring(marker + 5);
    int i = 0;
    while (i < tail.length() && IsLowerHexDigit(tail[i]))
        ++i;
    if (i == 0)
        return false;
    if (i == tail.length())
        return true;
    if (tail[i] != '_')
        return false;

    int digits = 0;
    for (++i; i < tail.length() && juce::CharacterFunctions::isDigit(tail[i]); ++i)
        ++digits;
    return digits > 0 && i == tail.length();
}

int SystemFileLibrary::RemoveLeftoverTemporaryFiles(const juce::File& folder)
{
    if (! folder.isDirectory())
        return 0;

    const auto before = processStartTime - timeStampResolution;
    int removed = 0;
    for (const auto& entry : juce::RangedDirectoryIterator(folder, false, "*", juce::File::findFiles))
    {
        const auto& file = entry.getFile();
        if (IsTemporaryFileName(file.getFileName()) && file.getLastModificationTime() < before && file.deleteFile())
            ++removed;
    }
    return removed;
}

juce::Array<juce::File> SystemFileLibrary::FindDocuments(const juce::File& folder)
{
    RemoveLeftoverTemporaryFiles(folder);

    juce::Array<juce::File> documents;
    if (! folder.isDirectory())
        return documents;
    for (const auto& entry : juce::RangedDirectoryIterator(folder, false, "*.rlns", juce::File::findFiles))
        if (! IsTemporaryFileName(entry.getFile().getFileName()))
            documents.add(entry.getFile());

    documents.sort();
    return documents;
}
