/*
 * Plays the system's part in the installer's tests with files and public lists, so a test sets the
 * outcome beforehand and looks at the traces afterwards. A link becomes a small file holding its
 * target's text, and registry values become lines of path=value; stops, firewall rules and program
 * starts just change the lists. Both registry writers read the whole file, change one value and
 * write it all back, with nothing cached in between, so two layers given the same registry file
 * see each other's values.
 */
#include "tests/setup/RecordingInstallerLayer.h"

RecordingInstallerLayer::RecordingInstallerLayer(const juce::File& root, const juce::File& registryFile)
    : programFiles(root.getChildFile("Program Files").getFullPathName()),
      appData(root.getChildFile("AppData").getFullPathName()),
      programGroup(root.getChildFile("Start Menu").getFullPathName()), m_RegistryFile(registryFile)
{
}

juce::StringArray RecordingInstallerLayer::StopPrograms(const juce::Array<juce::File>& programs, int graceMs)
{
    stopGraceMs = graceMs;
    juce::StringArray lines;
    for (auto& process : processes)
    {
        // A process that already has a fate is passed over, so a second call neither stops nor
        // reports it again.
        if (process.fate.isNotEmpty() || ! programs.contains(process.program))
            continue;
        process.fate = process.closesWhenAsked ? "closed" : "ended";
        lines.add(process.program.getFullPathName() + " " + process.fate);
    }
    return lines;
}

bool RecordingInstallerLayer::CreateShortcut(const juce::String& target, const juce::String& linkPath,
                                             juce::String& error)
{
    // A refused link leaves no trace: it is neither listed nor written to disk.
    if (failingLinks.contains(linkPath))
    {
        error = "refused";
        return false;
    }
    links.push_back({ target, linkPath });
    return juce::File(linkPath).replaceWithText(target);
}

std::map<juce::String, juce::String> RecordingInstallerLayer::ReadRegistry() const
{
    std::map<juce::String, juce::String> values;
    juce::StringArray lines;
    lines.addLines(m_RegistryFile.loadFileAsString());
    // The first "=" divides path from value, so a value may hold more of them: "A\B=x=y" gives
    // path "A\B" and value "x=y".
    for (const auto& line : lines)
        if (line.contains("="))
            values[line.upToFirstOccurrenceOf("=", false, false)] = line.fromFirstOccurrenceOf("=", false, false);
    return values;
}

void RecordingInstallerLayer::_WriteRegistry(const std::map<juce::String, juce::String>& values) const
{
    juce::String text;
    for (const auto& [path, value] : values)
        text << path << "=" << value << "\n";
    m_RegistryFile.replaceWithText(text);
}

bool RecordingInstallerLayer::SetRegistryValue(const juce::String& valuePath, const juce::String& value)
{
    if (failingValues.contains(valuePath))
        return false;
    auto values = ReadRegistry();
    values[valuePath] = value;
    _WriteRegistry(values);
    return true;
}

void RecordingInstallerLayer::DeleteRegistryValue(const juce::String& valuePath)
{
    // The request is recorded even when no such value exists; the erase then changes nothing.
    deletedValues.add(valuePath);
    auto values = ReadRegistry();
    values.erase(valuePath);
    _WriteRegistry(values);
}

juce::String RecordingInstallerLayer::RemoveFirewallRules(const juce::String& name)
{
    removedRules.add(name);
    return "removed " + name;
}

juce::String RecordingInstallerLayer::AddFirewallRule(const FirewallRule& rule)
{
    addedRules.push_back(rule);
    return "added " + rule.name + " " + rule.protocol;
}

bool RecordingInstallerLayer::StartAsDesktopUser(const juce::File& program, juce::String& error)
{
    if (! desktopAvailable)
    {
        error = "no desktop";
        return false;
    }
    started.add(program);
    return true;
}
