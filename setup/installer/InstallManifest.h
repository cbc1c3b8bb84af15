#pragma once

#include <juce_core/juce_core.h>

#include <map>

/** The Windows setup program's install list: what to stop, which folders, files, shortcuts, registry values,
    firewall rules and program to start, with its placeholders. Parsed on the message thread before the
    installer's thread starts; only read afterwards. */
class InstallManifest
{
public:
    /** The four placeholders the system defines after parsing. An empty value is a failed query. */
    struct SystemFolders
    {
        juce::String programFiles; // "<ProgramFiles>"
        juce::String appData;      // "<AppData>"
        juce::String programGroup; // "<ProgramGroup>"
    };

    /** A placeholder value may name other placeholders; more passes than this is a loop. */
    static constexpr int MaxExpandPasses = 16;

    /** The list built into the setup program. */
    static const char* const BuiltInList;

    /** Empties everything, parses the list, then defines the folder placeholders and "<AppVersion>". */
    void Parse(const juce::String& listText, const SystemFolders& folders);
    void Parse(const SystemFolders& folders) { Parse(BuiltInList, folders); }

    /** Replaces every placeholder until none is left. False, with the reason, for a placeholder that is
        undefined or empty, that expands into itself or that needs more than MaxExpandPasses passes. */
    bool Expand(const juce::String& text, juce::String& result, juce::String& error) const;
    /** The expansion, or the empty text when it fails. */
    juce::String Expand(const juce::String& text) const;

    /** The shortcut's target and link path, expanded; false when the name is unknown. A target or link that
        does not expand is returned empty. */
    bool GetShortcut(const juce::String& name, juce::String& target, juce::String& link) const;
    /** The shortcut's strings as written. */
    bool GetShortcutText(const juce::String& name, juce::String& target, juce::String& link) const;

    const juce::String& GetProductName() const { return m_ProductName; }
    const juce::String& GetProductVersion() const { return m_ProductVersion; }
    const juce::StringPairArray& GetPlaceholders() const { return m_Placeholders; }
    const juce::StringArray& GetStopList() const { return m_StopList; }
    const juce::StringArray& GetFolderList() const { return m_FolderList; }
    const juce::StringArray& GetFileList() const { return m_FileList; }
    const juce::StringArray& GetShortcutList() const { return m_ShortcutList; }
    const juce::StringArray& GetRegistryList() const { return m_RegistryList; }
    const juce::StringArray& GetFirewallList() const { return m_FirewallList; }
    const juce::StringArray& GetLaunchList() const { return m_LaunchList; }
    /** Value path -> value as written (names without regard to case). */
    const juce::StringPairArray& GetRegistryValues() const { return m_Registry; }

    /** "<Name>" -> "Name": the text between the brackets, or the text itself without them. */
    static juce::String StripBrackets(const juce::String& placeholder);

private:
    void _ParseLine(const juce::String& line);

    juce::String m_ProductName;
    juce::String m_ProductVersion;
    juce::StringPairArray m_Placeholders { true };
    // Name as written -> (target, link), unexpanded.
    std::map<juce::String, juce::StringArray> m_Shortcuts;
    juce::StringPairArray m_Registry { true };
    juce::StringArray m_StopList;
    juce::StringArray m_FolderList;
    juce::StringArray m_FileList;
    juce::StringArray m_ShortcutList;
    juce::StringArray m_RegistryList;
    juce::StringArray m_FirewallList;
    juce::StringArray m_LaunchList;
};
