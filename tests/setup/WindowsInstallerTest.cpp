// The Windows installer's steps against a recording layer: the log's banners and lines, the progress, what lands
// where, and each failure's log line and result.
#include "setup/installer/WindowsInstaller.h"

#include "foundation/NSLogger.h"
#include "tests/setup/InstallerLog.h"
#include "tests/setup/RecordingInstallerLayer.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <utility>

namespace
{
// Paths use the host's separator so that the folders are real on every system; registry paths keep "\".
const char* const kList = "ProductName|Tarvik\n"
                          "ProductVersion|9.99.0001\n"
                          "AppToStop|Tarvik.exe\n"
                          "AppToStop|Dovrel.exe\n"
                          "AppToStop|Other.exe\n"
                          "Dir|<InstallDir>|<ProgramFiles>/Korvane\n"
                          "Dir|<FirmwareDir>|<AppData>/Korvane/FirmwareCache\n"
                          "Dir|<StartMenu>|<ProgramGroup>/Tarvik\n"
                          "File|<image.bcd>|<FirmwareDir>/image.bcd\n"
                          "File|<Dovrel.exe>|<InstallDir>/Dovrel.exe\n"
                          "File|<Tarvik.exe>|<InstallDir>/Tarvik.exe\n"
                          "File|<Uninstall.ini>|<InstallDir>/Uninstall.ini\n"
                          "Shortcut|<Tarvik>|<Tarvik.exe>|<StartMenu>/Tarvik.lnk\n"
                          "Shortcut|<Uninstall Tarvik>|<Uninstall.exe>|<StartMenu>/Uninstall Tarvik.lnk\n"
                          "Registry|HKEY_LOCAL_MACHINE\\SOFTWARE\\Korvane\\Dovrel\\Tarvik|<Tarvik.exe>\n"
                          "Registry|HKEY_LOCAL_MACHINE\\SOFTWARE\\Korvane\\Dovrel\\TarvikVersion|<AppVersion>\n"
                          "Registry|HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run\\Dovrel|"
                          "<Dovrel.exe>\n"
                          "EnableFirewall|<Tarvik.exe>\n"
                          "EnableFirewall|<Dovrel.exe>\n"
                          "LaunchApp|<Tarvik.exe>";

// Must stay equal to the Run path in kList: the tests use it to look the value up, to plant an old
// one and to make its writing fail.
const char* const kRunValue = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run\\Dovrel";

// Splits the list at its line breaks and rebuilds it with the host's separator: on Windows
// "<ProgramFiles>/Korvane" becomes "<ProgramFiles>\Korvane", and where the separator is "/" the
// text comes back unchanged.
juce::String HostList(juce::String text)
{
    juce::StringArray lines;
    for (auto line : juce::StringArray::fromTokens(text, "\n", ""))
        lines.add(line.startsWith("Registry") ? line : line.replace("/", juce::File::getSeparatorString()));
    return lines.joinIntoString("\n");
}

// Keeps what the installer reports while its thread runs. The progress list needs the mutex
// because a vector cannot be appended to and read at once; the tests read it without the lock,
// which holds only because Install has waited for the thread's end.
struct RecordingListener : BaseInstaller::Listener
{
    void OnInstallerProgress(double progress) override
    {
        const std::lock_guard<std::mutex> lock(mutex);
        progresses.push_back(progress);
    }
    void OnInstallerDone(bool success) override
    {
        result = success ? 1 : 0;
        ++doneCount;
    }
    std::mutex mutex;
    std::vector<double> progresses;
    // -1 until the installer reports its end, then 1 for success or 0 for failure, so a run that
    // never reported differs from a failed one.
    std::atomic<int> result { -1 };
    // Counted apart from the result, so that a second report would show even if it carried the
    // same outcome.
    std::atomic<int> doneCount { 0 };
};

// Gives each test a folder of its own with the log, the registry file and a "system" folder, and
// runs installations in it through Install. Several runs in one test share all three, which is
// what lets a second installation meet the first one's files and values.
class WindowsInstallerTest : public ::testing::Test
{
protected:
    WindowsInstallerTest()
        : m_Root(juce::File(m_Folder.Path().string())), m_Logger(m_Root.getChildFile("log"), "Ludrin", "1.00.0015")
    {
        // The sizes leave out the literal's closing zero: kImage takes 9 bytes as an array, but 8
        // go into the payload. Otherwise the installed files would carry a trailing zero byte.
        m_Payload = { { "image.bcd", kImage, sizeof kImage - 1 },
                      { "Dovrel.exe", kHub, sizeof kHub - 1 },
                      { "Tarvik.exe", kTool, sizeof kTool - 1 },
                      { "Uninstall.ini", kIni, sizeof kIni - 1 } };
    }

