// The program-folder clean-up on a folder of the test's own: which folder counts as the hub's own, what the plan
// hands to the elevated side, and what that side deletes and refuses.
#include <gtest/gtest.h>

#include "hub/installerfix/InstallerFix.h"
#include "hub/installerfix/ProgramFolderDeleter.h"
#include "tests/support/TempFolder.h"

#include <filesystem>

namespace
{
namespace fs = std::filesystem;

/** Records what it is asked to delete, and deletes nothing. */
class RecordingDeleter : public ElevatedDeleter
{
public:
    void DeleteNames(const juce::StringArray& names) override { calls.add(names.joinIntoString("|")); }

    juce::StringArray calls;
};

/** A program folder as former versions and users may leave it: the five kept names (the tool's in capitals), a
    copy of the tool under another name, a log, a subfolder with a file in it, and links to a file and a folder
    outside it. */
class InstallerFixTest : public ::testing::Test
{
protected:
    InstallerFixTest()
    {
        for (const auto* name : { "Dovrel.exe", "TARVIK.EXE", "Uninstall.exe", "Uninstall.ini", "ico.ico",
                                  "Tarvik old.exe", "notes.log", "Sub/OldHelper.exe" })
            m_Folder.WriteFile(std::string("Korvane/") + name, "x");
        m_Folder.WriteFile("outside/precious.txt", "x");
        std::error_code error;
        fs::create_symlink(m_Folder / "outside/precious.txt", m_Folder / "Korvane/file-link", error);
        m_bLinks = ! error;
        fs::create_directory_symlink(m_Folder / "outside", m_Folder / "Korvane/folder-link", error);
        m_bLinks = m_bLinks && ! error;
        if (m_bLinks)
            fs::create_directory_symlink(m_Folder / "outside", m_Folder / "Korvane/Sub/inner-link", error);
        m_bLinks = m_bLinks && ! error;
    }

    juce::File Program() const { return juce::File((m_Folder / "Korvane").string()); }
    juce::File Outside() const { return juce::File((m_Folder / "outside").string()); }
    juce::StringArray Entries() const
    {
        juce::StringArray names;
        for (const auto& entry : Program().findChildFiles(juce::File::findFilesAndDirectories, false, "*"))
            names.add(entry.getFileName());
        names.sort(true);
        return names;
    }
    juce::StringArray Kept() const
    {
        juce::StringArray names { "Dovrel.exe", "ico.ico", "TARVIK.EXE", "Uninstall.exe", "Uninstall.ini" };
        if (m_bLinks)
            names.addArray({ "file-link", "folder-link" });
        names.sort(true);
        return names;
    }

    testsupport::TempFolder m_Folder { "hub-installerfix" };
    bool m_bLinks = false; // where the system lets the test make links
};
} // namespace

TEST_F(InstallerFixTest, EverythingButTheKeptNamesAndLinksIsDeletedWithSubfolders)
{
    RecordingDeleter deleter;
    InstallerFix::RemoveUnknownProgramFiles(Program(), deleter);
    ASSERT_EQ(deleter.calls, juce::StringArray { "notes.log|Sub|Tarvik old.exe" });

    EXPECT_EQ(ProgramFolderDeleter::DeleteListed(Program(), { "notes.log", "Sub", "Tarvik old.exe" }), 0);
    EXPECT_EQ(Entries(), Kept());
    // Nothing behind a link was touched, also not through the one inside the deleted subfolder.
    EXPECT_TRUE(Outside().getChildFile("precious.txt").existsAsFile());

    // The folder is clean now: no call, so no prompt.
    RecordingDeleter again;
    InstallerFix::RemoveUnknownProgramFiles(Program(), again);
    EXPECT_TRUE(again.calls.isEmpty());
    if (! m_bLinks)
        GTEST_SKIP() << "this system made no links: the link cases were not run";
}

