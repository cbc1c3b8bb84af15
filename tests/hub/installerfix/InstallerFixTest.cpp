#include <gtest/gtest.h>

#include "hub/installerfix/InstallerFix.h"
#include "hub/installerfix/ProgramFolderDeleter.h"
#include "tests/support/TempFolder.h"

namespace
{
/** Records what it is asked to delete, and deletes nothing. */
class RecordingDeleter : public ElevatedDeleter
{
public:
    void DeleteNames(const juce::StringArray& names) override { calls.add(names.joinIntoString("|")); }

    juce::StringArray calls;
};

/** A program folder as a former version may leave it: the five kept names (one in capitals), an obsolete file,
    an unknown file and a subfolder with a file in it. */
class InstallerFixTest : public ::testing::Test
{
protected:
    InstallerFixTest()
    {
        for (const auto* name : { "Dovrel.exe", "TARVIK.EXE", "Uninstall.exe", "Uninstall.ini", "ico.ico",
                                  "OldHelper.exe", "notes.log", "Sub/OldHelper.exe" })
            m_Folder.WriteFile(std::string("Korvane/") + name, "x");
    }

    juce::File Program() const { return juce::File((m_Folder / "Korvane").string()); }
    juce::StringArray Entries() const
    {
        juce::StringArray names;
        for (const auto& entry : Program().findChildFiles(juce::File::findFilesAndDirectories, false, "*"))
            names.add(entry.getFileName());
        names.sort(true);
        return names;
    }

    testsupport::TempFolder m_Folder { "hub-installerfix" };
    // A table of a test's own: the product has no obsolete names so far. "Tarvik.exe" and "sub" must never go.
    const juce::StringArray m_Table { "oldhelper.exe", "Tarvik.exe", "Sub" };
};
} // namespace

TEST_F(InstallerFixTest, OnlyTheObsoleteFileOfTheTableIsHandedToTheDeleter)
{
    RecordingDeleter deleter;
    InstallerFix::RemoveUnknownProgramFiles(Program(), m_Table, deleter);
    ASSERT_EQ(deleter.calls, juce::StringArray { "OldHelper.exe" });

    EXPECT_EQ(ProgramFolderDeleter::DeleteListed(Program(), { "OldHelper.exe" }, m_Table), 0);
    EXPECT_EQ(Entries(), (juce::StringArray { "Dovrel.exe", "ico.ico", "notes.log", "Sub", "TARVIK.EXE",
                                              "Uninstall.exe", "Uninstall.ini" }));
    EXPECT_TRUE(Program().getChildFile("Sub/OldHelper.exe").existsAsFile());

    // The folder is clean now: no call, so no prompt.
    RecordingDeleter again;
    InstallerFix::RemoveUnknownProgramFiles(Program(), m_Table, again);
    EXPECT_TRUE(again.calls.isEmpty());
}

TEST_F(InstallerFixTest, NoCallWithoutNamesToDelete)
{
    const struct
    {
        const char* what;
        juce::File folder;
        juce::StringArray table;
    } cases[] {
        { "the product's own table, empty", Program(), InstallerFix::ObsoleteNames() },
        { "a table of names not in the folder", Program(), { "Gone.exe" } },
        { "a missing folder", Program().getChildFile("missing"), m_Table },
        { "no folder on this system", juce::File(), m_Table },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        RecordingDeleter deleter;
        InstallerFix::RemoveUnknownProgramFiles(c.folder, c.table, deleter);
        EXPECT_TRUE(deleter.calls.isEmpty());
    }
    EXPECT_TRUE(InstallerFix::ObsoleteNames().isEmpty());
    EXPECT_EQ(InstallerFix::KeptNames().size(), 5);
}

TEST_F(InstallerFixTest, TheDeleterRefusesWhatItsTableDoesNotListAndPathsOutsideTheFolder)
{
    const auto outside = juce::File(m_Folder.WriteFile("outside.exe", "x").string());
    const juce::StringArray table { "outside.exe", "notes.log", "OldHelper.exe", "Sub", "TARVIK.EXE" };
    const struct
    {
        const char* what;
        juce::String name;
    } refused[] {
        { "a name outside the table", "Dovrel.exe" },
        { "a kept name, even when a table lists it", "TARVIK.EXE" },
        { "a path up out of the folder", "../outside.exe" },
        { "an absolute path", outside.getFullPathName() },
        { "a file in a subfolder", "Sub/OldHelper.exe" },
        { "a subfolder", "Sub" },
        { "a command for the interpreter", "notes.log & del *" },
        { "nothing", "" },
    };
    for (const auto& c : refused)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ProgramFolderDeleter::DeleteListed(Program(), { c.name }, table), 1);
    }
    EXPECT_TRUE(outside.existsAsFile());
    EXPECT_EQ(Entries().size(), 8);
    EXPECT_TRUE(Program().getChildFile("Sub/OldHelper.exe").existsAsFile());

    // Listed names go; one that is already gone counts as done.
    EXPECT_EQ(ProgramFolderDeleter::DeleteListed(Program(), { "notes.log", "OldHelper.exe", "OldHelper.exe" }, table),
              0);
    EXPECT_FALSE(Program().getChildFile("notes.log").exists());
    EXPECT_EQ(ProgramFolderDeleter::Run({ ProgramFolderDeleter::Option, "Dovrel.exe" }), 1);
    EXPECT_FALSE(ProgramFolderDeleter::IsRequested({ "Dovrel.exe", ProgramFolderDeleter::Option }));
}
