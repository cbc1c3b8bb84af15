#pragma once

#include <juce_core/juce_core.h>

/** What the Windows installer asks of the system beyond plain files: the system folders, running programs,
    shell links, registry values, firewall rules and starting the tool as the desktop's user. The real layer
    calls Windows; a recording one stands in for it in tests. Called on the installer's thread only. */
class InstallerLayer
{
public:
    /** One inbound firewall rule for one program. */
    struct FirewallRule
    {
        juce::String name;     // the rule's name, also what removes it again
        juce::String program;  // the full path of the program the rule admits
        juce::String protocol; // "UDP" or "TCP"
        juce::String ports;    // local ports: "10201,10211-10409"
        juce::String profiles; // "private,domain"
    };

    virtual ~InstallerLayer() = default;

    /** Program files, roaming application data of this user, and the Start menu's programs of all users,
        without a trailing separator; empty when the system does not say. */
    virtual juce::String GetProgramFilesFolder() = 0;
    virtual juce::String GetAppDataFolder() = 0;
    virtual juce::String GetProgramGroupFolder() = 0;

    /** Asks every process that runs one of these program files to close, and ends those that still run after
        graceMs. Processes of other program files, same names included, are left alone. One line per process
        for the log; nothing when none runs. */
    virtual juce::StringArray StopPrograms(const juce::Array<juce::File>& programs, int graceMs) = 0;

    /** A shell link at linkPath to target, with an empty description; false with the reason. */
    virtual bool CreateShortcut(const juce::String& target, const juce::String& linkPath, juce::String& error) = 0;

    /** A string value; valuePath is root\key\...\name ("HKEY_LOCAL_MACHINE\SOFTWARE\..."); the key is
        created when missing. */
    virtual bool SetRegistryValue(const juce::String& valuePath, const juce::String& value) = 0;
    /** Removes a value; a missing one is no error. */
    virtual void DeleteRegistryValue(const juce::String& valuePath) = 0;

    /** Removes every firewall rule of that name; the outcome as a line for the log. */
    virtual juce::String RemoveFirewallRules(const juce::String& name) = 0;
    /** Adds one rule; the outcome as a line for the log. */
    virtual juce::String AddFirewallRule(const FirewallRule& rule) = 0;

    /** Starts the program as the desktop's user, without the installer's administrator rights; false with the
        reason when that is not possible (the program is then not started at all). */
    virtual bool StartAsDesktopUser(const juce::File& program, juce::String& error) = 0;
};
