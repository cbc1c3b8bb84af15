#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** What one macOS installation does: the payload's items, the places they go and what is there already. A
    plain value; Gather looks at the disk, the script is made from the value alone. */
struct MacInstallPlan
{
    juce::File launchAgentFile; // payload / "com.korvane.dovrel.plist"
    juce::File hubBundle;       // payload / "Dovrel.app"
    juce::File toolBundle;      // payload / "Tarvik.app"
    std::vector<juce::File> firmwareImages;

    juce::File systemAgent;
    juce::File userAgent;
    juce::File programFolder;
    juce::File firmwareFolder;

    bool systemAgentExists = false;
    bool userAgentExists = false;
    bool userAgentFolderExists = false;
    bool programFolderExists = false;
    bool firmwareFolderExists = false;
    bool oldToolExists = false;
    bool oldHubExists = false;

    /** The installing user, for whom the user steps run. */
    int userId = 0;

    static const char* const LaunchAgentName;
    static const char* const HubBundleName;
    static const char* const ToolBundleName;

    /** The plan for a payload folder and a user's home; `systemRoot` stands for "/" (tests give a folder). */
    static MacInstallPlan Gather(const juce::File& payloadFolder, const juce::File& homeFolder, int userId,
                                 const juce::File& systemRoot = juce::File("/"));

    juce::File InstalledTool() const { return programFolder.getChildFile(ToolBundleName); }
    juce::File InstalledHub() const { return programFolder.getChildFile(HubBundleName); }
};

/** The install script of a plan, run by /bin/sh as root from its standard input. Every path is one single-quoted
    word, so no name on the payload's volume can add a command; the user's own files, the agent and the start
    of the tool are done as the user. The script stops at the first failing step. Any thread. */
class MacInstallScript
{
public:
    static juce::String Build(const MacInstallPlan& plan);

    /** A word the shell takes literally: p in single quotes, each "'" written as '\''. */
    static juce::String Quote(const juce::String& text);
};
