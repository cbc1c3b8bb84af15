#pragma once

#include <juce_core/juce_core.h>

/** Tells the user, once per run, that a folder the tool needs failed: a box and a log line that name what
    failed and where. A folder reported once stays quiet afterwards, however often the failure repeats.
    Message thread only. */
class FolderProblems
{
public:
    /** Reports the problem with the folder unless it was reported already; true when it was reported now. */
    static bool ReportOnce(const juce::File& folder, const juce::String& what);

    /** True when the folder exists (or can be made) and its entries can be listed. */
    static bool IsReadableFolder(const juce::File& folder);
    /** True when a file can be written in the folder (made when missing): tried with a scratch file. */
    static bool IsWritableFolder(const juce::File& folder);

    /** Forgets what was reported (tests). */
    static void Reset();

    struct Texts
    {
        static const char* const Title;
        static const char* const Text;
        static const char* const LibraryUnreadable;
        static const char* const SettingsNotWritable;
    };
};
