#pragma once

#include "setup/installer/BaseInstaller.h"
#include "setup/installer/MacInstallScript.h"

/** The macOS installer: stops the user's running tool and hub, then runs the install script as root through
    the Security framework's authorization services, feeding it on the shell's standard input so that no file
    a user process could change is ever run as root. macOS only. */
class MacInstaller : public BaseInstaller
{
public:
    explicit MacInstaller(Listener* listener);
    ~MacInstaller() override;

    bool CheckResources() override;
    bool Prepare() override;
    juce::String GetProductName() override;
    juce::String GetProductVersion() override;
    void RunInstall() override;

    /** The log line's outcome codes. */
    enum Outcome
    {
        OutcomeSuccess = 0,
        OutcomeFailed = 1,
        OutcomeCancelled = 2,
        OutcomeNoPermissions = 3,
    };

private:
    /** Runs the script as root; the outcome, and the script's exit status when it ran. */
    Outcome _RunElevated(int& exitStatus);

    juce::File m_PayloadFolder;
    MacInstallPlan m_Plan;
    juce::String m_Script;
};
