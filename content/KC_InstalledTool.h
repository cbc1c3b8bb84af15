#pragma once

#include "platform/Registry.h"

#include <juce_core/juce_core.h>

/** The installed configuration tool: its program file and version text. Where the system has a registry
    (Windows), the setup program keeps them there; elsewhere the installer keeps them in one small file of the
    maker folder. The content cache and the hub's synchronisation read them at each scan and pass. A plain value;
    the reads and Write touch only that file or those values, from any thread. */
class KC_InstalledTool
{
public:
    static const char* const FileName;
    /** The key under HKEY_LOCAL_MACHINE and its two text values: the program's path and its version. */
    static const char* const RegistryKey;
    static const char* const PathValueName;
    static const char* const VersionValueName;
    /** The longest version text read; versions look like "2.05.0012". */
    static constexpr int MaxVersionLength = 32;

    /** The record's file in the maker folder. */
    static juce::File GetFile(const juce::File& makerFolder);

    /** The record in the maker folder; the empty record when it is missing or not well formed (a relative
        program path, a version that is not digits and points). */
    static KC_InstalledTool Read(const juce::File& makerFolder);

    /** The installed tool as this system keeps it: from the registry where there is one, else from the record in
        the maker folder. */
    static KC_InstalledTool ReadInstalled(const juce::File& makerFolder);

    /** True where the system has a registry, with record the values under key: the program when its path is
        absolute, the version when it is digits and points; either empty when missing or not so. False
        elsewhere. */
    static bool ReadFromRegistry(platform::RegistryRoot root, const juce::String& key, KC_InstalledTool& record);

    /** Replaces the record (the file is swapped in whole); false when the values would not read back or the
        file cannot be written. */
    static bool Write(const juce::File& makerFolder, const juce::File& application, const juce::String& version);

    bool IsEmpty() const noexcept { return application == juce::File(); }

    juce::File application;
    juce::String version;
};