TEST_F(InstallerFixTest, OnlyTheRegisteredFolderThatHoldsTheRunningHubIsItsOwn)
{
    const auto hub = Program().getChildFile("Dovrel.exe");
    const auto elsewhere = juce::File((m_Folder / "Downloads/Dovrel.exe").string());
    const struct
    {
        const char* what;
        juce::String registered;
        juce::File running;
        juce::File expected;
    } cases[] {
        { "the registered hub runs", hub.getFullPathName(), hub, Program() },
        { "the value in quotes", "\"" + hub.getFullPathName() + "\"", hub, Program() },
        { "a hub started from another folder", hub.getFullPathName(), elsewhere, {} },
        { "a value pointing elsewhere", elsewhere.getFullPathName(), hub, {} },
        { "a relative value", "Korvane/Dovrel.exe", hub, {} },
        { "no value", "", hub, {} },
        { "a hub at a drive's root",
          juce::File(hub.getFullPathName()).getChildFile("/Dovrel.exe").getFullPathName(),
          juce::File(hub.getFullPathName()).getChildFile("/Dovrel.exe"),
          {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(InstallerFix::ProgramFolder(c.registered, c.running), c.expected);
    }
    if (m_bLinks)
    {
        // A folder reached through a link is no installation's own.
        const auto linked = Program().getChildFile("folder-link");
        EXPECT_EQ(InstallerFix::ProgramFolder(linked.getChildFile("Dovrel.exe").getFullPathName(),
                                              linked.getChildFile("Dovrel.exe")),
                  juce::File());
    }

    // Where nothing is registered (this test's system) there is no folder, so nothing is planned.
    RecordingDeleter deleter;
    InstallerFix::RemoveUnknownProgramFiles(deleter);
    EXPECT_TRUE(deleter.calls.isEmpty());
    EXPECT_EQ(InstallerFix::ProgramFolder(), juce::File());
}

TEST_F(InstallerFixTest, TheDeleterRefusesKeptNamesLinksAndAnythingOutsideTheFolder)
{
    m_Folder.WriteFile("outside.exe", "x");
    const auto outside = juce::File((m_Folder / "outside.exe").string());
    const struct
    {
        const char* what;
        juce::String name;
    } refused[] {
        { "a kept name", "Dovrel.exe" },
        { "a kept name in other letters", "dovrel.EXE" },
        { "a kept name with the dot the system drops", "Dovrel.exe." },
        { "a kept name in its short form", "DOVREL~1.EXE" },
        { "a path up out of the folder", "../outside.exe" },
        { "an absolute path", outside.getFullPathName() },
        { "a file in a subfolder", "Sub/OldHelper.exe" },
        { "a link to a file outside", "file-link" },
        { "a link to a folder outside", "folder-link" },
        { "a command for the interpreter", "notes.log & del *" },
        { "the folder itself", "." },
        { "nothing", "" },
    };
    for (const auto& c : refused)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ProgramFolderDeleter::DeleteListed(Program(), { c.name }), 1);
    }
    EXPECT_TRUE(outside.existsAsFile());
    EXPECT_TRUE(Outside().getChildFile("precious.txt").existsAsFile());
    EXPECT_EQ(Entries().size(), Kept().size() + 3);
    EXPECT_TRUE(Program().getChildFile("Sub/OldHelper.exe").existsAsFile());

    // Planned names go, listed twice or not; without a program folder every name is refused.
    EXPECT_EQ(ProgramFolderDeleter::DeleteListed(Program(), { "notes.log", "Tarvik old.exe", "Tarvik old.exe" }), 0);
    EXPECT_FALSE(Program().getChildFile("notes.log").exists());
    EXPECT_EQ(ProgramFolderDeleter::DeleteListed(juce::File(), { "Sub" }), 1);
    EXPECT_EQ(ProgramFolderDeleter::Run({ ProgramFolderDeleter::Option, "Sub" }), 1);
    EXPECT_TRUE(Program().getChildFile("Sub").isDirectory());
    EXPECT_FALSE(ProgramFolderDeleter::IsRequested({ "Dovrel.exe", ProgramFolderDeleter::Option }));
}
