#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** The check every program runs before the framework reads its XML settings file, which it does with a
    recursive reader, following links, opening whatever is at the path and reading it to its end. A file that
    is not a regular file, too large or nested too deep to be a program's own is moved aside (its name with
    ".damaged" added) and logged, so the program starts from defaults; a settings file that is a link is read
    and saved through the link. Message thread. */
class KSettingsFile
{
public:
    /** No program's settings file comes near it. */
    static constexpr juce::int64 MaxBytes = 4 * 1024 * 1024;
    /** Elements nested deeper than this are not read: the programs' own files nest two deep. */
    static constexpr int MaxDepth = 16;

    /** Empty when the file is absent or fit for the framework's reader; otherwise why it is not, for the log. */
    static juce::String Check(const juce::File& file);

    /** Sets an unfit file of these options aside, logged under the program's name, and answers the options
        the framework should open: those of the link's target when the file is a link, so that a save writes
        into the target and the link stays. */
    static juce::PropertiesFile::Options Prepare(const juce::PropertiesFile::Options& options,
                                                 const juce::String& logSource);

    /** The nesting depth of XML markup, counted in one pass without recursion; quoted attribute values,
        comments, declarations and processing instructions do not count. Stops counting beyond limit. */
    static int NestingDepth(const char* text, size_t size, int limit);
};
