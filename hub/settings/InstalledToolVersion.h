#pragma once

#include "platform/Registry.h"

#include <juce_core/juce_core.h>

/** The installed tool's version where the setup program keeps it in the registry (Windows): the text value
    "TarvikVersion" of "HKEY_LOCAL_MACHINE\SOFTWARE\Korvane\Dovrel". Any thread. */
class InstalledToolVersion
{
public:
    static const char* const RegistryKey;
    static const char* const ValueName;
    /** The longest version text taken; versions look like "2.05.0030". */
    static constexpr int MaxLength = 32;

    /** True where the system has a registry: version is then the value, or empty when it is missing or is not
        digits and points. False elsewhere (the installer's record in the maker folder serves there). */
    static bool ReadFromRegistry(juce::String& version);
    /** The same from another place (tests use a key of their own). */
    static bool ReadFromRegistry(platform::RegistryRoot root, const juce::String& key, juce::String& version);
};
