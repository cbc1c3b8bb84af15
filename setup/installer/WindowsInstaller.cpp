/*
 * Installs the files carried in the payload table as a manifest directs: the list text is parsed
 * once, at construction, and the steps then walk its lists, expanding placeholders into real
 * paths. The manifest says what goes where, the table supplies the bytes, and the layer does the
 * system work such as shortcuts, registry values and firewall rules. RunInstall tries the
 * expansions first, then works from stopping the old programs to launching the new ones. A failed
 * expansion, folder, copy, shortcut or registry write ends the run; trouble in the other steps is
 * only logged.
 */
#include "setup/installer/WindowsInstaller.h"

#include "foundation/NSLogger.h"

namespace
{
constexpr int kBannerWidth = 70;
constexpr int kProgressPauseMs = 100;

// Values an earlier version wrote beside the hub's key.
const char* const kObsoleteValues[] = {
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\Korvane\\DovrelTarvik",
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\Korvane\\DovrelTarvikVersion",
};

// Rules earlier installations made, admitting every port on every network.
const char* const kEarlierRuleNames[] = { "'Tarvik'", "Tarvik", "Dovrel" };

// The device protocol's listening ports, by program; a program not named here listens on nothing.
struct ProgramPorts
{
    // Compared, ignoring case, with the rule name, which is the file name cut before ".exe". A
    // program may have several rows, and each row becomes one rule.
    const char* program;
    const char* protocol;
    const char* ports;
};
const ProgramPorts kListeningPorts[] = {
    { "Tarvik", "UDP", "10201,10211-10409" },
    { "Tarvik", "TCP", "10210-10408" },
};
// The public profile is left out, so these rules open nothing on networks marked public.
const char* const kRuleProfiles = "private,domain";

// The closing backslash keeps "RunOnce" paths from matching.
const char* const kRunKeyPart = "\\CurrentVersion\\Run\\";
} // namespace

// The body must go through m_pLayer, because the layer parameter has already been moved from. The
// folders are filled in before Parse, which takes them together with the list.
WindowsInstaller::WindowsInstaller(Listener* listener, std::unique_ptr<InstallerLayer> layer, PayloadTable payload,
                                   const juce::String& listText)
    : BaseInstaller(listener), m_pLayer(std::move(layer)), m_Payload(std::move(payload))
{
    InstallManifest::SystemFolders folders;
    folders.programFiles = m_pLayer->GetProgramFilesFolder();
    folders.appData = m_pLayer->GetAppDataFolder();
    folders.programGroup = m_pLayer->GetProgramGroupFolder();
    m_Manifest.Parse(listText, folders);
}

WindowsInstaller::~WindowsInstaller()
{
    // The thread uses the layer: it must have ended before the members go.
    waitForThreadToExit(-1);
}

// Nothing is examined ahead: a listed file that the payload table lacks shows up in _CopyFiles,
// which then fails.
bool WindowsInstaller::CheckResources()
{
    return true;
}

bool WindowsInstaller::Prepare()
{
    return true;
}

juce::String WindowsInstaller::GetProductName()
{
    return m_Manifest.GetProductName();
}

juce::String WindowsInstaller::GetProductVersion()
{
    return m_Manifest.GetProductVersion();
}

// Fills a log line with dashes up to 70 characters: "Start installation" gives a head of 21
// characters and so 49 dashes. For a head longer than 70, jmax turns the negative count into 0.
juce::String WindowsInstaller::Banner(const juce::String& title)
{
    const auto head = title.isEmpty() ? juce::String("> ") : "> " + title + " ";
    return head + juce::String::repeatedString("-", juce::jmax(0, kBannerWidth - head.length()));
}

// Either path ends in a single _ReportDone call. After a failure the progress stays at the last
// value reported, since 1.0 comes only from _StartPrograms.
void WindowsInstaller::RunInstall()
{
    _Info(Banner({}));
    _Info(Banner("Start installation"));
    if (! _Install())
    {
        _ReportDone(false);
        return;
    }
    _Info(Banner("Installation completed"));
    _Info(Banner({}));
    _ReportDone(true);
}

bool WindowsInstaller::_Install()
{
    // Every path is known before anything is touched: a placeholder that does not expand stops here.
    if (! _CheckExpansions())
        return false;
    // This has to precede the copying, because Windows does not let the file of a running program
    // be overwritten.
    _StopPrograms();
    // The chain fixes the order and stops at the first failure, without undoing the steps before
    // it. Shortcuts follow the files because a shortcut is made only when its target is on the
    // disk.
    if (! _CreateFolders() || ! _CopyFiles() || ! _CreateShortcuts() || ! _WriteRegistry())
        return false;
    // Firewall and start are not examined: the programs are in place either way.
    _SetFirewallRules();
    _StartPrograms();
    return true;
}

