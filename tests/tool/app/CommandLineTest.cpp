// The command line, the version text, the migrations of older versions and the second start's message.
#include "document/KHelpers.h"
#include "tests/support/TempFolder.h"
#include "tool/app/TarvikApplication.h"

#include <gtest/gtest.h>

namespace
{
// Runs the application's start-up helpers against a temporary folder and checks what they return
// or leave on disk. The constructor gives each test a fresh work folder with documents, a text
// file and a folder named like a document; the migration and log tests build further trees beside
// it. The second-start test joins two helpers: a message is made, parsed back, and its parts are
// handed to the document search.
class CommandLineTest : public ::testing::Test
{
protected:
    CommandLineTest()
    {
        Write("work/Show.rlns", "{}");
        Write("work/Upper.RLNS", "{}");
        Write("work/Second.rlns", "{}");
        Write("work/notes.txt", "text");
        Write("work/with space/Hall A.rlns", "{}");
        Folder().getChildFile("work/folder.rlns").createDirectory();
    }

    juce::File Folder() const { return juce::File(m_Temp.Path().string()); }
    juce::File Work() const { return Folder().getChildFile("work"); }
    // Creates missing parent folders and replaces the content of an existing file. The migration
    // tests rely on both, to rebuild a folder that a migration removed and to change a document
    // between calls.
    void Write(const juce::String& path, const juce::String& text)
    {
        const auto file = Folder().getChildFile(path);
        file.getParentDirectory().createDirectory();
        file.replaceWithText(text);
    }

