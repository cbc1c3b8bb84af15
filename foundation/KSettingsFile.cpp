#include "foundation/KSettingsFile.h"

#include "foundation/KFileRead.h"
#include "foundation/NSLogger.h"

#include <string_view>

namespace
{
const char* const kAsideSuffix = ".damaged";
const char* const kLogEvent = "Settings file not read";
const char* const kTooDeep = "nested too deep";
} // namespace

int KSettingsFile::NestingDepth(const char* text, size_t size, int limit)
{
    int depth = 0;
    int deepest = 0;
    for (size_t i = 0; i < size; ++i)
    {
        if (text[i] != '<' || i + 1 >= size)
            continue;
        const char next = text[i + 1];
        if (next == '!' || next == '?')
        {
            const std::string_view end =
                next == '!' && i + 3 < size && text[i + 2] == '-' && text[i + 3] == '-' ? "-->" : ">";
            const auto found = std::string_view(text, size).find(end, i + 2);
            if (found == std::string_view::npos)
                break; // unterminated: the framework's reader stops there
            i = found;
            continue;
        }
        if (next == '/')
        {
            depth = juce::jmax(0, depth - 1);
            continue;
        }
        char quote = 0;
        size_t j = i + 1;
        for (; j < size; ++j)
        {
            const char c = text[j];
            if (quote != 0)
                quote = c == quote ? 0 : quote;
            else if (c == '"' || c == '\'')
                quote = c;
            else if (c == '>')
                break;
        }
        if (j >= size)
            break;
        if (text[j - 1] != '/')
        {
            deepest = juce::jmax(deepest, ++depth);
            if (deepest > limit)
                break;
        }
        i = j;
    }
    return deepest;
}

juce::String KSettingsFile::Check(const juce::File& file)
{
    juce::MemoryBlock bytes;
    const auto result = KFileRead::ReadBytes(file, MaxBytes, bytes);
    if (result == KFileRead::Result::Missing)
        return {};
    if (result != KFileRead::Result::Read)
        return KFileRead::Describe(result);

    const auto* text = static_cast<const char*>(bytes.getData());
    if (NestingDepth(text, bytes.getSize(), MaxDepth) > MaxDepth)
        return kTooDeep;

    // Every value is read once more as markup when the file is saved: a value holding deep markup in its
    // escaped text would overflow the stack then.
    const auto xml = juce::parseXML(juce::String::createStringFromData(text, (int) bytes.getSize()));
    if (xml != nullptr)
        for (auto* element : xml->getChildIterator())
            for (int i = 0; i < element->getNumAttributes(); ++i)
            {
                const auto value = element->getAttributeValue(i).toStdString();
                if (NestingDepth(value.data(), value.size(), MaxDepth) > MaxDepth)
                    return kTooDeep;
            }
    return {};
}

juce::PropertiesFile::Options KSettingsFile::Prepare(const juce::PropertiesFile::Options& options,
                                                     const juce::String& logSource)
{
    // Options without a name name no file of the program's (a folder, at most).
    if (options.applicationName.isEmpty())
        return options;
    const auto file = options.getDefaultFile();
    const auto problem = Check(file);
    if (problem.isNotEmpty())
    {
        // The link itself goes aside, never what it points at.
        const auto aside = file.getSiblingFile(file.getFileName() + kAsideSuffix);
        aside.deleteFile();
        if (! file.moveFileTo(aside))
            file.deleteFile();
        NSLogger::Write(NSLogger::LevelWarning, logSource, kLogEvent,
                        problem + ", moved to " + aside.getFullPathName());
        return options;
    }

    // The framework saves into a new file renamed over the old one, which would put a plain file in the link's
    // place: it is handed the target instead. The target's name is split at its last dot into the name and the
    // suffix the options build it from; a name without a dot cannot be told that way and stays the link.
    const auto target = KFileRead::FollowLinks(file);
    const auto targetName = target.getFileName();
    const int dot = targetName.lastIndexOfChar('.');
    if (target == file || dot <= 0)
        return options;
    auto resolved = options;
    resolved.folderName = target.getParentDirectory().getFullPathName();
    resolved.applicationName = targetName.substring(0, dot);
    resolved.filenameSuffix = targetName.substring(dot + 1);
    if (resolved.getDefaultFile() != target)
        return options;
    return resolved;
}