// Expands the texts and drops the results, so that later steps can use the one-argument Expand,
// which hands them no error. An empty result counts as a failure too, so even a registry value
// that expands to nothing ends the installation here.
bool WindowsInstaller::_CheckExpansions()
{
    juce::StringArray texts;
    texts.addArray(m_Manifest.GetFolderList());
    texts.addArray(m_Manifest.GetFileList());
    texts.addArray(m_Manifest.GetFirewallList());
    texts.addArray(m_Manifest.GetLaunchList());
    for (const auto& path : m_Manifest.GetRegistryList())
        texts.add(m_Manifest.GetRegistryValues()[path]);
    // A shortcut without a target is only skipped; its link path must still be sound.
    for (const auto& name : m_Manifest.GetShortcutList())
    {
        juce::String target, link;
        m_Manifest.GetShortcutText(name, target, link);
        texts.add(link);
    }

    for (const auto& text : texts)
    {
        juce::String result, error;
        if (! m_Manifest.Expand(text, result, error))
            return _Fail("> Failed to expand " + text + ": " + error);
        if (result.isEmpty())
            return _Fail("> Failed to expand " + text + ": empty path");
    }
    return true;
}

void WindowsInstaller::_StopPrograms()
{
    _Info(Banner("Stop current application instances"));
    // Only the copies this list installs stop: a program of the same name elsewhere is not ours.
    juce::Array<juce::File> programs;
    // The stop list holds file names and the file list holds destinations. Matching them turns a
    // name into the full paths this setup writes; one name may match several entries, so the inner
    // loop does not end at the first hit.
    for (const auto& name : m_Manifest.GetStopList())
    {
        bool installed = false;
        for (const auto& entry : m_Manifest.GetFileList())
        {
            const auto destination = juce::File::createFileWithoutCheckingPath(m_Manifest.Expand(entry));
            if (destination.getFileName().equalsIgnoreCase(name))
            {
                programs.addIfNotAlreadyThere(destination);
                installed = true;
            }
        }
        if (! installed)
            _Warning("> Not stopped, not installed by this setup: " + name);
    }
    // The returned lines are logged but not judged, so this step cannot fail the installation.
    if (! programs.isEmpty())
        for (const auto& line : m_pLayer->StopPrograms(programs, StopGraceMs))
            _Info(line);
    _Info("> Done");
    _Progress(0.1);
}

bool WindowsInstaller::_CreateFolders()
{
    _Info(Banner("Create installation directory"));
    for (const auto& entry : m_Manifest.GetFolderList())
    {
        const auto path = m_Manifest.Expand(entry);
        // createDirectory also makes missing parent folders, so a nested folder need not be listed
        // after its parent.
        const auto folder = juce::File::createFileWithoutCheckingPath(path);
        // Whatever already stands there, folder or file, is left alone.
        if (! folder.exists() && ! folder.createDirectory().wasOk())
            return _Fail("> Failed to create " + path);
    }
    _Info("> Done");
    _Progress(0.2);
    return true;
}

bool WindowsInstaller::_CopyFiles()
{
    _Info(Banner("Copy files"));
    const auto& files = m_Manifest.GetFileList();
    for (int i = 0; i < files.size(); ++i)
    {
        const auto& entry = files[i];
        const auto destination = juce::File::createFileWithoutCheckingPath(m_Manifest.Expand(entry));
        const auto name = InstallManifest::StripBrackets(entry);
        const void* bytes = nullptr;
        size_t size = 0;
        // The lookup uses what StripBrackets leaves of the entry, and its case must match the
        // table's name.
        if (! m_Payload(name, bytes, size))
            return _Fail("> Failed to get binary data for " + entry);
        // JUCE writes the data to a temporary file and then swaps it in, so a failed write does
        // not leave a half-written program.
        if (! destination.replaceWithData(bytes, size))
            return _Fail("> Failed to copy " + name);
        // Copying covers 0.3 to just under 0.9: three files report 0.3, 0.5 and 0.7. An empty list
        // never gets here, so there is no division by zero.
        _Progress(0.3 + 0.6 * i / files.size());
    }
    _Info("> Done");
    return true;
}

bool WindowsInstaller::_CreateShortcuts()
{
    _Info(Banner("Create shortcuts"));
    for (const auto& name : m_Manifest.GetShortcutList())
    {
        juce::String targetText, linkText;
        m_Manifest.GetShortcutText(name, targetText, linkText);
        const auto link = m_Manifest.Expand(linkText);
        juce::String target, why;
        // When the expansion succeeds but yields nothing, there may be no reason in why, hence the
        // "empty" in the message.
        if (! m_Manifest.Expand(targetText, target, why) || target.isEmpty())
        {
            _Warning("> Skipped " + link + ": no target (" + (why.isEmpty() ? "empty" : why) + ")");
            continue;
        }
        if (! juce::File::createFileWithoutCheckingPath(target).existsAsFile())
        {
            _Warning("> Skipped " + link + ": its target " + target + " does not exist");
            continue;
        }
        juce::String error;
        // Unlike the two skips above, a failure to create the link ends the installation.
        if (! m_pLayer->CreateShortcut(target, link, error))
            return _Fail("> Failed to create " + link + (error.isEmpty() ? juce::String() : " (" + error + ")"));
    }
    _Info("> Done");
    _Progress(0.9);
    return true;
}