    // Members are initialised before the constructor's body runs, so the body can already write
    // into this folder.
    testsupport::TempFolder m_Temp { "command-line" };
};

TEST_F(CommandLineTest, TheFirstExistingDocumentOfTheCommandLineIsOpened)
{
    const juce::String absolute = Work().getChildFile("Second.rlns").getFullPathName();
    struct Case
    {
        juce::String commandLine;
        juce::String expected; // relative to the working folder; empty: nothing opens
    };
    // Unquoted, "with space/Hall A.rlns" splits into "with", "space/Hall" and "A.rlns", none of
    // which is a document in the work folder. The dash rule applies after leading blanks: "  -x
    // Show.rlns" opens nothing although Show.rlns exists.
    const Case cases[] = {
        { "Show.rlns", "Show.rlns" },
        { "  Show.rlns  ", "Show.rlns" },
        { "notes.txt Upper.RLNS", "Upper.RLNS" },                  // a text file is skipped; capitals count
        { "Show.rlns Second.rlns", "Show.rlns" },                  // only the first
        { "missing.rlns folder.rlns Second.rlns", "Second.rlns" }, // absent files and folders are skipped
        { "-psn_0_1 Show.rlns", "" },                              // a leading "-" ignores the whole line
        { "  -x Show.rlns", "" },
        { "notes.txt\tSecond.rlns", "Second.rlns" },
        { "notes.txt\r\nSecond.rlns", "Second.rlns" },
        { "\"with space/Hall A.rlns\"", "with space/Hall A.rlns" },
        { "with space/Hall A.rlns", "" },                    // unquoted, the name falls apart
        { "\"" + absolute + "\" Show.rlns", "Second.rlns" }, // absolute paths stay as they are
        { "", "" },
        { "   ", "" },
    };
    for (const auto& c : cases)
    {
        const juce::File found = TarvikApplication::FindDocumentToOpen(c.commandLine, Work());
        // A default File has an empty path, so the cases where nothing opens compare empty with
        // empty.
        const juce::File expected = c.expected.isEmpty() ? juce::File() : Work().getChildFile(c.expected);
        EXPECT_EQ(found.getFullPathName(), expected.getFullPathName()) << "command line: [" << c.commandLine << "]";
    }
}

TEST_F(CommandLineTest, ArgumentsSplitAtBlanksAndKeepQuotedTextWhole)
{
    const auto arguments = TarvikApplication::SplitCommandLine(" a\t\"b c\"\n\r d  \"\" ");
    // Runs of blanks, tabs and line ends act as one separator, and the quotes themselves are
    // dropped. The empty quoted argument yields nothing; if it were kept, the joined text would
    // end in another "|".
    EXPECT_EQ(arguments.joinIntoString("|"), "a|b c|d");
}

TEST_F(CommandLineTest, VersionWordsBecomeTheirText)
{
    struct Case
    {
        juce::uint32 version;
        const char* text;
    };
    // The top byte is the first number, the next byte the second and the low 16 bits the third;
    // the last two are padded to two and four digits. 0x0205001E therefore reads 2, 5 and 30,
    // giving "2.05.0030". The unsigned suffixes matter because 255 << 24 does not fit a signed
    // int.
    const Case cases[] = {
        { (2u << 24) | (5u << 16) | 30u, "2.05.0030" },
        { (1u << 24) | (2u << 16) | 3u, "1.02.0003" },
        { (10u << 24) | (11u << 16) | 5000u, "10.11.5000" },
        { (255u << 24) | (255u << 16) | 65535u, "255.255.65535" }, // longer than the width: not cut
        { 0u, "0.00.0000" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(KHelpers::FormatVersion(c.version), c.text);
}

TEST_F(CommandLineTest, TheOldLibraryIsCopiedWithoutWritingOverNewerDocuments)
{
    const auto old = Folder().getChildFile("Documents/Tarvik Tool");
    const auto library = Folder().getChildFile("Documents/Tarvik");
    Write("Documents/Tarvik Tool/Only old.rlns", "old only");
    Write("Documents/Tarvik Tool/Sub/Nested.rlns", "nested");

    // No library yet: everything is copied and the old folder goes.
    TarvikApplication::MigrateLegacyLibrary(old, library);
    EXPECT_EQ(library.getChildFile("Only old.rlns").loadFileAsString(), "old only");
    EXPECT_EQ(library.getChildFile("Sub/Nested.rlns").loadFileAsString(), "nested");
    EXPECT_FALSE(old.exists());

    // Both present: the library's own document stays; the differing old one keeps its folder so nothing is lost.
    Write("Documents/Tarvik Tool/Shared.rlns", "old version");
    Write("Documents/Tarvik Tool/New in old.rlns", "copy me");
    Write("Documents/Tarvik/Shared.rlns", "current version");
    // The first call removed the old folder, so the writes above built it anew with one document
    // that clashes and one that the library lacks.
    TarvikApplication::MigrateLegacyLibrary(old, library);
    EXPECT_EQ(library.getChildFile("Shared.rlns").loadFileAsString(), "current version");
    EXPECT_EQ(library.getChildFile("New in old.rlns").loadFileAsString(), "copy me");
    EXPECT_TRUE(old.getChildFile("Shared.rlns").existsAsFile());

    // Once the old folder holds nothing the library lacks, it goes.
    Write("Documents/Tarvik Tool/Shared.rlns", "current version");
    // Shared.rlns now has the same text on both sides. Content decides, not the name alone: the
    // same file with a different text kept the folder alive in the previous call.
    TarvikApplication::MigrateLegacyLibrary(old, library);
    EXPECT_FALSE(old.exists());
}

TEST_F(CommandLineTest, OldSettingsMoveOnlyWhereThereAreNone)
{
    const auto oldFile = Folder().getChildFile("config/Tarvik Tool/Tarvik Tool.settings");
    const auto settings = Folder().getChildFile("config/Korvane/Tarvik.settings");
    Write("config/Tarvik Tool/Tarvik Tool.settings", "<old/>");
    TarvikApplication::MigrateLegacySettings(oldFile, settings);
    EXPECT_EQ(settings.loadFileAsString(), "<old/>");
    EXPECT_FALSE(oldFile.getParentDirectory().exists());

    // Repeats the migration with the target already present: the old text must not replace it, yet
    // the old folder still has to go.
    Write("config/Tarvik Tool/Tarvik Tool.settings", "<older/>");
    TarvikApplication::MigrateLegacySettings(oldFile, settings);
    EXPECT_EQ(settings.loadFileAsString(), "<old/>") << "settings this version wrote are kept";
    EXPECT_FALSE(oldFile.getParentDirectory().exists());
}

TEST_F(CommandLineTest, DeviceLogsOfThePreviousRunGoButNothingElse)
{
    Write("Log/a.devlog", "x");
    Write("Log/b.devlog", "x");
    Write("Log/day.log", "x");
    Write("Log/keep/c.devlog", "x");
    // Only .devlog files directly in the folder are deleted; the one in the "keep" subfolder must
    // survive.
    TarvikApplication::DeleteDeviceLogs(Folder().getChildFile("Log"));
    EXPECT_FALSE(Folder().getChildFile("Log/a.devlog").exists());
    EXPECT_FALSE(Folder().getChildFile("Log/b.devlog").exists());
    EXPECT_TRUE(Folder().getChildFile("Log/day.log").exists());
    EXPECT_TRUE(Folder().getChildFile("Log/keep/c.devlog").exists());
}

TEST_F(CommandLineTest, TheSecondStartMessageCarriesTheFolderAndTheCommandLine)
{
    const auto message = TarvikApplication::MakeSecondStartMessage(Work(), "\"with space/Hall A.rlns\" x");
    juce::File folder;
    juce::String commandLine;
    ASSERT_TRUE(TarvikApplication::ParseSecondStartMessage(message, folder, commandLine));
    EXPECT_EQ(folder, Work());
    // The quotes have to survive the round trip, or the name would fall apart at its blanks and no
    // document would be found.
    EXPECT_EQ(TarvikApplication::FindDocumentToOpen(commandLine, folder),
              Work().getChildFile("with space/Hall A.rlns"));

    EXPECT_FALSE(TarvikApplication::ParseSecondStartMessage("no separator", folder, commandLine));
    // The length is given because a plain C string would stop at the zero character: 8 letters,
    // the zero and "x" make 10. This message has its separator and is refused for its folder,
    // which is not an absolute path.
    EXPECT_FALSE(TarvikApplication::ParseSecondStartMessage(std::string("relative\0x", 10), folder, commandLine));
}
} // namespace
