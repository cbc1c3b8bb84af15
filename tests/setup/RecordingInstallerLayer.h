#pragma once

#include "setup/installer/InstallerLayer.h"

#include <map>
#include <vector>

/** Stands in for Windows in the installer's tests: system folders under a test folder, a registry kept in a
    file (so a second installation sees the first one's values), and recorded links, processes, rules and
    starts. Failures are set per path. Used on the installer's thread; read by the test after it ended. */
class RecordingInstallerLayer : public InstallerLayer
{
public:
    struct Process
    {
        juce::File program;
        bool closesWhenAsked = true;
        juce::String fate; // "", "closed" or "ended"
    };
    struct Link
    {
        juce::String target;
        juce::String path;
    };

    /** System folders below root; the registry in registryFile. */
    RecordingInstallerLayer(const juce::File& root, const juce::File& registryFile);

    juce::String GetProgramFilesFolder() override { return programFiles; }
    juce::String GetAppDataFolder() override { return appData; }
    juce::String GetProgramGroupFolder() override { return programGroup; }
    juce::StringArray StopPrograms(const juce::Array<juce::File>& programs, int graceMs) override;
    bool CreateShortcut(const juce::String& target, const juce::String& linkPath, juce::String& error) override;
    bool SetRegistryValue(const juce::String& valuePath, const juce::String& value) override;
    void DeleteRegistryValue(const juce::String& valuePath) override;
    juce::String RemoveFirewallRules(const juce::String& name) override;
    juce::String AddFirewallRule(const FirewallRule& rule) override;
    bool StartAsDesktopUser(const juce::File& program, juce::String& error) override;

    /** The stored registry, read from its file. */
    std::map<juce::String, juce::String> ReadRegistry() const;

    juce::String programFiles, appData, programGroup;
    std::vector<Process> processes;
    int stopGraceMs = -1;
    std::vector<Link> links;
    juce::StringArray failingLinks;
    juce::StringArray failingValues;
    juce::StringArray deletedValues;
    juce::StringArray removedRules;
    std::vector<FirewallRule> addedRules;
    bool desktopAvailable = true;
    juce::Array<juce::File> started;

private:
    void _WriteRegistry(const std::map<juce::String, juce::String>& values) const;

    const juce::File m_RegistryFile;
};
