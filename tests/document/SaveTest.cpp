// Saving: the bytes written, the backup, the read-only factory default, save-as names, failures and safe
// file names.
#include "tests/document/DocumentTestSupport.h"

#include <functional>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "document/FactoryDefaultDocument.h"
#include "tests/document/FixtureDocuments.h"

using namespace documenttest;

// Each test starts with an existing library folder and a modified document called "Main" that
// holds one channel, so its library file is Main.rlns. The tests then save through SaveToJSONFile,
// which takes a target, or SaveToJSONFileIfNeeded, which derives the target from the system name,
// and look at the bytes, the folder, the flags and the recorded settings.
class SaveTest : public DocumentTest
{
protected:
    SaveTest()
    {
        // Several tests put files straight into the library before the first save, so the folder
        // has to be there.
        Library().createDirectory();
        m_Document->m_SystemName = "Main";
        m_Document->AddNewAsset(DT_Channel);
    }

    juce::File InLibrary(const juce::String& name) const { return Library().getChildFile(name); }

    SystemFile::Ptr m_Document { new SystemFile() };
};

TEST_F(SaveTest, CompactUTF8WithoutBOMOrLineBreaks)
{
    // One character that must stay raw UTF-8 and one that must be escaped, both in the same name.
    m_Document->m_SystemName = juce::String::fromUTF8("Bühne\nNord");
    juce::MemoryBlock block;
    m_Document->SaveToJSONString(block, false);
    ASSERT_GT(block.getSize(), 2u);
    const auto* bytes = static_cast<const char*>(block.getData());
    // The block ends with a zero byte that counts towards its size. Whoever uses the bytes as text
    // has to take one off, as the next line does.
    EXPECT_EQ(bytes[block.getSize() - 1], 0);
    const std::string text(bytes, block.getSize() - 1);
    EXPECT_EQ(text.find('\0'), std::string::npos);
    EXPECT_EQ(text.front(), '{');
    EXPECT_EQ(text.back(), '}');
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_EQ(text.find('\r'), std::string::npos);
    // The line break arrives as a backslash and an n, while the umlaut keeps its two bytes C3 BC.
    EXPECT_NE(text.find("\"cfgName\":\"B\xc3\xbchne\\nNord\""), std::string::npos);

    const auto file = Folder().getChildFile("Out.rlns");
    // With false the document keeps its name; true would take it from the file, here "Out".
    ASSERT_TRUE(m_Document->SaveToJSONFile(file, false));
    juce::MemoryBlock written;
    file.loadFileAsData(written);
    ASSERT_GT(written.getSize(), 3u);
    // 0xEF is the first byte of a UTF-8 byte order mark.
    EXPECT_NE((juce::uint8) written[0], 0xEF);
    EXPECT_EQ(written[0], '{');
    // The closing brace is the last byte, so the terminator of the in-memory text does not reach
    // the file.
    EXPECT_EQ(written[written.getSize() - 1], '}');
    EXPECT_EQ(juce::String::fromUTF8((const char*) written.getData(), (int) written.getSize()).indexOfAnyOf("\r\n"),
              -1);
    // Members in the native model's order, starting with the version.
    EXPECT_TRUE(FileText(file).startsWith("{\"version\":33816576,\"cmpH\":"));
}

