// A downloaded installer is opened only when it is the listed entry, lies in the current mode's software cache,
// exists, still matches its check value and the hub does not run as administrator.
#include "tests/hub/tray/HubTrayFixture.h"

#include "foundation/WorkingModeMonitor.h"
#include "hub/messages/AppMessageIDs.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

using hubtest::HubTrayTest;

namespace
{
// One name serves the file, its .crc sibling and the release list entry, so a case can break one
// of the three and leave the others matching.
const char* const kInstaller = "TarvikSetup_9.00.0001.dmg";
}

TEST_F(HubTrayTest, OnlyAVerifiedInstallerIsOpened)
{
    struct Case
    {
        const char* name;
        std::function<void(HubTrayTest&)> files; // before the scan
        std::function<void(HubTrayTest&)> after; // after the scan, before the message
        const char* logged;                      // nullptr: the installer opens
    };
    // An empty function tests false, so the loop skips it as the step after the scan; files is
    // called unchecked and has to be set in every row.
    const std::function<void(HubTrayTest&)> none;
    const Case cases[] = {
        { "verified", [](HubTrayTest& t) { t.WriteInstaller(kInstaller); }, none, nullptr },
        { "wrong digest",
          [](HubTrayTest& t) {
              t.WriteInstaller(kInstaller).getSiblingFile(juce::String(kInstaller) + ".crc").replaceWithText("00");
          },
          none, "Check value does not match" },
        { "changed after the scan", [](HubTrayTest& t) { t.WriteInstaller(kInstaller); },
          [](HubTrayTest& t) { t.SoftwareCache().getChildFile(kInstaller).replaceWithText("other bytes"); },
          "Check value does not match" },
        { "name not listed", [](HubTrayTest& t) { t.WriteInstaller(kInstaller, false); }, none, "No listed installer" },
        { "path outside the cache: a link",
          [](HubTrayTest& t) {
              const auto outside = t.m_Folders.GetMakerFolder().getSiblingFile("elsewhere.dmg");
              outside.replaceWithText("installer");
              const auto file = t.WriteInstaller(kInstaller);
              // createSymbolicLink replaces an old link but refuses a regular file, so the written
              // installer goes first.
              file.deleteFile();
              ASSERT_TRUE(outside.createSymbolicLink(file, true));
              // Digest of the link's target, so the check value matches when read through the link
              // and the location remains the ground for refusing.
              file.getSiblingFile(juce::String(kInstaller) + ".crc").replaceWithText(juce::MD5(outside).toHexString());
          },
          none, "Not in the software cache" },
        { "path outside the cache: another mode's", [](HubTrayTest& t) { t.WriteInstaller(kInstaller); },
          [](HubTrayTest& t) {
              // The file stays valid in the cache of mode 1; switching after the scan changes
              // which folder counts as current. The direct call makes the monitor read the marker
              // now instead of at its next tick.
              t.WriteMarker(2);
              WorkingModeMonitor::m_pInstance->timerCallback();
          },
          "Not in the software cache" },
        { "missing file", [](HubTrayTest& t) { t.WriteInstaller(kInstaller); },
          [](HubTrayTest& t) { t.SoftwareCache().getChildFile(kInstaller).deleteFile(); }, "Missing" },
        { "root", [](HubTrayTest& t) { t.WriteInstaller(kInstaller); },
          [](HubTrayTest& t) { t.m_Desktop.administrator = true; }, "Runs as administrator" },
        { "no maker signature", [](HubTrayTest& t) { t.WriteInstaller(kInstaller); },
          [](HubTrayTest& t) { t.m_Desktop.signed_ = false; }, "No maker signature" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (m_Tray != nullptr)
            m_Tray->GetCache().removeChangeListener(&m_Scans);
        m_Tray.reset();
        // Start() waits for a count of 1, which the previous case left behind: without the zero it
        // would return before the new scan ended.
        m_Scans.count = 0;
        // Some rows change the desktop's answers and one leaves mode 2 behind, so both are set
        // back before the folders are filled.
        m_Desktop = {};
        WriteMarker(1);
        WorkingModeMonitor::m_pInstance->timerCallback();
        m_Folders.GetMakerFolder().getSiblingFile("elsewhere.dmg").deleteFile();
        SoftwareCache().deleteRecursively();
        c.files(*this);
        // An ASSERT inside a row's lambda leaves just the lambda, so its failure has to be picked
        // up here.
        if (HasFatalFailure())
            return;
        Start();
        if (c.after)
            c.after(*this);
        // The log grows over all cases, so a refusal shows as one more line: the wrong digest
        // leaves 1, the next case starts from 1 and has to reach 2.
        const int refusals = LogLines("Installer not opened").size();

        m_Tray->OnMessage(std::make_unique<Msg_ReleaseNote_InstallApp>(KC_SoftwareItem::ToolItemID).get());

        const auto lines = LogLines("Installer not opened");
        if (c.logged == nullptr)
        {
            ASSERT_EQ(m_Desktop.opened.size(), 1);
            EXPECT_EQ(m_Desktop.opened[0], SoftwareCache().getChildFile(kInstaller));
            EXPECT_EQ(lines.size(), refusals);
        }
        else
        {
            EXPECT_TRUE(m_Desktop.opened.isEmpty());
            ASSERT_EQ(lines.size(), refusals + 1);
            EXPECT_TRUE(lines[lines.size() - 1].contains(c.logged)) << lines[lines.size() - 1];
        }
    }
}

namespace
{
/** The system's desktop opener behind the fixture's answers to the checks (the tests run as root). */
struct SystemOpener : hubtest::RecordingDesktop
{
    // Forwards to the real opener and leaves the base's list empty; the administrator and
    // signature answers still come from the base.
    bool OpenDocument(const juce::File& file) override
    {
        started = m_System->OpenDocument(file);
        return started;
    }
    bool started = false;
    std::unique_ptr<SysTray::Desktop> m_System = SysTray::CreateSystemDesktop();
};
} // namespace

// An installer's name comes from the download service: the desktop's opener gets it as one argument, and a
// shell never reads it.
TEST_F(HubTrayTest, AnInstallerNameFromTheServerReachesTheOpenerAsData)
{
    const auto bin = m_Home.Path() / "bin";
    const auto argsFile = m_Home.Path() / "opened";
    m_Home.WriteFile("bin/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + argsFile.string() + ".tmp'\n/bin/mv '"
                                         + argsFile.string() + ".tmp' '" + argsFile.string() + "'\n");
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    const std::string oldPath = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    ::setenv("PATH", (bin.string() + ":/usr/bin:/bin").c_str(), 1);

    // Three shell forms, each creating its own file if a shell read the name. The first changes to
    // the home folder before it does, the others would write in the working directory, hence the
    // two places checked below.
    const juce::String name = "TarvikSetup_9.00.0001$(cd&&touch${IFS}pwned)`touch pwned2`;touch pwned3.dmg";
    const auto installer = WriteInstaller(name);
    SystemOpener opener;
    // Start() would hand over the recording desktop, so its steps are repeated here with the
    // forwarding one.
    m_Tray = std::make_unique<SysTray>(m_Settings, m_Folders, &opener);
    m_Tray->GetCache().addChangeListener(&m_Scans);
    ASSERT_TRUE(m_Loop.RunUntil([&] { return m_Scans.count == 1; }));

    m_Tray->OnMessage(std::make_unique<Msg_ReleaseNote_InstallApp>(KC_SoftwareItem::ToolItemID).get());

    // Only a bound that catches a hang: on a loaded 2-core machine the opener's start took more than 10 s.
    const bool opened = m_Loop.RunUntil([&] { return std::filesystem::exists(argsFile); }, 60000);
    ::setenv("PATH", oldPath.c_str(), 1);
    ASSERT_TRUE(opener.started) << "the opener did not start";
    ASSERT_TRUE(opened);
    // One line equal to the whole path means one argument: a split name would give several lines.
    EXPECT_EQ(testsupport::TempFolder::ReadFile(argsFile), installer.getFullPathName().toStdString() + "\n");
    for (const auto* planted : { "pwned", "pwned2", "pwned3" })
    {
        EXPECT_FALSE(std::filesystem::exists(m_Home.Path() / planted)) << planted;
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / planted)) << planted;
    }
}