    /** One installation to its end; the layer is given back for inspection. */
    std::unique_ptr<RecordingInstallerLayer> Install(std::unique_ptr<RecordingInstallerLayer> layer,
                                                     const juce::String& list = HostList(kList))
    {
        // Taken before the layer is moved into the installer; it may be used only while the
        // installer lives, hence the inner block around both.
        auto* const recorder = layer.get();
        m_Listener = std::make_unique<RecordingListener>();
        {
            WindowsInstaller installer(m_Listener.get(), std::move(layer), PayloadTable(m_Payload), list);
            // Both checks are made before the thread starts, also in the tests that expect a
            // failure: the faults they arrange have to surface in the run itself, through the log
            // and the listener.
            EXPECT_TRUE(installer.CheckResources() && installer.Prepare());
            EXPECT_EQ(installer.GetProductName(), "Tarvik");
            installer.startThread();
            // The wait must come before the copy below, as the thread writes to the same lists
            // until it ends. The copy names the same registry file, so ReadRegistry on it still
            // gives the stored values.
            EXPECT_TRUE(installer.waitForThreadToExit(60000));
            // The layer goes with the installer: a copy of what it recorded stays.
            m_Recorded = std::make_unique<RecordingInstallerLayer>(*recorder);
        }
        // Each call makes a new listener, so exactly one report is expected however many
        // installations a test runs.
        EXPECT_EQ(m_Listener->doneCount.load(), 1);
        m_Log.Read(m_Logger);
        return std::move(m_Recorded);
    }

    // The same two paths every time: a layer made later in a test finds the registry and folders
    // that an earlier one left.
    std::unique_ptr<RecordingInstallerLayer> NewLayer()
    {
        return std::make_unique<RecordingInstallerLayer>(m_Root.getChildFile("system"),
                                                         m_Root.getChildFile("registry.txt"));
    }

    // Takes "/" on every host, since JUCE turns it into the host's separator. An empty path gives
    // the "system" folder itself.
    juce::File Installed(const juce::String& relative) const
    {
        return m_Root.getChildFile("system").getChildFile(relative);
    }

    // Four different texts, so that a file written from the wrong payload entry is noticed when
    // its content is compared.
    static constexpr char kImage[] = "firmware";
    static constexpr char kHub[] = "hub program";
    static constexpr char kTool[] = "tool program";
    static constexpr char kIni[] = "[General]\r\n";

