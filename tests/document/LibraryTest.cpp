// The library folder: files of other systems are never written over, leftovers of killed saves go away and
// are never listed, and a backup that the disk cannot hold leaves the previous one intact.
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "tests/document/DocumentTestSupport.h"

#include "document/SystemFileLibrary.h"
#include "tests/document/FixtureDocuments.h"
#include "tests/support/HostileNames.h"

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
        juce::File failed; // the file the failure names
        const char* failure;
    };
    // Room for the new document but not for the copy of the previous one; and room for nothing.
    const auto pages = (main.getSize() + 4095) / 4096 * 4096;
    for (const auto& c : { Case { "document fits, backup does not", pages + pages - 4096, backup,
                                  "The backup of the file could not be written." },
                           Case { "nothing fits", 0, main, "The file could not be written." } })
    {
        SCOPED_TRACE(c.what);
        LeaveFree(c.free);
        document->AddNewAsset(DT_Control);

        EXPECT_FALSE(document->SaveToJSONFileIfNeeded(false));
        EXPECT_TRUE(document->IsModified());
        // The user learns which file and the system's reason.
        EXPECT_EQ(document->GetLastSaveFailure().file, c.failed);
        EXPECT_EQ(document->GetLastSaveFailure().what, c.failure);
        EXPECT_EQ(document->GetLastSaveFailure().cause, "No space left on device");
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

TEST_F(LibraryTest, ASystemKeepsOneFileThroughSaveAsLaterSavesAndTheNextStart)
{
    // The ways a system arrives at its library file; each then saves twice more and is opened again as the last
    // file at the next start, and saves again: one file throughout, and the system keeps its name.
    const juce::String odd = "Odd: *?<>|\"name";
    struct Case
    {
        juce::String what;
        std::function<SystemFile::Ptr()> arrive;
        juce::String systemName;
        juce::String fileName;
    };
    const Case cases[] = {
        { "save-as under a plain name",
          [&] {
              auto document = MakeSystem("Main");
              EXPECT_TRUE(document->SaveToJSONFile(InLibrary("Studio B.rlns"), true));
              return document;
          },
          "Studio B", "Studio B.rlns" },
        { "a remote copy whose name cannot be a file name",
          [&] {
              auto copy = MakeSystem(odd);
              juce::MemoryBlock bytes;
              copy->SaveToJSONString(bytes, true);
              const auto cached = Folder().getChildFile("cache").getChildFile("1a.rlns");
              cached.getParentDirectory().createDirectory();
              EXPECT_TRUE(cached.replaceWithData(bytes.getData(), bytes.getSize() - 1));
              SystemFile::Ptr document = new SystemFile();
              EXPECT_TRUE(document->LoadFromJSONFile(cached, false));
              EXPECT_TRUE(document->SaveToJSONFileIfNeeded(true));
              return document;
          },
          odd, "Odd_ ______name.rlns" },
        { "a file that an older save-as wrote under that very name",
          [&] {
              auto older = MakeSystem(odd);
              juce::MemoryBlock bytes;
              older->SaveToJSONString(bytes, true);
              EXPECT_TRUE(InLibrary(odd + ".rlns").replaceWithData(bytes.getData(), bytes.getSize() - 1));
              SystemFile::Ptr document = new SystemFile();
              EXPECT_TRUE(document->LoadFromJSONFile(InLibrary(odd + ".rlns"), true));
              return document;
          },
          odd, odd + ".rlns" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Library().deleteRecursively();
        Library().createDirectory();

        auto document = c.arrive();
        ASSERT_NE(document, nullptr);
        for (int save = 0; save < 2; ++save)
        {
            document->AddNewAsset(DT_Channel);
            ASSERT_TRUE(document->SaveToJSONFileIfNeeded(save == 0));
        }
        EXPECT_EQ(document->m_SystemName, c.systemName);
        EXPECT_EQ(document->GetCurrentFile(), InLibrary(c.fileName));

        SystemFile::Ptr nextStart = new SystemFile();
        ASSERT_TRUE(nextStart->LoadFromJSONFile(juce::File(m_Settings.LastFile()), true));
        EXPECT_EQ(nextStart->m_SystemName, c.systemName);
        nextStart->AddNewAsset(DT_Channel);
        ASSERT_TRUE(nextStart->SaveToJSONFileIfNeeded(false));
        EXPECT_EQ(nextStart->GetCurrentFile(), InLibrary(c.fileName));
        EXPECT_EQ(StoredName(InLibrary(c.fileName)), c.systemName);
        EXPECT_EQ(Library().getNumberOfChildFiles(juce::File::findFiles, "*.rlns"), 1) << FileNames(Library());
    }
}

TEST_F(LibraryTest, HostileSystemNamesAreSavedAsFilesOfTheLibrary)
{
    for (const auto& name : testsupport::HostileNames())
    {
        SCOPED_TRACE(name.substring(0, 40));
        Library().deleteRecursively();
        Library().createDirectory();

        auto document = MakeSystem(name);
        ASSERT_TRUE(document->SaveToJSONFileIfNeeded(true)) << document->GetLastSaveError();
        const auto file = document->GetCurrentFile();
        EXPECT_EQ(file.getParentDirectory(), Library());
        EXPECT_TRUE(file.existsAsFile());
        EXPECT_EQ(document->m_SystemName, name) << "only the file name is made safe";
        EXPECT_EQ(FileNames(Library()), file.getFileName());
        // Saved again, the system writes the same file.
        document->AddNewAsset(DT_Channel);
        ASSERT_TRUE(document->SaveToJSONFileIfNeeded(false));
        EXPECT_EQ(document->GetCurrentFile(), file);
        EXPECT_EQ(Library().getNumberOfChildFiles(juce::File::findFiles, "*.rlns"), 1);
    }
    EXPECT_EQ(Folder().getNumberOfChildFiles(juce::File::findFiles, "*.rlns"), 0);
}

TEST_F(LibraryTest, AFailedSaveAsKeepsTheNameAndSaysWhichFileAndWhy)
{
    auto document = MakeSystem("Main");
    ASSERT_TRUE(document->SaveToJSONFileIfNeeded(true));
    const auto mainFile = InLibrary("Main.rlns");
    document->AddNewAsset(DT_Channel);
    const auto currentFile = document->GetCurrentFile();
    const auto blocker = Folder().getChildFile("blocker");
    ASSERT_TRUE(blocker.replaceWithText("a file where a folder should be"));

    struct Case
    {
        const char* what;
        juce::File target;
    };
    const Case cases[] = {
        { "a name longer than the file system takes", InLibrary(juce::String::repeatedString("n", 300) + ".rlns") },
        { "a folder that is a file", blocker.getChildFile("New name.rlns") },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_Settings.ForgetLastFile();
        EXPECT_FALSE(document->SaveToJSONFile(c.target, true));
        EXPECT_EQ(document->m_SystemName, "Main");
        EXPECT_EQ(document->GetCurrentFile(), currentFile);
        EXPECT_TRUE(document->IsModified());
        EXPECT_TRUE(m_Settings.LastFile().isEmpty());
        const auto& failure = document->GetLastSaveFailure();
        EXPECT_EQ(failure.file, c.target);
        EXPECT_EQ(failure.what, "The file could not be written.");
        EXPECT_TRUE(failure.cause.isNotEmpty());
        EXPECT_TRUE(document->GetLastSaveError().contains(c.target.getFullPathName()));
    }

    // The later save still goes to the system's own file.
    ASSERT_TRUE(document->SaveToJSONFileIfNeeded(false));
    EXPECT_EQ(document->GetCurrentFile(), mainFile);
    EXPECT_TRUE(document->GetLastSaveError().isEmpty());
}

TEST_F(LibraryTest, APipeIsNeverOpenedAsADocument)
{
    // A pipe with no writer would block its opening for ever: as the last file at start-up, and where the
    // library file of a system should be.
    const auto pipe = InLibrary("Main.rlns");
    ASSERT_EQ(::mkfifo(pipe.getFullPathName().toRawUTF8(), 0600), 0);

    SystemFile::Ptr opened = new SystemFile();
    EXPECT_FALSE(opened->LoadFromJSONFile(pipe, true));
    EXPECT_EQ(opened->GetLastLoadError(), "The file is not a regular file.");

    auto document = MakeSystem("Main");
    ASSERT_TRUE(document->SaveToJSONFileIfNeeded(true));
    EXPECT_EQ(document->GetCurrentFile(), InLibrary("Main (1).rlns"));
    EXPECT_FALSE(InLibrary("Main.bak").exists());
}
