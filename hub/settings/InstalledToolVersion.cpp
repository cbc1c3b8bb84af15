/*
 * Reads the version text from the registry and passes it on only when it has the expected form.
 * The short overload supplies the standard place and the long one does the work. The result tells
 * whether a registry exists, not whether a version was found.
 */
#include "hub/settings/InstalledToolVersion.h"

const char* const InstalledToolVersion::RegistryKey = "SOFTWARE\\Korvane\\Dovrel";
const char* const InstalledToolVersion::ValueName = "TarvikVersion";

bool InstalledToolVersion::ReadFromRegistry(juce::String& version)
{
    return ReadFromRegistry(platform::RegistryRoot::LocalMachine, RegistryKey, version);
}

bool InstalledToolVersion::ReadFromRegistry(platform::RegistryRoot root, const juce::String& key, juce::String& version)
{
    // Cleared first, so a caller's old text does not survive a missing or rejected value.
    version.clear();
    std::string value;
    const auto read = platform::ReadRegistryText(root, key.toStdString(), ValueName, value);
    if (read == platform::RegistryRead::NotAvailable)
        return false;
    // The version goes into the news queries' address: only the form the setup program writes is taken.
    const auto text = juce::String::fromUTF8(value.c_str());
    // "2.05.0030" passes; "2.05 beta" or 33 digits leave the version empty while the result is
    // still true.
    if (read == platform::RegistryRead::Found && text.isNotEmpty() && text.length() <= MaxLength
        && text.containsOnly("0123456789."))
        version = text;
    return true;
}
