// Run by tests/setup/install-ludrin once Ludrin.exe, clicked through on Wine's desktop, has installed into a
// fresh prefix and ended: the files are the embedded ones (the programs this build's), the Start-menu link
// starts the installed tool, the registry holds the tool's, its version's and the hub's values (the Run value
// quoted), the setup program's log shows every step and no error, and the installed tool, started through its link, is running.
#include "platform/windows/InstallerSystem.h"
#include "setup/app/CalvetApplication.h"
#include "tests/setup/InstallerLog.h"
#include "tests/setup/LudrinImage.h"

#include <gtest/gtest.h>

namespace
{
juce::File SystemFolder(platform::InstallFolder folder)
{
    return juce::File(juce::String::fromUTF8(platform::GetInstallFolder(folder).c_str()));
}

juce::File ProgramFolder()
{
    return SystemFolder(platform::InstallFolder::ProgramFiles).getChildFile("Korvane");
}

juce::File InstalledTool()
{
    return ProgramFolder().getChildFile("Tarvik.exe");
}

juce::File InstalledHub()
{
    return ProgramFolder().getChildFile("Dovrel.exe");
}

juce::String ReadValue(const juce::String& valuePath)
{
    std::string value;
    return platform::ReadRegistryString(valuePath.toStdString(), value) ? juce::String::fromUTF8(value.c_str())
                                                                        : juce::String("<missing>");
}

TEST(LudrinInstallationTest, TheFilesAreTheEmbeddedOnesAndTheProgramsThisBuilds)
{
    const LudrinImage ludrin(LudrinImage::BuildFile(LUDRIN_PROGRAM));
    ASSERT_TRUE(ludrin.IsLoaded());
    const auto firmware =
        SystemFolder(platform::InstallFolder::AppData).getChildFile("Korvane").getChildFile("FirmwareCache");
    ASSERT_GT(g_EmbeddedPayloadCount, 0u);
    for (size_t i = 0; i < g_EmbeddedPayloadCount; ++i)
    {
        const juce::String name = g_EmbeddedPayload[i].name;
        const auto installed = (name.endsWith(".bcd") ? firmware : ProgramFolder()).getChildFile(name);
        ASSERT_TRUE(installed.existsAsFile()) << installed.getFullPathName();
        EXPECT_TRUE(FileBytes(installed) == ludrin.Bytes(g_EmbeddedPayload[i])) << installed.getFullPathName();
    }
    struct Program
    {
        juce::File installed;
        const char* built;
    };
    for (const auto& program :
         { Program { InstalledTool(), TARVIK_PROGRAM }, Program { InstalledHub(), DOVREL_PROGRAM } })
        EXPECT_TRUE(FileBytes(program.installed) == FileBytes(LudrinImage::BuildFile(program.built)))
            << program.installed.getFullPathName() << " is not the build's " << program.built;
}

TEST(LudrinInstallationTest, TheStartMenuLinkStartsTheInstalledTool)
{
    const auto link =
        SystemFolder(platform::InstallFolder::CommonPrograms).getChildFile("Tarvik").getChildFile("Tarvik.lnk");
    std::string target;
    ASSERT_TRUE(platform::ReadShellLinkTarget(link.getFullPathName().toStdString(), target)) << link.getFullPathName();
    EXPECT_EQ(juce::String::fromUTF8(target.c_str()), InstalledTool().getFullPathName());
}

TEST(LudrinInstallationTest, TheRegistryHoldsTheToolTheVersionAndTheHubsStart)
{
    struct Value
    {
        const char* path;
        juce::String expected;
    };
    const Value values[] = {
        { "HKEY_LOCAL_MACHINE\\SOFTWARE\\Korvane\\Dovrel\\Tarvik", InstalledTool().getFullPathName() },
        { "HKEY_LOCAL_MACHINE\\SOFTWARE\\Korvane\\Dovrel\\TarvikVersion", "2.05.0030" },
        { "HKEY_LOCAL_MACHINE\\SOFTWARE\\Korvane\\Dovrel\\Dovrel", InstalledHub().getFullPathName() },
        // Quoted: the path holds a space, and the system splits an unquoted one there.
        { "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run\\Dovrel",
          InstalledHub().getFullPathName().quoted() },
    };
    for (const auto& value : values)
        EXPECT_EQ(ReadValue(value.path), value.expected) << value.path;
}

TEST(LudrinInstallationTest, TheLogShowsEveryStepNoErrorAndTheToolStarted)
{
    const auto folder = CalvetApplication::GetDataFolder().getChildFile("Log");
    const auto days = folder.findChildFiles(juce::File::findFiles, false, "*.txt");
    ASSERT_FALSE(days.isEmpty()) << folder.getFullPathName();
    juce::String text;
    for (const auto& day : days)
        text << day.loadFileAsString();
    InstallerLog log;
    log.ReadText(text);

    EXPECT_TRUE(log.Errors().isEmpty()) << log.Text();
    const juce::StringArray steps { "Start installation",
                                    "Stop current application instances",
                                    "Create installation directory",
                                    "Copy files",
                                    "Create shortcuts",
                                    "Setup registry",
                                    "Setup firewalle rules",
                                    "Launch apps",
                                    "Installation completed" };
    juce::StringArray banners;
    for (const auto& banner : log.Banners())
        if (banner.trimCharactersAtEnd("-").trim() != ">")
            banners.add(banner.fromFirstOccurrenceOf("> ", false, false).trimCharactersAtEnd("-").trim());
    EXPECT_EQ(banners.joinIntoString("\n"), steps.joinIntoString("\n")) << log.Text();
    // The tool starts as the desktop's user, or the log says why it did not (Wine's desktop has no shell window).
    const auto tool = InstalledTool().getFullPathName();
    EXPECT_TRUE(log.Has("Info", "> Started " + tool) || log.Text().contains("> Not started " + tool + ": "))
        << log.Text();
}

TEST(LudrinInstallationTest, TheInstalledToolIsRunning)
{
    bool running = false;
    for (const auto& program : platform::ListRunningPrograms())
        running =
            running
            || juce::String::fromUTF8(program.program.c_str()).equalsIgnoreCase(InstalledTool().getFullPathName());
    EXPECT_TRUE(running) << InstalledTool().getFullPathName();
}
} // namespace
