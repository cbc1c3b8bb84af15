#include "setup/installer/MacInstallScript.h"

const char* const MacInstallPlan::LaunchAgentName = "com.korvane.dovrel.plist";
const char* const MacInstallPlan::HubBundleName = "Dovrel.app";
const char* const MacInstallPlan::ToolBundleName = "Tarvik.app";

MacInstallPlan MacInstallPlan::Gather(const juce::File& payloadFolder, const juce::File& homeFolder, int userId,
                                      const juce::File& systemRoot)
{
    MacInstallPlan plan;
    plan.launchAgentFile = payloadFolder.getChildFile(LaunchAgentName);
    plan.hubBundle = payloadFolder.getChildFile(HubBundleName);
    plan.toolBundle = payloadFolder.getChildFile(ToolBundleName);
    for (const auto& entry : juce::RangedDirectoryIterator(payloadFolder, false, "*.bcd", juce::File::findFiles))
        plan.firmwareImages.push_back(entry.getFile());

    plan.systemAgent = systemRoot.getChildFile("Library/LaunchAgents").getChildFile(LaunchAgentName);
    plan.userAgent = homeFolder.getChildFile("Library/LaunchAgents").getChildFile(LaunchAgentName);
    plan.programFolder = systemRoot.getChildFile("Applications/Korvane");
    plan.firmwareFolder = homeFolder.getChildFile("Library/Korvane/FirmwareCache");

    plan.systemAgentExists = plan.systemAgent.exists();
    plan.userAgentExists = plan.userAgent.exists();
    plan.userAgentFolderExists = plan.userAgent.getParentDirectory().isDirectory();
    plan.programFolderExists = plan.programFolder.exists();
    plan.firmwareFolderExists = plan.firmwareFolder.exists();
    plan.oldToolExists = plan.InstalledTool().exists();
    plan.oldHubExists = plan.InstalledHub().exists();
    plan.userId = userId;
    return plan;
}

juce::String MacInstallScript::Quote(const juce::String& text)
{
    return "'" + text.replace("'", "'\\''") + "'";
}

juce::String MacInstallScript::Build(const MacInstallPlan& plan)
{
    // The running programs are stopped by the setup program itself before this runs: only the installing
    // user's processes of the installed files, never others of the same name.
    juce::String script;
    auto line = [&script](const juce::String& text) { script << text << "\n"; };
    auto q = [](const juce::File& file) { return Quote(file.getFullPathName()); };
    // The user's steps run in the user's session and as the user, so that nothing in the home folder
    // belongs to root and the hub and the tool do not run as root.
    const juce::String id(plan.userId);
    const juce::String asUser = "/bin/launchctl asuser " + id + " /usr/bin/sudo -u '#" + id + "' -- ";

    line("#!/bin/sh");
    line("set -e");
    if (plan.systemAgentExists)
    {
        // An agent that is not loaded is no reason to stop.
        line("/bin/launchctl unload " + q(plan.systemAgent) + " || true");
        line("/bin/rm -Rf " + q(plan.systemAgent));
    }
    if (plan.userAgentExists)
    {
        line(asUser + "/bin/launchctl unload " + q(plan.userAgent) + " || true");
        line(asUser + "/bin/rm -f " + q(plan.userAgent));
    }
    if (! plan.programFolderExists)
        line("/bin/mkdir -p " + q(plan.programFolder));
    if (! plan.firmwareFolderExists)
        line(asUser + "/bin/mkdir -p " + q(plan.firmwareFolder));
    if (plan.oldToolExists)
        line("/bin/rm -Rf " + q(plan.InstalledTool()));
    if (plan.oldHubExists)
        line("/bin/rm -Rf " + q(plan.InstalledHub()));
    if (! plan.userAgentFolderExists)
        line(asUser + "/bin/mkdir -p " + q(plan.userAgent.getParentDirectory()));
    line(asUser + "/bin/cp -p " + q(plan.launchAgentFile) + " " + q(plan.userAgent));
    line("/bin/cp -p -R " + q(plan.hubBundle) + " " + q(plan.InstalledHub()));
    line("/bin/cp -p -R " + q(plan.toolBundle) + " " + q(plan.InstalledTool()));
    for (const auto& image : plan.firmwareImages)
        line(asUser + "/bin/cp -p -R " + q(image) + " " + q(plan.firmwareFolder.getChildFile(image.getFileName())));
    line(asUser + "/bin/launchctl load " + q(plan.userAgent));
    line(asUser + "/usr/bin/open -a " + q(plan.InstalledTool()));
    return script;
}
