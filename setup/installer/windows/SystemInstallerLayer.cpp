/*
 * Carries out the installer's steps by passing them to the platform functions, converting between
 * juce::String and UTF-8 std::string on the way in and out. Failures come back as a false result,
 * an error text or a line to log. The two firewall methods only build netsh arguments and hand
 * them to m_Runner, which is RunAndDescribe unless the constructor was given another runner.
 */
#include "setup/installer/windows/SystemInstallerLayer.h"

#include "platform/windows/InstallerSystem.h"

namespace
{
juce::String Utf8(const std::string& text)
{
    return juce::String::fromUTF8(text.c_str(), static_cast<int>(text.size()));
}

std::string Std(const juce::String& text)
{
    return text.toStdString();
}
} // namespace

SystemInstallerLayer::SystemInstallerLayer() : SystemInstallerLayer(&SystemInstallerLayer::RunAndDescribe) {}

SystemInstallerLayer::SystemInstallerLayer(CommandRunner runner) : m_Runner(std::move(runner)) {}

juce::String SystemInstallerLayer::GetProgramFilesFolder()
{
    return Utf8(platform::GetInstallFolder(platform::InstallFolder::ProgramFiles));
}

juce::String SystemInstallerLayer::GetAppDataFolder()
{
    return Utf8(platform::GetInstallFolder(platform::InstallFolder::AppData));
}

juce::String SystemInstallerLayer::GetProgramGroupFolder()
{
    return Utf8(platform::GetInstallFolder(platform::InstallFolder::CommonPrograms));
}

// Matches the running processes to the given files by full path, so a program of the same name in
// another folder is left alone. With no match the returned list is empty.
juce::StringArray SystemInstallerLayer::StopPrograms(const juce::Array<juce::File>& programs, int graceMs)
{
    std::vector<platform::RunningProgram> running;
    for (const auto& process : platform::ListRunningPrograms())
    {
        // The path comes from the system and may be empty or not absolute, which the plain
        // juce::File constructor would assert on.
        const auto file = juce::File::createFileWithoutCheckingPath(Utf8(process.program));
        // Windows paths do not differ by case, so the comparison ignores it.
        for (const auto& program : programs)
            if (file.getFullPathName().equalsIgnoreCase(program.getFullPathName()))
                running.push_back(process);
    }

    juce::StringArray lines;
    const auto outcomes = platform::StopPrograms(running, graceMs);
    // outcomes[i] belongs to running[i], so the order of running must not change between the stop
    // call and this loop.
    for (size_t i = 0; i < running.size(); ++i)
    {
        const char* const outcome = outcomes[i] == platform::StopOutcome::Closed ? "closed"
                                    : outcomes[i] == platform::StopOutcome::Ended
                                        ? "ended: it did not close when asked"
                                        : "still running: it could not be ended";
        lines.add(Utf8(running[i].program) + " (process " + juce::String(running[i].processId) + ") " + outcome);
    }
    return lines;
}

bool SystemInstallerLayer::CreateShortcut(const juce::String& target, const juce::String& linkPath, juce::String& error)
{
    std::string why;
    if (platform::CreateShellLink(Std(target), Std(linkPath), why))
        return true;
    error = Utf8(why);
    return false;
}

bool SystemInstallerLayer::SetRegistryValue(const juce::String& valuePath, const juce::String& value)
{
    return platform::SetRegistryString(Std(valuePath), Std(value));
}

void SystemInstallerLayer::DeleteRegistryValue(const juce::String& valuePath)
{
    platform::DeleteRegistryValue(Std(valuePath));
}

juce::String SystemInstallerLayer::FirewallProgram()
{
    // A full path keeps the search path from deciding which netsh.exe runs.
    return Utf8(platform::GetSystemFolder()) + "\\netsh.exe";
}

// Netsh deletes every rule that has this name, not just one.
juce::String SystemInstallerLayer::RemoveFirewallRules(const juce::String& name)
{
    return m_Runner(FirewallProgram(),
                    juce::StringArray { "advfirewall", "firewall", "delete", "rule", "name=" + name });
}

// Netsh adds a further rule even if one of the same name exists, so old rules have to be removed
// first or they pile up.
juce::String SystemInstallerLayer::AddFirewallRule(const FirewallRule& rule)
{
    return m_Runner(FirewallProgram(),
                    juce::StringArray { "advfirewall", "firewall", "add", "rule", "name=" + rule.name, "dir=in",
                                        "action=allow", "program=" + rule.program, "enable=yes",
                                        "profile=" + rule.profiles, "protocol=" + rule.protocol,
                                        "localport=" + rule.ports });
}

bool SystemInstallerLayer::StartAsDesktopUser(const juce::File& program, juce::String& error)
{
    std::string why;
    if (platform::StartAsDesktopUser(Std(program.getFullPathName()), why))
        return true;
    error = Utf8(why);
    return false;
}

juce::String SystemInstallerLayer::RunAndDescribe(const juce::String& program, const juce::StringArray& arguments)
{
    std::vector<std::string> list;
    for (const auto& argument : arguments)
        list.push_back(Std(argument));
    const auto result = platform::RunCommand(Std(program), list, CommandTimeoutMs);
    // The arguments are joined without quotes, for the log only; the command itself got them as a
    // list.
    const auto command = juce::File(program).getFileName() + " " + arguments.joinIntoString(" ");
    if (! result.started)
        return command + ": not started";
    if (result.timedOut)
        return command + ": ended after " + juce::String(CommandTimeoutMs) + " ms";
    // The cast makes large unsigned codes negative: 0xC0000005 is logged as -1073741819. Each
    // carriage return and line feed becomes one space, which keeps the output on one log line.
    return command + ": exit code " + juce::String(static_cast<int>(result.exitCode)) + " "
           + Utf8(result.output).trim().replaceCharacters("\r\n", "  ");
}
