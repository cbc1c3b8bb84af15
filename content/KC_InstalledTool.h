#pragma once

#include <juce_core/juce_core.h>

/** The installed configuration tool: its program file and version text, kept in one small file of the maker
    folder. The installer writes it; the content cache and the hub's synchronisation read it at each scan and
    pass. A plain value; Read and Write touch only that file, from any thread. */
class KC_InstalledTool
{
public:
    static const char* const FileName;
    /** The longest version text read; versions look like "2.05.0012". */
    static constexpr int MaxVersionLength = 32;

    /** The record's file in the maker folder. */
    static juce::File GetFile(const juce::File& makerFolder);

    /** The record in the maker folder; the empty record when it is missing or not well formed (a relative
        program path, a version that is not digits and points). */
    static KC_InstalledTool Read(const juce::File& makerFolder);

    /** Replaces the record (the file is swapped in whole); false when the values would not read back or the
        file cannot be written. */
    static bool Write(const juce::File& makerFolder, const juce::File& application, const juce::String& version);

    bool IsEmpty() const noexcept { return application == juce::File(); }

    juce::File application;
    juce::String version;
};
