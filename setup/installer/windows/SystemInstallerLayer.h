#pragma once

#include "setup/installer/InstallerLayer.h"

#include <functional>

/** The installer layer over Windows itself: shell folders, Toolhelp and window messages, the registry's 64-bit
    view, wide shell links, the firewall through netsh with an argument list, and the desktop shell to start the
    tool. Firewall commands go through a runner that tests can replace. */
class SystemInstallerLayer : public InstallerLayer
{
public:
    /** Runs a program by full path with an argument list; returns the line to log. */
    using CommandRunner = std::function<juce::String(const juce::String& program, const juce::StringArray& arguments)>;

    /** How long one firewall command may run before it is ended. */
    static constexpr int CommandTimeoutMs = 20000;

    SystemInstallerLayer();
    explicit SystemInstallerLayer(CommandRunner runner);

    juce::String GetProgramFilesFolder() override;
    juce::String GetAppDataFolder() override;
    juce::String GetProgramGroupFolder() override;
    juce::StringArray StopPrograms(const juce::Array<juce::File>& programs, int graceMs) override;
    bool CreateShortcut(const juce::String& target, const juce::String& linkPath, juce::String& error) override;
    bool SetRegistryValue(const juce::String& valuePath, const juce::String& value) override;
    void DeleteRegistryValue(const juce::String& valuePath) override;
    juce::String RemoveFirewallRules(const juce::String& name) override;
    juce::String AddFirewallRule(const FirewallRule& rule) override;
    bool StartAsDesktopUser(const juce::File& program, juce::String& error) override;

    /** The firewall tool: netsh.exe in the system folder. */
    static juce::String FirewallProgram();
    /** Runs the command with CommandTimeoutMs and describes the outcome. */
    static juce::String RunAndDescribe(const juce::String& program, const juce::StringArray& arguments);

private:
    const CommandRunner m_Runner;
};
