// A whole installation against Windows itself (under Wine): a small payload built into this program as
// resources, written below the test's own folder, registry values under keys of the test's own, links read back
// through the wide interface, the installed stand-in asked to close while its namesake elsewhere runs on. The
// firewall commands are recorded, not run.
#include "setup/installer/WindowsInstaller.h"
#include "setup/installer/windows/EmbeddedPayload.h"
#include "setup/installer/windows/SystemInstallerLayer.h"

#include "foundation/NSLogger.h"
#include "platform/windows/InstallerSystem.h"
#include "tests/setup/InstallerLog.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <iterator>
#include <string>
#include <vector>
#include <chrono>
#include <thread>

#include <windows.h>

#include <shellapi.h>

namespace
{
/** Points the process's temporary folder (TMP and TEMP) at `folder` while it lives. */
class ScopedTempFolder
{
public:
    explicit ScopedTempFolder(const juce::File& folder)
    {
        for (auto* name : { L"TMP", L"TEMP" })
        {
            // GetEnvironmentVariableW returns 0 for a variable that is not set, and the size it
            // needs, not the length, when the buffer is too small; the content is taken only when
            // the length lies between the two.
            wchar_t value[MAX_PATH * 2] = {};
            const DWORD length = GetEnvironmentVariableW(name, value, (DWORD) std::size(value));
            m_Before.push_back(length > 0 && length < std::size(value) ? std::wstring(value) : std::wstring());
            SetEnvironmentVariableW(name, folder.getFullPathName().toWideCharPointer());
        }
    }
    // Puts the variables back by position, so the names must be in the order the constructor used.
    // An empty entry removes the variable, because a null value deletes it.
    ~ScopedTempFolder()
    {
        const wchar_t* names[] = { L"TMP", L"TEMP" };
        for (size_t i = 0; i < m_Before.size(); ++i)
            SetEnvironmentVariableW(names[i], m_Before[i].empty() ? nullptr : m_Before[i].c_str());
    }

private:
    std::vector<std::wstring> m_Before;
};

// Keeps the outcome alone: -1 until the installer reports, then 1 or 0. It is atomic because the
// report may come from the installer's thread while the test holds the object.
struct DoneListener : BaseInstaller::Listener
{
    void OnInstallerProgress(double) override {}
    void OnInstallerDone(bool success) override { result = success ? 1 : 0; }
    std::atomic<int> result { -1 };
};

// Asks the predicate about every 20 ms. It is asked before the clock is looked at, so a condition
// that already holds returns at once. The steady clock keeps the limit right if the system time is
// changed meanwhile.
template <typename Predicate>
bool WaitFor(Predicate predicate, int seconds = 30)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (! predicate())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Compares full paths, not file names, so the tool and its namesake in another folder are told
// apart; case is ignored, as Windows does for paths.
bool IsRunning(const juce::File& program)
{
    for (const auto& running : platform::ListRunningPrograms())
        if (juce::String::fromUTF8(running.program.c_str()).equalsIgnoreCase(program.getFullPathName()))
            return true;
    return false;
}

// Picks the processes by full path as IsRunning does, and gives them 5000 ms. When none runs, the
// list passed on is empty.
void StopAll(const juce::File& program)
{
    std::vector<platform::RunningProgram> ours;
    for (const auto& running : platform::ListRunningPrograms())
        if (juce::String::fromUTF8(running.program.c_str()).equalsIgnoreCase(program.getFullPathName()))
            ours.push_back(running);
    platform::StopPrograms(ours, 5000);
}

// Gives a marker for a value that cannot be read, so a failed comparison shows a missing value
// apart from an empty one.
juce::String Read(const juce::String& valuePath)
{
    std::string value;
    return platform::ReadRegistryString(valuePath.toStdString(), value) ? juce::String::fromUTF8(value.c_str())
                                                                        : juce::String("<missing>");
}

// Runs real installations whose files and registry values all go to places of this test's own, and
// clears them away afterwards. Install does one run, with the firewall commands going to
// m_Commands, and EndStartedTool ends the program that run may have started.
class WindowsSystemInstallTest : public ::testing::Test
{
protected:
    // The process id in the key keeps test programs running at the same time out of each other's
    // registry values.
    WindowsSystemInstallTest()
        : m_Root(juce::File(juce::String::fromUTF8(m_Folder.Path().u8string().c_str()))),
          m_Logger(m_Root.getChildFile("log"), "Ludrin", "1.00.0015"),
          m_Key("SOFTWARE\\TarvikSetupTest-" + juce::String(static_cast<int>(GetCurrentProcessId())))
    {
        // A program folder with characters outside every ANSI code page.
        m_Install = m_Root.getChildFile(juce::CharPointer_UTF8("Korv\xc3\xa4ne \xce\xa9\xe2\x9c\x93"));
    }
    // The tool is stopped first because Windows does not delete the file of a running program, and
    // m_Folder is destroyed after this body. The keys go in both hives, since List writes to both.
    ~WindowsSystemInstallTest() override
    {
        StopAll(m_Install.getChildFile("Tarvik.exe"));
        platform::DeleteRegistryKey(("HKEY_LOCAL_MACHINE\\" + m_Key).toStdString());
        platform::DeleteRegistryKey(("HKEY_CURRENT_USER\\" + m_Key).toStdString());
    }

