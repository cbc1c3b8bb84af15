#pragma once

#include "setup/installer/BaseInstaller.h"

#include <vector>

/** The Linux installer: per user, without elevation, with plain file operations. It stops the user's running
    tool and hub of the program folder, copies both programs side by side into it, the firmware images into
    the firmware cache, writes the hub's autostart entry and the installed-tool record, then starts the hub and
    the tool. The payload folder "Payload" lies beside the setup program. */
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
    bool _Install();
    bool _StopRunningPrograms();
    bool _CopyProgram(const juce::String& name);
    bool _CopyFirmware();
    bool _WriteAutostartEntry();
    bool _StartPrograms();
    static bool _Fail(const juce::String& event, const juce::String& details);

    const juce::File m_PayloadFolder;
    const Places m_Places;
    // Set by Prepare on the message thread before the thread starts; only read by it afterwards.
    juce::String m_Version;
    std::vector<juce::File> m_FirmwareImages;
};