// A Run value is a command line, so an unquoted path such as C:\Program Files\x.exe could be split
// at the space. Values that already start with a quote, and values under other keys, pass
// unchanged.
juce::String WindowsInstaller::RegistryText(const juce::String& valuePath, const juce::String& value)
{
    if (valuePath.containsIgnoreCase(kRunKeyPart) && ! value.startsWithChar('"'))
        return value.quoted();
    return value;
}

bool WindowsInstaller::_WriteRegistry()
{
    _Info(Banner("Setup registry"));
    for (const auto& path : m_Manifest.GetRegistryList())
    {
        const auto value = RegistryText(path, m_Manifest.Expand(m_Manifest.GetRegistryValues()[path]));
        if (! m_pLayer->SetRegistryValue(path, value))
            return _Fail("> Failed to set " + path);
    }
    _Progress(0.95);
    // The results are ignored: a value that is already gone is no reason to fail.
    for (const auto* obsolete : kObsoleteValues)
        m_pLayer->DeleteRegistryValue(obsolete);
    _Info("> Done");
    return true;
}

// "Tarvik" gets two rules, one for UDP and one for TCP; a name without a row in the table gets an
// empty list, which the caller only logs.
std::vector<InstallerLayer::FirewallRule> WindowsInstaller::FirewallRulesFor(const juce::String& name,
                                                                             const juce::String& program)
{
    std::vector<InstallerLayer::FirewallRule> rules;
    for (const auto& ports : kListeningPorts)
        if (name.equalsIgnoreCase(ports.program))
            rules.push_back({ name, program, ports.protocol, ports.ports, kRuleProfiles });
    return rules;
}

// The cut is made at the first ".exe", in any case; a name without it is kept whole.
juce::String WindowsInstaller::_RuleName(const juce::String& entry)
{
    // "<Tarvik.exe>" -> "Tarvik"
    const auto name = InstallManifest::StripBrackets(entry);
    const int exe = name.indexOfIgnoreCase(".exe");
    return exe >= 0 ? name.substring(0, exe) : name;
}

void WindowsInstaller::_SetFirewallRules()
{
    _Info(Banner("Setup firewalle rules"));
    juce::StringArray names;
    for (const auto* earlier : kEarlierRuleNames)
        names.add(earlier);
    for (const auto& entry : m_Manifest.GetFirewallList())
        names.addIfNotAlreadyThere(_RuleName(entry));
    // All removals come before the first addition: new rules reuse these names, so removing later
    // would delete them again. It also keeps repeated installations from piling up duplicates.
    for (const auto& name : names)
        _Info(m_pLayer->RemoveFirewallRules(name));

    for (const auto& entry : m_Manifest.GetFirewallList())
    {
        const auto name = _RuleName(entry);
        const auto rules = FirewallRulesFor(name, m_Manifest.Expand(entry));
        if (rules.empty())
            _Info("> No inbound rule for " + name + ": it listens on no port");
        for (const auto& rule : rules)
            _Info(m_pLayer->AddFirewallRule(rule));
    }
    _Info("> Done");
    _Progress(0.98);
}

void WindowsInstaller::_StartPrograms()
{
    _Info(Banner("Launch apps"));
    for (const auto& entry : m_Manifest.GetLaunchList())
    {
        const auto path = m_Manifest.Expand(entry);
        const auto program = juce::File::createFileWithoutCheckingPath(path);
        // A launch entry whose file is not on the disk is passed over without a log line.
        if (path.isEmpty() || ! program.existsAsFile())
            continue;
        juce::String error;
        // A program that does not start is only a warning, and the loop goes on to the next one.
        if (m_pLayer->StartAsDesktopUser(program, error))
            _Info("> Started " + path);
        else
            _Warning("> Not started " + path + ": " + error);
    }
    _Progress(1.0);
}

void WindowsInstaller::_Progress(double progress)
{
    _ReportProgress(progress);
    juce::Thread::sleep(kProgressPauseMs);
}

void WindowsInstaller::_Info(const juce::String& text)
{
    NSLogger::Write(NSLogger::LevelInfo, text, {}, {});
}

void WindowsInstaller::_Warning(const juce::String& text)
{
    NSLogger::Write(NSLogger::LevelWarning, text, {}, {});
}

// Returns false so that a step can log its error and leave in one statement.
bool WindowsInstaller::_Fail(const juce::String& text)
{
    NSLogger::Write(NSLogger::LevelError, text, {}, {});
    return false;
}