    // The order of these members matters, as they are built from top to bottom and destroyed in
    // reverse: m_Root takes its path from m_Folder, and m_Logger its log folder from m_Root.
    testsupport::TempFolder m_Folder { "windows-installer" };
    const juce::File m_Root;
    NSLogger m_Logger;
    std::vector<PayloadTable::Entry> m_Payload;
    std::unique_ptr<RecordingListener> m_Listener;
    std::unique_ptr<RecordingInstallerLayer> m_Recorded;
    InstallerLog m_Log;
    std::pair<juce::String, juce::String> m_ListEdit; // a change to the list: from, to
};

TEST_F(WindowsInstallerTest, AFullInstallationWritesEveryStepAndStartsTheTool)
{
    auto layer = NewLayer();
    const auto tool = Installed("Program Files/Korvane/Tarvik.exe");
    const auto decoy = Installed("Elsewhere/Tarvik.exe");
    // One process for each outcome: the tool closes when asked, the decoy has the tool's file name
    // in another folder, and the hub does not close and has to be ended. The checks below rely on
    // this order.
    layer->processes = { { tool, true, {} },
                         { decoy, true, {} },
                         { Installed("Program Files/Korvane/Dovrel.exe"), false, {} } };
    const auto done = Install(std::move(layer));

    EXPECT_EQ(m_Listener->result.load(), 1);
    // The failure cases further down show where some of these belong: 0.1 is the last value when a
    // folder cannot be made, 0.3 when the second file fails, 0.75 when a shortcut fails and 0.9
    // when a registry value does.
    const std::vector<double> progresses { 0.1, 0.2, 0.3, 0.45, 0.6, 0.75, 0.9, 0.95, 0.98, 1.0 };
    // Ends the test on a different count, as the loop below would otherwise read past the end of
    // the shorter list.
    ASSERT_EQ(m_Listener->progresses.size(), progresses.size());
    for (size_t i = 0; i < progresses.size(); ++i)
        EXPECT_NEAR(m_Listener->progresses[i], progresses[i], 1e-9) << i;

    const juce::StringArray banners {
        "> --------------------------------------------------------------------",
        "> Start installation -------------------------------------------------",
        "> Stop current application instances ---------------------------------",
        "> Create installation directory --------------------------------------",
        "> Copy files ---------------------------------------------------------",
        "> Create shortcuts ---------------------------------------------------",
        "> Setup registry -----------------------------------------------------",
        "> Setup firewalle rules ----------------------------------------------",
        "> Launch apps --------------------------------------------------------",
        "> Installation completed ---------------------------------------------",
        "> --------------------------------------------------------------------",
    };
    EXPECT_EQ(m_Log.Banners(), banners);
    // With the log equal to this list, the width of 70 characters checked here holds for the
    // logged banners as well.
    for (const auto& banner : banners)
        EXPECT_EQ(banner.length(), 70);
    EXPECT_TRUE(m_Log.Errors().isEmpty()) << m_Log.Text();

    // Only the installed programs stop; the tool's namesake elsewhere runs on.
    EXPECT_EQ(done->stopGraceMs, 10000);
    EXPECT_EQ(done->processes[0].fate, "closed");
    EXPECT_EQ(done->processes[1].fate, "");
    EXPECT_EQ(done->processes[2].fate, "ended");
    // Other.exe is named by an AppToStop line but by no File line, so there is no installed path
    // to stop it at.
    EXPECT_TRUE(m_Log.Has("Warning", "> Not stopped, not installed by this setup: Other.exe"));

    EXPECT_EQ(tool.loadFileAsString(), kTool);
    EXPECT_EQ(Installed("AppData/Korvane/FirmwareCache/image.bcd").loadFileAsString(), kImage);
    EXPECT_EQ(Installed("Program Files/Korvane/Uninstall.ini").loadFileAsString(), kIni);

    // The uninstaller is not part of the payload: its link is skipped, not made empty.
    ASSERT_EQ(done->links.size(), 1u);
    EXPECT_EQ(done->links[0].target, tool.getFullPathName());
    EXPECT_EQ(done->links[0].path, Installed("Start Menu/Tarvik/Tarvik.lnk").getFullPathName());
    EXPECT_TRUE(m_Log.Has("Warning", "> Skipped "
                                         + Installed("Start Menu/Tarvik/Uninstall Tarvik.lnk").getFullPathName()
                                         + ": no target (<Uninstall.exe> is not defined)"));

    const auto registry = done->ReadRegistry();
    EXPECT_EQ(registry.at("HKEY_LOCAL_MACHINE\\SOFTWARE\\Korvane\\Dovrel\\Tarvik"), tool.getFullPathName());
    EXPECT_EQ(registry.at("HKEY_LOCAL_MACHINE\\SOFTWARE\\Korvane\\Dovrel\\TarvikVersion"), "9.99.0001");
    // The Run value is quoted, unlike the plain path stored for the tool: Windows runs it as a
    // command line, where the space in "Program Files" could otherwise end the program's name.
    EXPECT_EQ(registry.at(kRunValue), Installed("Program Files/Korvane/Dovrel.exe").getFullPathName().quoted());
    // These are the paths of the two Korvane values without the last separator, "DovrelTarvik" for
    // "Dovrel\Tarvik"; the Run value has no such counterpart.
    EXPECT_EQ(done->deletedValues, juce::StringArray("HKEY_LOCAL_MACHINE\\SOFTWARE\\Korvane\\DovrelTarvik",
                                                     "HKEY_LOCAL_MACHINE\\SOFTWARE\\Korvane\\DovrelTarvikVersion"));

    // Earlier rules go by name; new ones admit only the tool, only its protocol's ports, never on public networks.
    EXPECT_EQ(done->removedRules, juce::StringArray("'Tarvik'", "Tarvik", "Dovrel"));
    // Two EnableFirewall lines still give two rules for the tool, one per protocol, and none for
    // the hub.
    ASSERT_EQ(done->addedRules.size(), 2u);
    for (const auto& rule : done->addedRules)
    {
        EXPECT_EQ(rule.name, "Tarvik");
        EXPECT_EQ(rule.program, tool.getFullPathName());
        EXPECT_EQ(rule.profiles, "private,domain");
    }
    EXPECT_EQ(done->addedRules[0].protocol + " " + done->addedRules[0].ports, "UDP 10201,10211-10409");
    EXPECT_EQ(done->addedRules[1].protocol + " " + done->addedRules[1].ports, "TCP 10210-10408");
    EXPECT_TRUE(m_Log.Has("Info", "> No inbound rule for Dovrel: it listens on no port"));

    EXPECT_EQ(done->started, juce::Array<juce::File>({ tool }));
    EXPECT_TRUE(m_Log.Has("Info", "> Started " + tool.getFullPathName()));
}

TEST_F(WindowsInstallerTest, ASecondInstallationReplacesFilesAndValues)
{
    // The first run fills the folders and the registry file that the second one has to replace.
    Install(NewLayer());
    // Longer than the new content on purpose: if the file were overwritten in place without being
    // cut, the old tail would remain and the comparison would fail.
    Installed("Program Files/Korvane/Tarvik.exe").replaceWithText("an older, longer tool program");
    auto layer = NewLayer();
    // Goes straight into the shared registry file, so the installer meets it as an earlier value.
    // It has no quotes, so the check below also shows that the quoted form replaces it.
    layer->SetRegistryValue(kRunValue, "C:\\old path\\Dovrel.exe");
    // The form without the separator, which the installation deletes and does not write again.
    layer->SetRegistryValue("HKEY_LOCAL_MACHINE\\SOFTWARE\\Korvane\\DovrelTarvik", "old");
    const auto done = Install(std::move(layer));
    EXPECT_EQ(m_Listener->result.load(), 1);
    EXPECT_EQ(Installed("Program Files/Korvane/Tarvik.exe").loadFileAsString(), kTool);
    const auto registry = done->ReadRegistry();
    EXPECT_EQ(registry.at(kRunValue), Installed("Program Files/Korvane/Dovrel.exe").getFullPathName().quoted());
    EXPECT_EQ(registry.count("HKEY_LOCAL_MACHINE\\SOFTWARE\\Korvane\\DovrelTarvik"), 0u);
}

TEST_F(WindowsInstallerTest, WithoutADesktopTheToolIsNotStartedAndTheInstallationSucceeds)
{
    auto layer = NewLayer();
    layer->desktopAvailable = false;
    const auto done = Install(std::move(layer));
    EXPECT_EQ(m_Listener->result.load(), 1);
    EXPECT_TRUE(done->started.isEmpty());
    // The reason at the end is the text the layer gave as its error. The line is a warning, and
    // the result above stays a success.
    EXPECT_TRUE(m_Log.Has("Warning", "> Not started " + Installed("Program Files/Korvane/Tarvik.exe").getFullPathName()
                                         + ": no desktop"));
}

TEST_F(WindowsInstallerTest, EachFailureStopsTheRunWithItsLogLine)
{
    // One way to fail: arrange prepares the layer, the folders or the list before the run, and
    // errorLine builds the one error expected after it. A lastProgress of -1 means that no
    // progress was reported at all.
    struct Case
    {
        const char* what;
        std::function<void(RecordingInstallerLayer&)> arrange;
        std::function<juce::String()> errorLine;
        double lastProgress;
    };
    const auto toolLink = [this] { return Installed("Start Menu/Tarvik/Tarvik.lnk").getFullPathName(); };
    const Case cases[] = {
        { "a folder cannot be created",
          [this](RecordingInstallerLayer&) { Installed("AppData").replaceWithText("a file in the way"); },
          [this] { return "> Failed to create " + Installed("AppData/Korvane/FirmwareCache").getFullPathName(); },
          0.1 },
        { "a payload file cannot be written",
          [this](RecordingInstallerLayer&) {
              // The folder has to exist before the blocker can be written into it. The edited list
              // then sends Dovrel.exe below that file, so the folder step still succeeds and the
              // copy is what fails.
              Installed("Program Files/Korvane").createDirectory();
              Installed("Program Files/Korvane/blocker").replaceWithText("a file, not a folder");
              m_ListEdit = { "<InstallDir>/Dovrel.exe", "<InstallDir>/blocker/Dovrel.exe" };
          },
          [] { return juce::String("> Failed to copy Dovrel.exe"); }, 0.3 },
        { "a shortcut cannot be saved",
          [toolLink](RecordingInstallerLayer& layer) { layer.failingLinks.add(toolLink()); },
          [toolLink] { return "> Failed to create " + toolLink() + " (refused)"; }, 0.75 },
        { "a registry value cannot be set", [](RecordingInstallerLayer& layer) { layer.failingValues.add(kRunValue); },
          [] { return juce::String("> Failed to set ") + kRunValue; }, 0.9 },
        { "the program files folder is unknown", [](RecordingInstallerLayer& layer) { layer.programFiles.clear(); },
          [] { return juce::String("> Failed to expand <InstallDir>: <ProgramFiles> is empty"); }, -1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Removes what the previous case installed or put in the way. The registry file lies
        // beside this folder and is kept from case to case.
        Installed("").deleteRecursively();
        Installed("").createDirectory();
        auto layer = NewLayer();
        // Reset before arrange, which may set it, and read after arrange; in another order a case
        // would run with the previous case's list or without its own change.
        m_ListEdit = {};
        c.arrange(*layer);
        auto list = juce::String(kList);
        // Replaced before HostList runs, since both halves of the edit are written with "/".
        if (m_ListEdit.first.isNotEmpty())
            list = list.replace(m_ListEdit.first, m_ListEdit.second);
        list = HostList(list);
        const auto done = Install(std::move(layer), list);
        EXPECT_EQ(m_Listener->result.load(), 0);
        // The whole list is compared, so a second error after the first would fail too. On a
        // mismatch the remaining cases are not run.
        ASSERT_EQ(m_Log.Errors(), juce::StringArray(c.errorLine())) << m_Log.Text();
        EXPECT_FALSE(m_Log.Has("Info", WindowsInstaller::Banner("Installation completed")));
        EXPECT_NEAR(m_Listener->progresses.empty() ? -1.0 : m_Listener->progresses.back(), c.lastProgress, 1e-9);
        EXPECT_TRUE(done->started.isEmpty());
        // Holds in all five cases because the firewall rules come after the registry values, the
        // latest step that is made to fail here.
        EXPECT_TRUE(done->addedRules.empty());
        // Without this the next case would also find this case's error and fail its comparison.
        m_Log.Clear(m_Logger);
    }
}

TEST_F(WindowsInstallerTest, APlaceholderThatDoesNotExpandTouchesNothing)
{
    // The replaced text holds no separator, so it is found after HostList on every host.
    auto list = juce::String(HostList(kList)).replace("Dir|<StartMenu>|<ProgramGroup>", "Dir|<StartMenu>|<Nowhere>");
    auto layer = NewLayer();
    // Planted so that its empty fate proves the point: the list is expanded before programs are
    // stopped, and a bad placeholder leaves a running tool alone.
    layer->processes = { { Installed("Program Files/Korvane/Tarvik.exe"), true, {} } };
    const auto done = Install(std::move(layer), list);
    EXPECT_EQ(m_Listener->result.load(), 0);
    EXPECT_TRUE(m_Listener->progresses.empty());
    EXPECT_EQ(done->processes[0].fate, "");
    EXPECT_FALSE(Installed("Program Files").exists());
    EXPECT_EQ(m_Log.Errors().size(), 1) << m_Log.Text();
    // With no errors logged, JUCE's StringArray gives an empty string for index 0, so this check
    // fails instead of reading out of range.
    EXPECT_TRUE(m_Log.Errors()[0].endsWith(": <Nowhere> is not defined"));
}

TEST_F(WindowsInstallerTest, APayloadMissingFromTheTableFails)
{
    // Takes out the second entry, Dovrel.exe, while the list still asks for it.
    m_Payload.erase(m_Payload.begin() + 1);
    Install(NewLayer());
    EXPECT_EQ(m_Listener->result.load(), 0);
    EXPECT_EQ(m_Log.Errors(), juce::StringArray("> Failed to get binary data for <Dovrel.exe>"));
    // Tarvik.exe follows Dovrel.exe in the list, so its absence shows that copying ended at the
    // first missing payload.
    EXPECT_FALSE(Installed("Program Files/Korvane/Tarvik.exe").exists());
}
} // namespace