    // The folders are given as full paths instead of system placeholders, so nothing lands in the
    // real Program Files or Start Menu. The registry paths imitate the real layout below m_Key:
    // the one ending in "CurrentVersion\Run\Dovrel" is thus handled as a Run value without Windows
    // starting anything from it.
    juce::String List() const
    {
        const auto lm = "HKEY_LOCAL_MACHINE\\" + m_Key;
        return "ProductName|Tarvik\n"
               "ProductVersion|2.05.0030\n"
               "AppToStop|Tarvik.exe\n"
               "AppToStop|Dovrel.exe\n"
               "Dir|<InstallDir>|"
               + m_Install.getFullPathName()
               + "\n"
                 "Dir|<FirmwareDir>|"
               + m_Root.getChildFile("AppData\\Korvane\\FirmwareCache").getFullPathName()
               + "\n"
                 "Dir|<StartMenu>|"
               + m_Root.getChildFile("Start Menu\\Tarvik").getFullPathName()
               + "\n"
                 "File|<image.bcd>|<FirmwareDir>\\image.bcd\n"
                 "File|<Dovrel.exe>|<InstallDir>\\Dovrel.exe\n"
                 "File|<Tarvik.exe>|<InstallDir>\\Tarvik.exe\n"
                 "File|<Uninstall.ini>|<InstallDir>\\Uninstall.ini\n"
                 "Shortcut|<Tarvik>|<Tarvik.exe>|<StartMenu>\\Tarvik.lnk\n"
                 "Shortcut|<Uninstall Tarvik>|<Uninstall.exe>|<StartMenu>\\Uninstall Tarvik.lnk\n"
                 "Registry|"
               + lm
               + "\\Korvane\\Dovrel\\Tarvik|<Tarvik.exe>\n"
                 "Registry|"
               + lm
               + "\\Korvane\\Dovrel\\TarvikVersion|<AppVersion>\n"
                 "Registry|"
               + lm
               + "\\Microsoft\\Windows\\CurrentVersion\\Run\\Dovrel|<Dovrel.exe>\n"
                 "Registry|HKEY_CURRENT_USER\\"
               + m_Key
               + "\\Dovrel|<Dovrel.exe>\n"
                 "EnableFirewall|<Tarvik.exe>\n"
                 "EnableFirewall|<Dovrel.exe>\n"
                 "LaunchApp|<Tarvik.exe>";
    }

    /** The tool the installation started, once it runs: it must not outlive the test. */
    void EndStartedTool()
    {
        const auto tool = m_Install.getChildFile("Tarvik.exe");
        // The start is allowed to fail, so there is something to end only if the log reports it.
        if (m_Log.Has("Info", "> Started " + tool.getFullPathName()))
        {
            // Waits until the process can be seen first; stopping too early would find nothing and
            // leave the tool running in the test's folder.
            EXPECT_TRUE(WaitFor([&] { return IsRunning(tool); }));
            StopAll(tool);
            EXPECT_FALSE(IsRunning(tool));
        }
    }

    /** One installation to its end, the firewall commands recorded. */
    int Install()
    {
        // Declared before the installer, so it is still there for as long as the installer may
        // report to it.
        DoneListener listener;
        // This function takes the place of running the command, so the machine's firewall stays as
        // it is, and its return value stands for the command's output.
        auto layer = std::make_unique<SystemInstallerLayer>(
            [this](const juce::String& program, const juce::StringArray& arguments) {
                // Joined with "|" so that the limits of the arguments stay visible: a path with a
                // space in it must still arrive as one item.
                m_Commands.add(program + " " + arguments.joinIntoString("|"));
                return juce::String("recorded");
            });
        WindowsInstaller installer(&listener, std::move(layer),
                                   LoadEmbeddedPayload(g_EmbeddedPayload, g_EmbeddedPayloadCount), List());
        installer.startThread();
        // Waits up to two minutes. If the installer has not reported by then, the result is still
        // -1, which the callers' comparison with 1 rejects.
        EXPECT_TRUE(installer.waitForThreadToExit(120000));
        m_Log.Read(m_Logger);
        return listener.result.load();
    }

