#pragma once

#include "setup/installer/BaseInstaller.h"

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

/** The Linux installer: per user, without elevation, with plain file operations. It writes every new file
    (both programs, the firmware images, the hub's autostart entry) under a hidden name beside its place, stops
    the user's running tool and hub of the program folder, moves the new files into place, writes the
    installed-tool record, then starts the hub and the tool. A failure at any step removes the new files, puts
    the old ones back and starts again what it had stopped. Only plain files are taken from the payload folder
    "Payload", which lies beside the setup program. */
class LinuxInstaller : public BaseInstaller
{
public:
    /** Where an installation for one user goes. */
    struct Places
    {
        juce::File programFolder;   // "<XDG data home>/Korvane": the tool and the hub side by side
        juce::File makerFolder;     // "<application data>/Korvane": the installed-tool record
        juce::File firmwareFolder;  // the firmware cache of the working mode, in the maker folder
        juce::File autostartFolder; // "<XDG config home>/autostart"

        /** From the environment of the current user; empty files when there is no usable home. */
        static Places ForCurrentUser(int workingMode);
        /** All below one home folder, the XDG folders in their default places (tests). */
        static Places ForHome(const juce::File& home, int workingMode);
        bool IsUsable() const;
    };

    static const char* const ToolName;
    static const char* const HubName;
    static const char* const VersionFileName;
    static const char* const AutostartFileName;
    /** How long a running tool or hub may take to end when asked, before it is killed. */
    static constexpr int StopGraceMs = 10000;

    LinuxInstaller(Listener* listener, const juce::File& payloadFolder, const Places& places);
    ~LinuxInstaller() override;

    /** "Payload" beside the running setup program. */
    static juce::File GetDefaultPayloadFolder();

    /** The hub's autostart entry (a desktop entry) for the hub's program file. */
    static juce::String BuildAutostartEntry(const juce::File& hub);

    bool CheckResources() override;
    bool Prepare() override;
    juce::String GetProductName() override;
    juce::String GetProductVersion() override;
    void RunInstall() override;

private:
    /** A new file written under a hidden name beside its place, and the old one it replaces. */
    struct StagedFile
    {
        std::filesystem::path target;
        std::filesystem::path temporary; // ".<name>.new"
        std::filesystem::path backup;    // ".<name>.old": the old file until the installation has succeeded
        bool hadOld = false;
        bool placed = false;
    };

    bool _Install();
    /** Writes the source file's bytes (or the text when there is no source) under the target's hidden name. */
    bool _Stage(const juce::File& target, const juce::File& source, const std::string& text, mode_t mode);
    bool _Place(StagedFile& file);
    /** Removes every new file and puts the old ones back. */
    void _RollBack();
    bool _StopRunningPrograms();
    void _RestartStoppedPrograms();
    bool _StartPrograms();
    static bool _Fail(const juce::String& event, const juce::String& details);

    const juce::File m_PayloadFolder;
    const Places m_Places;
    // Set by Prepare on the message thread before the thread starts; only read by it afterwards.
    juce::String m_Version;
    std::vector<juce::File> m_FirmwareImages;
    // The installer thread's own, during RunInstall.
    std::vector<StagedFile> m_Staged;
    std::vector<std::string> m_Stopped;
};
