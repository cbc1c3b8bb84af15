/*
 * Reduces JUCE's system type to one of three values, which then choose a row of a constant table
 * or the wording of the news query's system name. The functions keep no state, and the query looks
 * up the release and the user's locale afresh on each call.
 */
#include "content/KC_HostSystem.h"

#include "platform/CrashSignals.h"

namespace
{
struct Row
{
    KC_HostSystem::System system;
    const char* softwareList;
};
// Rows stand in the order of the enum's values: SoftwareListFileName also indexes the table with
// HS_Linux when no row matches.
const Row kRows[] = {
    { KC_HostSystem::HS_MacOS, "korvanesoftwaresmac.txt" },
    { KC_HostSystem::HS_Windows, "korvanesoftwares.txt" },
    { KC_HostSystem::HS_Linux, "korvanesoftwareslinux.txt" },
};

/** The ProductVersion entry of the system version property list, such as "14.5". */
juce::String MacProductVersion()
{
    const juce::File plist("/System/Library/CoreServices/SystemVersion.plist");
    if (! plist.existsAsFile() || plist.getSize() > 65536)
        return {};
    const auto text = plist.loadFileAsString();
    const int key = text.indexOf("<key>ProductVersion</key>");
    if (key < 0)
        return {};
    const int open = text.indexOf(key, "<string>");
    const int close = open < 0 ? -1 : text.indexOf(open, "</string>");
    // The 8 is the length of "<string>": with that tag at 100, "<string>14.5</string>" yields
    // characters 108 up to 112, "14.5".
    return close < 0 ? juce::String() : text.substring(open + 8, close).trim();
}
} // namespace

KC_HostSystem::System KC_HostSystem::Current()
{
    // JUCE combines a family bit with the release number, so the families are masked out, not
    // compared.
    const auto type = juce::SystemStats::getOperatingSystemType();
    if ((type & juce::SystemStats::MacOSX) != 0)
        return HS_MacOS;
    if ((type & juce::SystemStats::Windows) != 0)
        return HS_Windows;
    return HS_Linux;
}

const char* KC_HostSystem::SoftwareListFileName(System system)
{
    for (const auto& row : kRows)
        if (row.system == system)
            return row.softwareList;
    return kRows[HS_Linux].softwareList;
}

juce::String KC_HostSystem::LocaleCode(const juce::String& reported, const char* fallback)
{
    const auto code = reported.trim();
    // "en" passes; "pt-BR" takes the fallback because of its hyphen.
    if (code.length() < 2 || code.length() > 8
        || ! code.containsOnly("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"))
        return fallback;
    return code;
}

juce::String KC_HostSystem::NewsQuerySystem(System system)
{
    const auto language = LocaleCode(juce::SystemStats::getUserLanguage(), "en");
    const auto country = LocaleCode(juce::SystemStats::getUserRegion(), "US");
    juce::String name;
    switch (system)
    {
        case HS_MacOS: name = "Mac OSX " + MacProductVersion(); break;
        case HS_Windows: name = juce::SystemStats::getOperatingSystemName(); break;
        case HS_Linux: name = juce::String(platform::OperatingSystemDescription()); break;
    }
    return name + "_" + language + "_" + country;
}