// The save writes its text itself: it must be what RapidJSON's writer makes of the same values, byte for byte
// (separators, numbers, and the escape of every byte that needs one).
TEST_F(SaveTest, TextIsWhatRapidJSONWritesOfTheSameValues)
{
    std::string escapes = "Esc";
    // Starts at 1 because a zero byte would end the string and cut off what follows.
    for (char c = 1; c < 0x20; ++c)
        escapes += c;
    // Quote and backslash need an escape; the slash, 0x7F and the two- and three-byte characters
    // pass through RapidJSON's writer unchanged. The space before "end" matters: without it the e
    // would be read as another digit of the hex escape.
    escapes += "\"\\/\x7f\xc3\xa9\xe2\x82\xac end";

    struct Case
    {
        const char* what;
        std::function<void(SystemFile&)> make;
    };
    const Case cases[] = {
        { "a name with every escaped byte",
          [&](SystemFile& document) {
              document.m_SystemName = juce::String::fromUTF8(escapes.data(), (int) escapes.size());
          } },
        { "every list at its limit",
          [](SystemFile& document) {
              juce::MemoryBlock bytes;
              MakeLargeDocument(32)->SaveToJSONString(bytes, false);
              // Drops the terminating zero, so that the loader gets the JSON text alone.
              bytes.setSize(bytes.getSize() - 1);
              // A failure here leaves only the lambda, not the test; the loop below would go on
              // with whatever the document then holds.
              ASSERT_TRUE(document.LoadFromJSONText(bytes));
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        SystemFile::Ptr document = new SystemFile();
        c.make(*document);
        juce::MemoryBlock block;
        document->SaveToJSONString(block, false);
        const std::string text(static_cast<const char*>(block.getData()), block.getSize() - 1);

        rapidjson::Document json;
        // RapidJSON keeps members in the order it read them, so writing the parsed text again can
        // be compared byte for byte.
        json.Parse(text.data(), text.size());
        ASSERT_FALSE(json.HasParseError());
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        ASSERT_TRUE(json.Accept(writer));
        EXPECT_EQ(text, std::string(buffer.GetString(), buffer.GetSize()));
    }
}

// Three saves in a row: a needed one, one with nothing to do, and a forced one. Each step builds
// on the files the previous one left.
TEST_F(SaveTest, SaveWhenNeededKeepsTheBackup)
{
    const auto main = InLibrary("Main.rlns");
    const auto backup = InLibrary("Main.bak");
    main.replaceWithText("previous content");
    backup.replaceWithText("older backup");

    EXPECT_TRUE(m_Document->SaveToJSONFileIfNeeded(false));
    EXPECT_EQ(m_Document->GetCurrentFile(), main);
    // The old main file has become the backup, replacing "older backup": one generation is kept.
    EXPECT_EQ(FileText(backup), "previous content");
    EXPECT_TRUE(FileText(main).startsWith("{\"version\""));
    EXPECT_FALSE(m_Document->IsModified());
    EXPECT_EQ(m_Settings.LastFile(), main.getFullPathName());
    EXPECT_EQ(m_Settings.RecentFiles(), juce::StringArray { main.getFullPathName() });

    // Nothing to do the second time: nothing is recorded either.
    m_Settings.ForgetLastFile();
    const auto saved = FileText(main);
    EXPECT_TRUE(m_Document->SaveToJSONFileIfNeeded(false));
    EXPECT_EQ(FileText(backup), "previous content");
    EXPECT_TRUE(m_Settings.LastFile().isEmpty());
    EXPECT_TRUE(m_Settings.RecentFiles().isEmpty());

    // Forced: written again, the stamp and hashes kept as nothing changed.
    EXPECT_TRUE(m_Document->SaveToJSONFileIfNeeded(true));
    // A forced save moves the current file to the backup even when the content is identical, so
    // "previous content" is gone and both files now hold the same text.
    EXPECT_EQ(FileText(backup), saved);
    EXPECT_EQ(FileText(main), saved);

    // No temporary files are left behind.
    EXPECT_EQ(Library().getNumberOfChildFiles(juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"),
              2);
    // Counted again with hidden files included, as a temporary file may be hidden. The two are
    // Main.rlns and Main.bak.
    EXPECT_EQ(Library().getNumberOfChildFiles(juce::File::findFilesAndDirectories, "*"), 2);
}

TEST_F(SaveTest, AnUnmodifiedDocumentMissingFromTheLibraryIsWritten)
{
    // With the flag cleared, only the missing file can be the reason to write. There is nothing to
    // back up, so no Main.bak appears.
    m_Document->ClearModifiedFlag();
    EXPECT_TRUE(m_Document->SaveToJSONFileIfNeeded(false));
    EXPECT_TRUE(InLibrary("Main.rlns").existsAsFile());
    EXPECT_FALSE(InLibrary("Main.bak").exists());
}

TEST_F(SaveTest, SaveAsTakesTheFileNameUnlessOnlyLetterCaseDiffers)
{
    const auto studio = Folder().getChildFile("Studio B.rlns");
    ASSERT_TRUE(m_Document->SaveToJSONFile(studio, true));
    EXPECT_EQ(m_Document->m_SystemName, "Studio B");
    EXPECT_EQ(m_Document->GetCurrentFile(), studio);
    EXPECT_TRUE(FileText(studio).contains("\"cfgName\":\"Studio B\""));

    // The save above renamed the document to "Studio B", so the name is set back before trying a
    // file that differs from it only in its first letter.
    m_Document->m_SystemName = "Main";
    ASSERT_TRUE(m_Document->SaveToJSONFile(Folder().getChildFile("main.rlns"), true));
    EXPECT_EQ(m_Document->m_SystemName, "Main");
}

TEST_F(SaveTest, FactoryDefaultIsReadOnlyOutsideAppCoding)
{
    // The refusal depends on the working mode, so the mode is set before anything else; the end of
    // the test switches to WM_AppCoding, where the same save goes through.
    SetWorkingMode(WM_HardProduction);
    const auto file = InLibrary(FactoryDefaultDocument::GetFileName());
    file.replaceWithData(FactoryDefaultDocument::GetData(), FactoryDefaultDocument::GetSize());
    SystemFile::Ptr document = new SystemFile();
    ASSERT_TRUE(document->LoadFromJSONFile(file, true));
    ASSERT_TRUE(document->IsFactoryDefault());
    document->AddNewAsset(DT_Channel);
    Settle();
    // Forgets what loading and editing sent, so that the count of 0x100E below belongs to the two
    // refused saves.
    m_Recorder->received.clear();

    EXPECT_FALSE(document->SaveToJSONFileIfNeeded(true));
    EXPECT_FALSE(document->SaveToJSONFile(file, true));

    // Both ways of saving are refused, even when forced, and each shows its own box.
    ASSERT_EQ(m_Asker.boxes.size(), 2u);
    EXPECT_EQ(m_Asker.boxes[0].icon, QuestionAsker::IconInformation);
    EXPECT_EQ(m_Asker.boxes[0].title, "Factory Default Configuration is read only");
    EXPECT_EQ(m_Asker.boxes[0].text, "You have to rename the configuration in order to save it.");
    // Nothing written, no backup made: the library still holds the shipped document.
    EXPECT_TRUE(file.existsAsFile());
    EXPECT_EQ(file.getSize(), (juce::int64) FactoryDefaultDocument::GetSize());
    EXPECT_FALSE(file.withFileExtension(".bak").exists());
    EXPECT_TRUE(document->IsModified());
    // The message arrives through the loop, not during the save. After the first one, Settle gives
    // a second the chance to show up before the count is checked.
    ASSERT_TRUE(m_Loop.RunUntil([&] { return m_Recorder->Count(0x100E) > 0; }));
    Settle();
    EXPECT_EQ(m_Recorder->Count(0x100E), 1); // one pending request at a time

    SetWorkingMode(WM_AppCoding);
    EXPECT_TRUE(document->SaveToJSONFile(file, false));
    // The hashes are the fixed factory ones although a channel was added.
    EXPECT_TRUE(FileText(file).contains("\"cmpH\":1486584904,\"cnfH\":1486584904"));
}

TEST_F(SaveTest, IsFactoryDefaultComparesTheWholeNameIgnoringCase)
{
    for (const char* name : { "factory default configuration", "FACTORY DEFAULT CONFIGURATION" })
    {
        m_Document->m_SystemName = name;
        EXPECT_TRUE(m_Document->IsFactoryDefault()) << name;
    }
    // Near misses: a trailing space, a mere beginning of the name, and an empty name. For these
    // the save-as request must also answer false.
    for (const char* name : { "factory default configuration ", "factory default", "" })
    {
        m_Document->m_SystemName = name;
        EXPECT_FALSE(m_Document->IsFactoryDefault()) << name;
        EXPECT_FALSE(m_Document->InitiateSaveAsIfThisIsFactoryDefault());
    }
}

TEST_F(SaveTest, AFailedWriteKeepsTheFlagsAndTheOldFile)
{
    // The target's folder cannot exist: a file stands where it should be.
    const auto blocker = Folder().getChildFile("blocker");
    // A plain file stands where the target's folder would have to be, so the write cannot succeed
    // whatever rights the test runs with.
    blocker.replaceWithText("x");
    EXPECT_FALSE(m_Document->SaveToJSONFile(blocker.getChildFile("Main.rlns"), false));
    EXPECT_TRUE(m_Document->IsModified());
    EXPECT_TRUE(m_Settings.LastFile().isEmpty());

    // The backup cannot be made (a non-empty folder holds its name): the file keeps its content.
    const auto main = InLibrary("Main.rlns");
    main.replaceWithText("previous content");
    // Creates Main.bak as a folder along with its content; being non-empty, it cannot simply be
    // replaced by the backup.
    InLibrary("Main.bak").getChildFile("inside").createDirectory();
    EXPECT_FALSE(m_Document->SaveToJSONFileIfNeeded(true));
    EXPECT_EQ(FileText(main), "previous content");
    EXPECT_TRUE(m_Document->IsModified());
    EXPECT_TRUE(m_Settings.LastFile().isEmpty());
    // Only Main.rlns and the Main.bak folder: the failed save left no temporary file. The search
    // does not descend, so "inside" is not counted.
    EXPECT_EQ(Library().getNumberOfChildFiles(juce::File::findFilesAndDirectories, "*"), 2);
}

// Walks through system names that are awkward as file names, saving the same document under each.
// The order of the cases matters: ".." has already taken "_.rlns" when the empty name asks for it,
// so that one is saved as "_ (1).rlns".
TEST_F(SaveTest, FileNamesFromSystemNamesStayInsideTheLibrary)
{
    struct Case
    {
        juce::String systemName;
        juce::String fileName;
        juce::String savedAs; // when not fileName: another system's file has that name already
    };
    // Characters a file name cannot hold become one underscore each: the five after "Yes" and "No"
    // in the "What?" case give "__" and "___". Windows device names get an underscore in front,
    // with an extension too (lpt1.backup), while "Console" merely begins like one and stays.
    const Case cases[] = {
        { "Main", "Main.rlns" },
        { "Stage (1) & Co", "Stage (1) & Co.rlns" },
        { "Stage (1) & Co.", "Stage (1) _ Co.rlns" },
        { "../outside", "__outside.rlns" },
        { "..", "_.rlns" },
        { "a/b\\c", "a_b_c.rlns" },
        { "line\nbreak", "line_break.rlns" },
        { "What? <Yes>|No:*\"", "What_ _Yes__No___.rlns" },
        { "", "_.rlns", "_ (1).rlns" },
        { "CON", "_CON.rlns" },
        { "lpt1.backup", "_lpt1.backup.rlns" },
        { "Console", "Console.rlns" },
        { "~x", "_x.rlns" },
        { ".hidden", "hidden.rlns" },
    };

    const auto outside = Library().getParentDirectory();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.systemName);
        // This name is worked out from the system name alone; the number that avoids another
        // system's file is added only when saving.
        EXPECT_EQ(SystemFile::GetLibraryFileNameForSystemName(c.systemName) + ".rlns", c.fileName);

        m_Document->m_SystemName = c.systemName;
        ASSERT_TRUE(m_Document->SaveToJSONFileIfNeeded(true));
        const auto savedAs = c.savedAs.isNotEmpty() ? c.savedAs : c.fileName;
        EXPECT_EQ(m_Document->GetCurrentFile(), InLibrary(savedAs));
        EXPECT_TRUE(InLibrary(savedAs).existsAsFile());
        // The system keeps its name; only the file name is made safe.
        EXPECT_EQ(m_Document->m_SystemName, c.systemName);
    }
    EXPECT_FALSE(outside.getChildFile("outside.rlns").exists());
    // Looks at the folder above the library, where a name such as "../outside" would have ended up
    // had its path been followed.
    EXPECT_EQ(outside.getNumberOfChildFiles(juce::File::findFiles, "*.rlns"), 0);
}
