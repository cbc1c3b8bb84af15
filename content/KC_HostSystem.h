#pragma once

#include <juce_core/juce_core.h>

/** What the downloaded content is named differently on each desktop system: the software list the hub fetches
    and the content cache reads, and the "os" value of the news query. One table, so the cache and the hub's
    synchronisation never disagree. Any thread. */
class KC_HostSystem
{
public:
    enum System
    {
        HS_MacOS = 0,
        HS_Windows = 1,
        HS_Linux = 2
    };

    /** The system this program runs on. */
    static System Current();

    /** "korvanesoftwaresmac.txt", "korvanesoftwares.txt" or "korvanesoftwareslinux.txt". */
    static const char* SoftwareListFileName(System system);

    /** The "os" value of the news query: the system's name and release, "_", the user's language code and
        "_", the country code ("en" and "US" when the system reports none). */
    static juce::String NewsQuerySystem(System system);

    /** The language or country code as the query carries it: two to eight ASCII letters, else the fallback. */
    static juce::String LocaleCode(const juce::String& reported, const char* fallback);
};
