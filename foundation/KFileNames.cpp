#include "foundation/KFileNames.h"

namespace KFileNames
{
juce::String MakeLegal(const juce::String& text, int maxLength)
{
    juce::String name;
    for (auto p = text.getCharPointer(); ! p.isEmpty() && name.length() < maxLength; ++p)
    {
        const auto c = *p;
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' '
                           || c == '-' || c == '_' || c == '(' || c == ')' || c == '.';
        // A dot may not follow another one, so no ".." can form.
        name << (plain && ! (c == '.' && name.endsWithChar('.')) ? juce::String::charToString(c) : "_");
    }
    // Leading dots hide a file and trailing dots and blanks vanish on some file systems.
    name = name.trimCharactersAtStart(". ").trimCharactersAtEnd(". ");

    static const char* const reserved[] = { "CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4",
                                            "COM5", "COM6", "COM7", "COM8", "COM9", "LPT1", "LPT2", "LPT3",
                                            "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9" };
    const auto base = name.upToFirstOccurrenceOf(".", false, false).trimEnd();
    for (auto* r : reserved)
        if (base.equalsIgnoreCase(r))
            name = "_" + name;
    return name.isEmpty() ? juce::String("_") : name.substring(0, maxLength);
}

bool IsPlainChildName(const juce::String& name)
{
    if (name.isEmpty() || name == "." || name == ".." || name.startsWithChar('~'))
        return false;
    if ((int) name.getNumBytesAsUTF8() > MaxNameBytes)
        return false;
    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\')
            return false;
    }
    return true;
}

juce::File ChildOf(const juce::File& folder, const juce::String& name)
{
    if (folder == juce::File() || ! IsPlainChildName(name))
        return {};
    const auto child = folder.getChildFile(name);
    // The toolkit's path rules are the last word: whatever it made must still sit right inside the folder.
    if (child.getParentDirectory() != folder || ! child.isAChildOf(folder))
        return {};
    return child;
}
} // namespace KFileNames
