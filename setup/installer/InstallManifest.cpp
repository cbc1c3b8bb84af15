/*
 * Turns the install list's text into ordered name lists and lookup tables, and resolves the
 * placeholders in its strings on request. Parse must run first: it reads the lines, then adds the
 * system's folders and the version. Values are stored as written, so a line may use a placeholder
 * that is defined further down or only after the last line. Expand does the resolving and changes
 * no member; GetShortcut builds on it.
 */
#include "setup/installer/InstallManifest.h"

// Lines separated by "\n", fields by "|": no quoting, a missing field reads as empty.
const char* const InstallManifest::BuiltInList =
    "ProductName|Tarvik\n"
    "ProductVersion|2.05.0030\n"
    "AppToStop|Tarvik.exe\n"
    "AppToStop|Dovrel.exe\n"
    "Dir|<InstallDir>|<ProgramFiles>\\Korvane\n"
    "Dir|<FirmwareDir>|<AppData>\\Korvane\\FirmwareCache\n"
    "Dir|<StartMenu>|<ProgramGroup>\\Tarvik\n"
    "File|<KorvaneKL4_HQ_V2.5.6_Release_NoCnE.bcd>|<FirmwareDir>\\KorvaneKL4_HQ_V2.5.6_Release_NoCnE.bcd\n"
    "File|<KorvaneKN5PW_HQ_V2.5.12_Release_NoCnE.bcd>|<FirmwareDir>\\KorvaneKN5PW_HQ_V2.5.12_Release_NoCnE.bcd\n"
    "File|<KorvaneKN5P_HQ_V2.5.12_Release_NoCnE.bcd>|<FirmwareDir>\\KorvaneKN5P_HQ_V2.5.12_Release_NoCnE.bcd\n"
    "File|<KorvaneKT6_HQ_V2.5.6_Release_NoCnE.bcd>|<FirmwareDir>\\KorvaneKT6_HQ_V2.5.6_Release_NoCnE.bcd\n"
    "File|<Dovrel.exe>|<InstallDir>\\Dovrel.exe\n"
    "File|<Tarvik.exe>|<InstallDir>\\Tarvik.exe\n"
    "File|<Uninstall.ini>|<InstallDir>\\Uninstall.ini\n"
    "Shortcut|<Tarvik>|<Tarvik.exe>|<StartMenu>\\Tarvik.lnk\n"
    "Shortcut|<Uninstall Tarvik>|<Uninstall.exe>|<StartMenu>\\Uninstall Tarvik.lnk\n"
    "Registry|HKEY_LOCAL_MACHINE\\SOFTWARE\\Korvane\\Dovrel\\Tarvik|<Tarvik.exe>\n"
    "Registry|HKEY_LOCAL_MACHINE\\SOFTWARE\\Korvane\\Dovrel\\TarvikVersion|<AppVersion>\n"
    "Registry|HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run\\Dovrel|<Dovrel.exe>\n"
    "Registry|HKEY_LOCAL_MACHINE\\SOFTWARE\\Korvane\\Dovrel\\Dovrel|<Dovrel.exe>\n"
    "EnableFirewall|<Tarvik.exe>\n"
    "EnableFirewall|<Dovrel.exe>\n"
    "LaunchApp|<Tarvik.exe>";

void InstallManifest::Parse(const juce::String& listText, const SystemFolders& folders)
{
    // Everything is emptied first, so a second Parse keeps nothing of the list before.
    m_ProductName.clear();
    m_ProductVersion.clear();
    m_Placeholders.clear();
    m_Shortcuts.clear();
    m_Registry.clear();
    for (auto* list :
         { &m_StopList, &m_FolderList, &m_FileList, &m_ShortcutList, &m_RegistryList, &m_FirewallList, &m_LaunchList })
        list->clear();

    for (const auto& line : juce::StringArray::fromTokens(listText, "\n", ""))
        _ParseLine(line);

    // Set after the lines, so these values replace entries of the same name in the list, and the
    // version line has been read by then. The trailing separator goes because the list adds its
    // own: "C:\Program Files\" would otherwise give a double one before "Korvane".
    m_Placeholders.set("<ProgramFiles>", folders.programFiles.trimCharactersAtEnd("\\/"));
    m_Placeholders.set("<AppData>", folders.appData);
    m_Placeholders.set("<ProgramGroup>", folders.programGroup);
    m_Placeholders.set("<AppVersion>", m_ProductVersion);
}

