#pragma once

#include "setup/installer/BaseInstaller.h"
#include "setup/installer/InstallManifest.h"
#include "setup/installer/InstallerLayer.h"
#include "setup/installer/PayloadTable.h"

#include <memory>

/** The Windows installer: on its thread it stops the installed tool and hub, creates the folders, writes the
    payload files, the Start-menu shortcuts, the registry values and the tool's firewall rules of the install
    list, then starts the tool as the desktop's user. Every step goes to the application log. It runs with
    the rights the setup program was started with and starts nothing through a command interpreter. */
class WindowsInstaller : public BaseInstaller
{
public:
    /** How long a running tool or hub may take to close when asked, before it is ended. */
    static constexpr int StopGraceMs = 10000;

    /** Parses the list with the layer's system folders; the layer is owned, the listener borrowed. */
    WindowsInstaller(Listener* listener, std::unique_ptr<InstallerLayer> layer, PayloadTable payload,
                     const juce::String& listText = InstallManifest::BuiltInList);
    ~WindowsInstaller() override;

    bool CheckResources() override;
    bool Prepare() override;
    juce::String GetProductName() override;
    juce::String GetProductVersion() override;
    void RunInstall() override;

    const InstallManifest& GetManifest() const { return m_Manifest; }

    /** "> " + title + " " + dashes to 70 characters; an empty title gives "> " + 68 dashes. */
    static juce::String Banner(const juce::String& title);
    /** The value as the registry gets it: a program path in a Run key is quoted, so that the system does not
        try the parts of a path with spaces as programs. */
    static juce::String RegistryText(const juce::String& valuePath, const juce::String& value);
    /** The inbound rules a program needs: the tool's protocol ports; none for a program that listens on
        nothing. */
    static std::vector<InstallerLayer::FirewallRule> FirewallRulesFor(const juce::String& name,
                                                                      const juce::String& program);

private:
    bool _Install();
    bool _CheckExpansions();
    void _StopPrograms();
    bool _CreateFolders();
    bool _CopyFiles();
    bool _CreateShortcuts();
    bool _WriteRegistry();
    void _SetFirewallRules();
    void _StartPrograms();
    static juce::String _RuleName(const juce::String& entry);
    void _Progress(double progress);
    static void _Info(const juce::String& text);
    static void _Warning(const juce::String& text);
    static bool _Fail(const juce::String& text);

    const std::unique_ptr<InstallerLayer> m_pLayer;
    const PayloadTable m_Payload;
    // Parsed on the constructing (message) thread; only read by the installer's thread.
    InstallManifest m_Manifest;

    JUCE_DECLARE_NON_COPYABLE(WindowsInstaller)
};