    testsupport::TempFolder m_Folder { "windows-system-install" };
    const juce::File m_Root;
    NSLogger m_Logger;
    const juce::String m_Key;
    juce::File m_Install;
    juce::StringArray m_Commands;
    InstallerLog m_Log;
};

TEST_F(WindowsSystemInstallTest, InstallsTheEmbeddedPayloadTwice)
{
    const auto standIn =
        juce::File::getSpecialLocation(juce::File::currentExecutableFile).getSiblingFile("setup_windows_stand_in.exe");
    ASSERT_TRUE(standIn.existsAsFile());
    const auto tool = m_Install.getChildFile("Tarvik.exe");
    const auto decoy = m_Root.getChildFile("Elsewhere\\Tarvik.exe");
    ASSERT_TRUE(tool.getParentDirectory().createDirectory() && standIn.copyFileTo(tool));
    ASSERT_TRUE(decoy.getParentDirectory().createDirectory() && standIn.copyFileTo(decoy));
    juce::ChildProcess installed, namesake;
    ASSERT_TRUE(installed.start(juce::StringArray { tool.getFullPathName() }, 0));
    ASSERT_TRUE(namesake.start(juce::StringArray { decoy.getFullPathName() }, 0));
    // Both must be running before the installation starts, or there would be nothing to close and
    // nothing to spare.
    ASSERT_TRUE(WaitFor([&] { return IsRunning(tool) && IsRunning(decoy); })) << "stand-ins did not start";

    // A temporary folder of this test's own: other tests write batch files into the shared one meanwhile.
    const auto temp = juce::File(m_Folder.Path().string()).getChildFile("Temp");
    ASSERT_TRUE(temp.createDirectory());
    const ScopedTempFolder scopedTemp(temp);
    // Makes sure that JUCE follows the changed variables; otherwise the count of batch files would
    // look into a folder the installation does not use.
    ASSERT_EQ(juce::File::getSpecialLocation(juce::File::tempDirectory), temp);
    const auto batchFilesBefore = temp.findChildFiles(juce::File::findFiles, true, "*.bat").size();

    ASSERT_EQ(Install(), 1) << m_Log.Text();
    EXPECT_TRUE(m_Log.Errors().isEmpty()) << m_Log.Text();

    // The installed stand-in closed when asked (code 0, not ended); its namesake elsewhere runs on.
    EXPECT_TRUE(WaitFor([&] { return ! installed.isRunning(); }));
    EXPECT_EQ(installed.getExitCode(), 0u);
    EXPECT_TRUE(namesake.isRunning());
    // Ended here, as a running decoy would keep the test's folder from being deleted.
    namesake.kill();

    // Files: the embedded bytes, byte for byte.
    juce::MemoryBlock expected, written;
    ASSERT_TRUE(standIn.loadFileAsData(expected) && tool.loadFileAsData(written));
    EXPECT_TRUE(expected == written);
    EXPECT_TRUE(
        m_Install.getChildFile("Uninstall.ini").loadFileAsString().startsWith("[General]\r\nAppName=Tarvik\r\n"));
    EXPECT_TRUE(m_Root.getChildFile("AppData\\Korvane\\FirmwareCache\\image.bcd").existsAsFile());

    // Links, loaded back with their wide targets; the uninstaller's (no target) is not made.
    std::string target;
    ASSERT_TRUE(platform::ReadShellLinkTarget(
        m_Root.getChildFile("Start Menu\\Tarvik\\Tarvik.lnk").getFullPathName().toStdString(), target));
    EXPECT_EQ(juce::String::fromUTF8(target.c_str()), tool.getFullPathName());
    EXPECT_FALSE(m_Root.getChildFile("Start Menu\\Tarvik\\Uninstall Tarvik.lnk").exists());

    const auto lm = "HKEY_LOCAL_MACHINE\\" + m_Key;
    const auto hub = m_Install.getChildFile("Dovrel.exe").getFullPathName();
    EXPECT_EQ(Read(lm + "\\Korvane\\Dovrel\\Tarvik"), tool.getFullPathName());
    EXPECT_EQ(Read(lm + "\\Korvane\\Dovrel\\TarvikVersion"), "2.05.0030");
    // The same hub path is stored in two forms: in quotes below "CurrentVersion\Run", and plain in
    // the next value, which is an ordinary one.
    EXPECT_EQ(Read(lm + "\\Microsoft\\Windows\\CurrentVersion\\Run\\Dovrel"), hub.quoted());
    EXPECT_EQ(Read("HKEY_CURRENT_USER\\" + m_Key + "\\Dovrel"), hub);

    // netsh from the system folder, one argument per item; rules only for the tool, never public.
    const auto netsh = juce::String(platform::GetSystemFolder()) + "\\netsh.exe ";
    // The order counts as well: the old rules are deleted before the new ones are added, and a
    // deletion of "Tarvik" coming later would take the new rules away again.
    const juce::StringArray commands {
        netsh + "advfirewall|firewall|delete|rule|name='Tarvik'",
        netsh + "advfirewall|firewall|delete|rule|name=Tarvik",
        netsh + "advfirewall|firewall|delete|rule|name=Dovrel",
        netsh + "advfirewall|firewall|add|rule|name=Tarvik|dir=in|action=allow|program=" + tool.getFullPathName()
            + "|enable=yes|profile=private,domain|protocol=UDP|localport=10201,10211-10409",
        netsh + "advfirewall|firewall|add|rule|name=Tarvik|dir=in|action=allow|program=" + tool.getFullPathName()
            + "|enable=yes|profile=private,domain|protocol=TCP|localport=10210-10408",
    };
    EXPECT_EQ(m_Commands, commands);

    // The tool starts as the desktop's user, or the log says why it did not.
    const bool started = m_Log.Has("Info", "> Started " + tool.getFullPathName());
    // Either line will do, since a session without a desktop user cannot start the tool; having
    // neither is an error.
    EXPECT_TRUE(started || m_Log.Text().contains("> Not started " + tool.getFullPathName() + ": ")) << m_Log.Text();

    EXPECT_EQ(temp.findChildFiles(juce::File::findFiles, true, "*.bat").size(), batchFilesBefore);
    // Has to come before the log is cleared, because it reads there whether the tool was started.
    EndStartedTool();

    // Over the first installation: a running tool is closed again, files and values replaced.
    ASSERT_TRUE(platform::SetRegistryString((lm + "\\Korvane\\Dovrel\\TarvikVersion").toStdString(), "old"));
    // Both records are emptied so that the comparisons below see the second run alone; otherwise
    // the list would hold ten commands instead of five.
    m_Commands.clear();
    m_Log.Clear(m_Logger);
    ASSERT_EQ(Install(), 1) << m_Log.Text();
    EXPECT_EQ(Read(lm + "\\Korvane\\Dovrel\\TarvikVersion"), "2.05.0030");
    EXPECT_EQ(m_Commands, commands);
    // loadFileAsData appends to the block, so without the reset it would hold the file twice and
    // differ from the expected bytes.
    written.reset();
    ASSERT_TRUE(tool.loadFileAsData(written));
    EXPECT_TRUE(expected == written);
    EndStartedTool();
}

TEST(WindowsSystemFolderTest, TheSystemNamesItsInstallFolders)
{
    for (const auto folder : { platform::InstallFolder::ProgramFiles, platform::InstallFolder::AppData,
                               platform::InstallFolder::CommonPrograms })
    {
        const auto path = platform::GetInstallFolder(folder);
        // More than three characters means more than a bare drive such as "C:\".
        EXPECT_GT(path.size(), 3u);
        // Without a closing separator, callers can append "\name" and not get a doubled one.
        EXPECT_NE(path.back(), '\\');
    }
}

// Quotes each argument, lets Windows take the line apart again and compares the two. The hard
// cases are backslashes before a quote, which must be doubled: "C:\a b\" needs two at its end or
// the closing quote would become part of the text, and two backslashes followed by a quote need
// five, four for the pair and one for the quote.
TEST(WindowsCommandLineTest, ArgumentsComeBackAsTheyWereGiven)
{
    const wchar_t* const cases[] = { L"plain",         L"",
                                     L"with space",    L"program=C:\\Program Files\\x.exe",
                                     L"quote\"inside", L"trailing\\",
                                     L"C:\\a b\\",     L"back\\\\\"quote" };
    for (const auto* argument : cases)
    {
        // The program's name goes first because CommandLineToArgvW reads the first item by simpler
        // rules, without treating backslashes as escapes.
        const auto line = L"prog.exe " + platform::QuoteArgument(argument);
        int count = 0;
        auto** const parsed = CommandLineToArgvW(line.c_str(), &count);
        // Two items, the name and the argument: an empty argument must not vanish, and one with a
        // space must not become two.
        ASSERT_EQ(count, 2);
        EXPECT_EQ(std::wstring(parsed[1]), std::wstring(argument));
        // The array and its strings are one block, so a single LocalFree releases everything.
        LocalFree(parsed);
    }
}

TEST(WindowsCommandLineTest, ACommandPastItsTimeOutIsEnded)
{
    const auto standIn =
        juce::File::getSpecialLocation(juce::File::currentExecutableFile).getSiblingFile("setup_windows_stand_in.exe");
    const auto result = platform::RunCommand(standIn.getFullPathName().toStdString(), {}, 500);
    EXPECT_TRUE(result.started);
    EXPECT_TRUE(result.timedOut);
}
} // namespace