// A line whose keyword matches no branch, an empty one included, is skipped without an error, and
// surplus fields are ignored.
void InstallManifest::_ParseLine(const juce::String& line)
{
    const auto fields = juce::StringArray::fromTokens(line, "|", "");
    const auto field = [&fields](int i) { return i < fields.size() ? fields[i] : juce::String(); };
    const auto keyword = field(0);

    if (keyword == "ProductName")
        m_ProductName = field(1);
    else if (keyword == "ProductVersion")
        m_ProductVersion = field(1);
    else if (keyword == "AppToStop")
        m_StopList.add(field(1));
    else if (keyword == "Dir" || keyword == "File")
    {
        // The key keeps its brackets, which is the form Expand looks up. A repeated name
        // overwrites the value but is added to the list again.
        m_Placeholders.set(field(1), field(2));
        (keyword == "Dir" ? m_FolderList : m_FileList).add(field(1));
    }
    else if (keyword == "Shortcut")
    {
        // Both entries exist even when the line is short, since a missing field reads as empty;
        // GetShortcutText relies on these two positions.
        m_Shortcuts[field(1)] = juce::StringArray { field(2), field(3) };
        m_ShortcutList.add(field(1));
    }
    else if (keyword == "Registry")
    {
        m_Registry.set(field(1), field(2));
        m_RegistryList.add(field(1));
    }
    else if (keyword == "EnableFirewall")
        m_FirewallList.add(field(1));
    else if (keyword == "LaunchApp")
        m_LaunchList.add(field(1));
}

// Resolves the leftmost placeholder in each pass. "<Tarvik.exe>" becomes
// "<InstallDir>\Tarvik.exe", then "<ProgramFiles>\Korvane\Tarvik.exe", then the full path, and the
// fourth pass finds no "<" and succeeds. On failure the result is empty, so no half-expanded path
// gets out.
bool InstallManifest::Expand(const juce::String& text, juce::String& result, juce::String& error) const
{
    result = text;
    error.clear();
    for (int pass = 0;; ++pass)
    {
        const int open = result.indexOfChar('<');
        if (open < 0)
            return true;
        // The first ">" after the "<": one before it would name no token and never go away.
        const int close = result.indexOfChar(open + 1, '>');
        // A "<" that is never closed counts as plain text and stays in the result.
        if (close < 0)
            return true;
        // Sixteen replacements are allowed; a placeholder still left after them fails. This ends
        // loops over several names, such as two placeholders that name each other, which the check
        // for self-reference does not see.
        if (pass == MaxExpandPasses)
        {
            error = "too many nested placeholders in " + text;
            result.clear();
            return false;
        }

        const auto token = result.substring(open, close + 1);
        // Looking up an unknown key also yields an empty text, so this test is what tells an
        // undefined placeholder from an empty one.
        if (! m_Placeholders.containsKey(token))
        {
            error = token + " is not defined";
            result.clear();
            return false;
        }
        const auto value = m_Placeholders[token];
        if (value.isEmpty())
        {
            // An empty folder would put the installation at the drive's root.
            error = token + " is empty";
            result.clear();
            return false;
        }
        // Case is ignored here because the placeholder keys ignore it too; a value holding its own
        // name would come back in every pass.
        if (value.containsIgnoreCase(token))
        {
            error = token + " refers to itself";
            result.clear();
            return false;
        }
        // Replaces every occurrence of this token at once, so a repeated placeholder costs one
        // pass.
        result = result.replace(token, value);
    }
}

juce::String InstallManifest::Expand(const juce::String& text) const
{
    juce::String result, error;
    return Expand(text, result, error) ? result : juce::String();
}

bool InstallManifest::GetShortcutText(const juce::String& name, juce::String& target, juce::String& link) const
{
    target.clear();
    link.clear();
    const auto found = m_Shortcuts.find(name);
    if (found == m_Shortcuts.end())
        return false;
    target = found->second[0];
    link = found->second[1];
    return true;
}

bool InstallManifest::GetShortcut(const juce::String& name, juce::String& target, juce::String& link) const
{
    if (! GetShortcutText(name, target, link))
        return false;
    // This overload builds its result in a local string, so writing it back over its own input is
    // fine.
    target = Expand(target);
    link = Expand(link);
    return true;
}

// Each bracket is removed on its own and at most once: "<Name" also gives "Name", and "<<Name>>"
// gives "<Name>".
juce::String InstallManifest::StripBrackets(const juce::String& placeholder)
{
    auto name = placeholder;
    if (name.startsWithChar('<'))
        name = name.substring(1);
    if (name.endsWithChar('>'))
        name = name.dropLastCharacters(1);
    return name;
}
