// The library folder: files of other systems are never written over, leftovers of killed saves go away and
// are never listed, and a backup that the disk cannot hold leaves the previous one intact.
#include <unistd.h>

#include "tests/document/DocumentTestSupport.h"

#include "document/SystemFileLibrary.h"
#include "tests/document/FixtureDocuments.h"

using namespace documenttest;

namespace
{
/** The system name that a saved document or backup holds. */
juce::String StoredName(const juce::File& file)
{
    return juce::JSON::parse(FileText(file)).getProperty("cfgName", "<unreadable>").toString();
}

/** Names of the files directly in the folder, sorted ignoring case, separated by "/". */
juce::String FileNames(const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& entry : juce::RangedDirectoryIterator(folder, false, "*", juce::File::findFiles))
        names.add(entry.getFile().getFileName());
    names.sort(true);
    return names.joinIntoString("/");
}

/** Runs a command; true when it exited with 0. Its output is kept for the reason of a skip. */
bool RunCommand(const juce::StringArray& command, juce::String* output = nullptr)
{
    juce::ChildProcess process;
    if (! process.start(command))
        return false;
    const auto text = process.readAllProcessOutput();
    process.waitForProcessToFinish(30000);
    if (output != nullptr)
        *output = text.trim();
    return process.getExitCode() == 0;
}
} // namespace

class LibraryTest : public DocumentTest
{
protected:
    LibraryTest() { Library().createDirectory(); }

    juce::File InLibrary(const juce::String& name) const { return Library().getChildFile(name); }

    /** A modified document of that system name with one partyline. */
    static SystemFile::Ptr MakeSystem(const juce::String& name)
    {
        SystemFile::Ptr document = new SystemFile();
        document->m_SystemName = name;
        document->AddNewAsset(DT_Channel);
        return document;
    }
};

TEST_F(LibraryTest, AFileOfAnotherSystemIsNeverWrittenOver)
{
    struct Case
    {
        const char* first;  // saved first
        const char* second; // whose file name would be the first one's
    };
    for (const auto& c : { Case { "A_B", "A/B" }, Case { "A/B", "A_B" }, Case { "A:B", "A?B" } })
    {
        SCOPED_TRACE(juce::String(c.first) + " then " + c.second);
        Library().deleteRecursively();
        Library().createDirectory();

        auto first = MakeSystem(c.first);
        ASSERT_TRUE(first->SaveToJSONFileIfNeeded(false));
        EXPECT_EQ(first->GetCurrentFile(), InLibrary("A_B.rlns"));
        const auto firstText = FileText(InLibrary("A_B.rlns"));

        auto second = MakeSystem(c.second);
        ASSERT_TRUE(second->SaveToJSONFileIfNeeded(false));
        EXPECT_EQ(second->GetCurrentFile(), InLibrary("A_B (1).rlns"));
        EXPECT_EQ(FileText(InLibrary("A_B.rlns")), firstText);
        EXPECT_EQ(StoredName(InLibrary("A_B (1).rlns")), c.second);
        EXPECT_EQ(FileNames(Library()), "A_B (1).rlns/A_B.rlns");

        // Each system keeps saving into its own file, with its own backup.
        second->AddNewAsset(DT_Channel);
        ASSERT_TRUE(second->SaveToJSONFileIfNeeded(false));
        first->AddNewAsset(DT_Channel);
        ASSERT_TRUE(first->SaveToJSONFileIfNeeded(false));
        EXPECT_EQ(StoredName(InLibrary("A_B.rlns")), c.first);
        EXPECT_EQ(StoredName(InLibrary("A_B (1).rlns")), c.second);
        EXPECT_EQ(StoredName(InLibrary("A_B.bak")), c.first);
        EXPECT_EQ(StoredName(InLibrary("A_B (1).bak")), c.second);
    }
}

TEST_F(LibraryTest, AFileOfTheSystemsOwnNameStaysItsFile)
{
    // A document renamed in the folder, and a file that does not parse: both are the system's by name, as
    // opening them shows; saving replaces them and keeps them as backup.
    InLibrary("Studio.rlns").replaceWithText("{\"cfgName\":\"Old Name\"}");
    auto studio = MakeSystem("Studio");
    ASSERT_TRUE(studio->SaveToJSONFileIfNeeded(false));
    EXPECT_EQ(studio->GetCurrentFile(), InLibrary("Studio.rlns"));
    EXPECT_EQ(FileText(InLibrary("Studio.bak")), "{\"cfgName\":\"Old Name\"}");

    InLibrary("Broken.rlns").replaceWithText("{ not json");
    auto broken = MakeSystem("Broken");
    ASSERT_TRUE(broken->SaveToJSONFileIfNeeded(false));
    EXPECT_EQ(broken->GetCurrentFile(), InLibrary("Broken.rlns"));
    EXPECT_EQ(FileText(InLibrary("Broken.bak")), "{ not json");
}

