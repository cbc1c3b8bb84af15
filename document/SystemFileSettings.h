#pragma once

#include <atomic>

#include <juce_core/juce_core.h>

/** The user settings that documents read and write: the library folder that holds the documents and the
    last-file entry with the recent-files list. The application shell installs its settings store here;
    tests and command-line programs install their own. Without an instance there is no library folder and
    nothing is recorded. */
class SystemFileSettings
{
public:
    virtual ~SystemFileSettings() = default;

    /** The full path of the library folder (may not exist yet). */
    virtual juce::String GetLibraryDirectory() = 0;

    /** Stores the path as the last file and puts it first in the recent-files list. */
    virtual void SetLastFile(const juce::String& path) = 0;

    /** Installs the process-wide instance (null removes it); the caller keeps ownership. */
    static void SetInstance(SystemFileSettings* settings) noexcept { s_pInstance.store(settings); }
    static SystemFileSettings* GetInstance() noexcept { return s_pInstance.load(); }

    /** The library folder of the installed settings, or none. */
    static juce::File GetLibraryFolder();

    /** Records the last file through the installed settings, if any. */
    static void RecordLastFile(const juce::File& file);

private:
    static std::atomic<SystemFileSettings*> s_pInstance;
};
