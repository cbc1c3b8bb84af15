#pragma once

#include <juce_core/juce_core.h>

/** The hub's folders: the maker folder "Korvane" in the user's application-data folder, and the hub's own
    folder "Dovrel" in it. A base path that is empty or not absolute gives no folders at all, so no file work
    lands relative to the working folder. A plain value; any thread. */
class HubFolders
{
public:
    /** From the base path of the user's application data (empty or relative: unusable). */
    static HubFolders FromBasePath(const juce::String& basePath);
    /** From the user's application-data folder as the framework gives it. */
    static HubFolders FromApplicationData();

    bool IsUsable() const noexcept { return m_MakerFolder != juce::File(); }
    /** "Korvane" in the application-data folder; none when unusable. */
    const juce::File& GetMakerFolder() const noexcept { return m_MakerFolder; }
    /** "Dovrel" in the maker folder: the log, the crash log and the working-mode marker; none when unusable. */
    juce::File GetHubDataFolder() const;

    static const char* const MakerFolderName;
    static const char* const HubFolderName;

private:
    juce::File m_MakerFolder;
};