TEST_F(LibraryTest, LeftoverTemporaryFilesAreRemovedAndNeverListed)
{
    const auto old = SystemFileLibrary::GetProcessStartTime() - juce::RelativeTime::hours(1);
    const auto make = [this, &old](const char* name, bool leftover) {
        const auto file = InLibrary(name);
        file.replaceWithText("{\"cfgName\":\"Main\"}");
        if (leftover)
            file.setLastModificationTime(old);
        return file;
    };
    const juce::File leftovers[] = { make(".Main_temp1a2b3c4d.rlns", true), make(".Main_tempffffffff_2.rlns", true),
                                     make(".Main_temp9f.bak", true) };
    // A save in progress (this process's), and documents whatever their age.
    const auto inProgress = make(".Other_temp5e.rlns", false);
    const juce::File documents[] = { make("Main.rlns", true), make(".hidden.rlns", true), make("X_temp12.rlns", true),
                                     make(".Main_temp.rlns", true), make(".Main_tempXY.rlns", true) };

    const auto listed = SystemFileLibrary::FindDocuments(Library());
    for (const auto& file : leftovers)
        EXPECT_FALSE(file.exists()) << file.getFileName();
    EXPECT_TRUE(inProgress.exists());
    for (const auto& file : documents)
    {
        EXPECT_TRUE(file.exists()) << file.getFileName();
        EXPECT_TRUE(listed.contains(file)) << file.getFileName();
    }
    EXPECT_EQ(listed.size(), (int) std::size(documents));

    // Saving to the library removes them too.
    const auto again = make(".Main_temp77.rlns", true);
    ASSERT_TRUE(MakeSystem("Main")->SaveToJSONFileIfNeeded(false));
    EXPECT_FALSE(again.exists());
    EXPECT_TRUE(inProgress.exists());
}

TEST_F(LibraryTest, TemporaryFileNames)
{
    juce::TemporaryFile madeByASave(InLibrary("Main.rlns"), juce::TemporaryFile::useHiddenFile);
    EXPECT_TRUE(SystemFileLibrary::IsTemporaryFileName(madeByASave.getFile().getFileName()));

    for (const char* name : { ".Main_temp0.rlns", ".A B_temp1f_3.bak", "._tempab.rlns" })
        EXPECT_TRUE(SystemFileLibrary::IsTemporaryFileName(name)) << name;
    for (const char* name : { "Main_temp1f.rlns", ".Main_temp.rlns", ".Main_temp1F.rlns", ".Main_temp1f.txt",
                              ".Main_temp1f_.rlns", ".Main_temp1f_x.rlns", ".Main.rlns" })
        EXPECT_FALSE(SystemFileLibrary::IsTemporaryFileName(name)) << name;

    // A system whose file would look like one is kept under another name.
    const auto fileName = SystemFile::GetLibraryFileNameForSystemName(".Main_temp1f") + ".rlns";
    EXPECT_EQ(fileName, "Main_temp1f.rlns");
    EXPECT_FALSE(SystemFileLibrary::IsTemporaryFileName(fileName));
}

/** A small file system mounted on the library folder, so that the disk fills up. Needs root. */
class FullDiskTest : public LibraryTest
{
protected:
    void SetUp() override
    {
        if (geteuid() != 0)
            GTEST_SKIP() << "mounting a tmpfs needs root";
        juce::String output;
        if (! RunCommand({ "mount", "-t", "tmpfs", "-o", "size=256k", "tmpfs", Library().getFullPathName() }, &output))
            GTEST_SKIP() << "cannot mount a tmpfs on the library folder: " << output;
        m_Mounted = true;
    }

    void TearDown() override
    {
        if (m_Mounted)
            EXPECT_TRUE(RunCommand({ "umount", Library().getFullPathName() }));
    }

    /** Fills the library until only that many bytes are free. */
    void LeaveFree(juce::int64 bytes)
    {
        const auto filler = InLibrary("filler");
        filler.deleteFile();
        const auto size = Library().getBytesFreeOnVolume() - bytes;
        ASSERT_GT(size, 0);
        juce::FileOutputStream out(filler);
        ASSERT_TRUE(out.openedOk());
        juce::HeapBlock<char> zeros((size_t) size, true);
        ASSERT_TRUE(out.write(zeros.get(), (size_t) size));
        out.flush();
        ASSERT_TRUE(out.getStatus().wasOk());
    }

    bool m_Mounted = false;
};

TEST_F(FullDiskTest, ABackupTheDiskCannotHoldLeavesThePreviousOne)
{
    // A document of a few pages, saved twice: the library holds its second version and the first as backup.
    auto document = MakeLargeDocument(32);
    document->m_SystemName = "Main";
    ASSERT_TRUE(document->SaveToJSONFileIfNeeded(true));
    ASSERT_TRUE(document->SaveToJSONFileIfNeeded(true));
    const auto main = InLibrary("Main.rlns");
    const auto backup = InLibrary("Main.bak");
    const auto mainText = FileText(main);
    const auto backupText = FileText(backup);
    ASSERT_GT(main.getSize(), 2 * 4096);

    struct Case
    {
        const char* what;
        juce::int64 free;
    };
    // Room for the new document but not for the copy of the previous one; and room for nothing.
    const auto pages = (main.getSize() + 4095) / 4096 * 4096;
    for (const auto& c :
         { Case { "document fits, backup does not", pages + pages - 4096 }, Case { "nothing fits", 0 } })
    {
        SCOPED_TRACE(c.what);
        LeaveFree(c.free);
        document->AddNewAsset(DT_Control);

        EXPECT_FALSE(document->SaveToJSONFileIfNeeded(false));
        EXPECT_TRUE(document->IsModified());
        EXPECT_EQ(FileText(main), mainText);
        EXPECT_EQ(FileText(backup), backupText);
        EXPECT_EQ(FileNames(Library()), "filler/Main.bak/Main.rlns");
    }

    // With room again, the save goes through and the backup is the complete previous document.
    InLibrary("filler").deleteFile();
    ASSERT_TRUE(document->SaveToJSONFileIfNeeded(false));
    EXPECT_EQ(FileText(backup), mainText);
    EXPECT_EQ(StoredName(main), "Main");
}
