#include <cerrno>
#include <cstring>
#include <functional>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include "foundation/NSLogger.h"
#include "network/NetworkModel.h"
#include "network/NetworkModelMessages.h"
#include "tests/document/DocumentTestSupport.h"
#include "tests/support/HostileNames.h"
#include "tool/shell/MainMenuMessage_ShowSelectDevicesPage.h"
#include "tool/shell/MultiTarvikManager.h"

using documenttest::DocumentTest;

namespace
{
/** The main component's part, as a test scripts it. */
struct TestOwner : MultiTarvikManager::Owner
{
    bool CheckIFRiskOfDataLost(const juce::String& question) override
    {
        questions.add(question);
        return mayLoseData;
    }
    juce::File FindNewestRemoteCopyForName(const juce::String& name) override
    {
        lookedUp.add(name);
        return newestRemoteCopy;
    }
    void CheckMandatoryFirmwareForSystemWithoutUpdate() override { ++firmwareChecks; }

    bool mayLoseData = true;
    juce::StringArray questions, lookedUp;
    juce::File newestRemoteCopy;
    int firmwareChecks = 0;
};

struct NoHandler : NetworkModelHandler
{
    juce::uint32 GetLastFirmwareVersion(int) override { return 0; }
    void OnRemoteAppVersionLowerThanExpected(NetworkModelDevice*) override {}
    juce::StringArray GetSelectedNetworkInterfacesFullNames() override { return {}; }
    void ClearSelectedNetworkInterfacesFullNames() override {}
    int GetFileTransferChunkDelayMs() override { return 0; }
};

/** Scripted boxes whose answer -1 closes a two-button box without a choice: the caller's default result. */
struct ClosableAsker : documenttest::ScriptedAsker
{
    int ShowOkCancelBox(int icon, const juce::String& title, const juce::String& text, const juce::String& first,
                        const juce::String& second, int defaultResult) override
    {
        const int result = ScriptedAsker::ShowOkCancelBox(icon, title, text, first, second, defaultResult);
        return result < 0 ? defaultResult : result;
    }
};

/** Counts the page requests the manager posts. */
struct PageRequests : MessageHandler
{
    PageRequests() : MessageHandler({ MainMenuMessage_ShowSelectDevicesPage::TypeId }) {}
    void OnMessage(MessageBaseClass*) override { ++count; }
    int count = 0;
};

class MultiTarvikManagerTest : public DocumentTest
{
protected:
    MultiTarvikManagerTest() { SetWorkingMode(WM_Development); }

    /** Writes a document of the system name with one partyline per `weight` into a folder, as `fileName`. */
    juce::File WriteDocument(const juce::String& systemName, int weight, const juce::File& folder,
                             const juce::String& fileName)
    {
        juce::ReferenceCountedObjectPtr<SystemFile> document(new SystemFile());
        document->m_SystemName = systemName;
        for (int i = 0; i < weight; ++i)
            document->AddNewAsset(DT_Channel);
        // Written as its bytes: saving to a file would name the system after the file.
        juce::MemoryBlock json;
        document->SaveToJSONString(json, true);
        folder.createDirectory();
        const juce::File target = folder.getChildFile(fileName);
        EXPECT_TRUE(target.replaceWithData(json.getData(), json.getSize() - 1));
        // Apart, so that each document's time stamp is later than the one before.
        juce::Thread::sleep(5);
        return target;
    }

    juce::File Cache() const { return TarvikSettings::GetRemoteConfigurationCacheDirectory(); }

    ClosableAsker m_Boxes; // installed after the fixture's own asker, so it answers
    TestOwner m_Owner;
    PageRequests m_Pages;
};
} // namespace

TEST_F(MultiTarvikManagerTest, OpeningALocalFileNamesTheSystemAfterItAndRecordsIt)
{
    const juce::File file = WriteDocument("Studio", 1, Library(), "Main hall.rlns");
    MultiTarvikManager manager(m_Owner);
    manager.OpenFile(file, false, true);

    ASSERT_NE(manager.GetSystemFile(), nullptr);
    EXPECT_EQ(manager.GetSystemFile()->m_SystemName, "Main hall");
    EXPECT_EQ(m_Settings.LastFile(), file.getFullPathName());
    EXPECT_TRUE(WaitFor(SystemFileMessage_OnLoadOrNewFile::TypeId, manager.GetSystemFile().get()));
    EXPECT_EQ(m_Pages.count, 1);

    // Without the page flag the firmware check runs instead of the page request.
    manager.OpenFile(file, false, false);
    Settle(300);
    EXPECT_EQ(m_Pages.count, 1);
    EXPECT_EQ(m_Owner.firmwareChecks, 1);
}

TEST_F(MultiTarvikManagerTest, AFileThatDoesNotLoadIsExplainedAndCostsNoWork)
{
    // Damaged files, as a user finds them in the library: each is explained in a box and in the log line of the
    // failed load, with the loader's own reason.
    struct Case
    {
        const char* name;
        const char* content; // null: no file
        const char* reason;  // a part of the loader's reason
    };
    const Case cases[] = {
        { "missing.rlns", nullptr, "does not exist" },
        { "truncated.rlns", "{\"SystemName\": \"Show\", \"Dev", "not valid JSON" },
        { "array.rlns", "[1, 2, 3]", "not an object" },
        { "empty.rlns", "", "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const juce::File file = Library().getChildFile(c.name);
        if (c.content != nullptr)
        {
            ASSERT_TRUE(file.replaceWithText(c.content));
        }

        // At start-up there is no document yet: a new one takes the place, without a question.
        {
            m_Boxes.boxes.clear();
            MultiTarvikManager manager(m_Owner);
            manager.OpenFile(file, false, false);
            ASSERT_NE(manager.GetSystemFile(), nullptr);
            EXPECT_EQ(manager.GetSystemFile()->m_SystemName, SystemFile().m_SystemName);
            EXPECT_EQ(manager.GetSystemFile()->GetCurrentFile(), juce::File());
            EXPECT_TRUE(m_Owner.questions.isEmpty()) << "a failed load loses nothing";
            ASSERT_EQ(m_Boxes.boxes.size(), 1u);
            EXPECT_EQ(m_Boxes.boxes[0].title, "Open file");
            // The path is marked to be shown as it stands, not in the boxes' upper case.
            EXPECT_TRUE(m_Boxes.boxes[0].text.startsWith(
                "The file \"" + QuestionAsker::AsWritten(file.getFullPathName()) + "\" cannot be opened:\n"))
                << m_Boxes.boxes[0].text;
            EXPECT_TRUE(m_Boxes.boxes[0].text.contains(c.reason)) << m_Boxes.boxes[0].text;
            EXPECT_EQ(m_Owner.firmwareChecks, 0);
        }

        // With a modified document open, the failed load leaves it as it was: nothing asked, nothing lost.
        {
            MultiTarvikManager manager(m_Owner);
            manager.OpenFile(WriteDocument("Show", 1, Library(), "Show.rlns"), false, true);
            auto open = manager.GetSystemFile();
            open->AddNewAsset(DT_Channel);
            m_Boxes.boxes.clear();
            Settle(300);
            const int pages = m_Pages.count;
            manager.OpenFile(file, false, true);
            EXPECT_EQ(manager.GetSystemFile(), open);
            Settle(300);
            EXPECT_EQ(m_Pages.count, pages) << "the page behind stays where it was";
            EXPECT_TRUE(open->IsModified());
            EXPECT_TRUE(m_Owner.questions.isEmpty());
            EXPECT_EQ(m_Boxes.boxes.size(), 1u);
        }
    }
}

TEST_F(MultiTarvikManagerTest, AQuestionActsOnlyOnTheDocumentItWasAskedAbout)
{
    const juce::File other = WriteDocument("Other", 1, Library(), "Other.rlns");

    // While the new-file question is up, another document is opened (a request that came meanwhile); the
    // later YES was about the first one and leaves the second alone.
    struct OpeningOwner : TestOwner
    {
        bool CheckIFRiskOfDataLost(const juce::String& question) override
        {
            if (whileAsking)
                whileAsking();
            return TestOwner::CheckIFRiskOfDataLost(question);
        }
        std::function<void()> whileAsking;
    };
    OpeningOwner owner;
    MultiTarvikManager asking(owner);
    asking.OpenFile(WriteDocument("Show", 1, Library(), "Show.rlns"), false, true);
    asking.GetSystemFile()->AddNewAsset(DT_Channel);
    owner.whileAsking = [&] { asking.OpenFile(other, false, true); };
    asking.NewFile();
    ASSERT_EQ(owner.questions.size(), 1);
    ASSERT_NE(asking.GetSystemFile(), nullptr);
    EXPECT_EQ(asking.GetSystemFile()->m_SystemName, "Other");
    EXPECT_EQ(asking.GetSystemFile()->GetCurrentFile(), other);
}

TEST_F(MultiTarvikManagerTest, ARemoteCopysSystemNameNeverChoosesTheFolder)
{
    struct Case
    {
        const char* systemName;
        const char* libraryFile;
    };
    const Case cases[] = {
        { "../../outside", "__.__outside.rlns" },
        { "/etc/passwd", "_etc_passwd.rlns" },
        { "Show", "Show.rlns" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.systemName);
        const juce::File copy = WriteDocument(c.systemName, 1, Cache(), "1a.rlns");
        MultiTarvikManager manager(m_Owner);
        manager.OverwriteLocalFileWithRemoteCopy(0x1a);
        ASSERT_NE(manager.GetSystemFile(), nullptr);
        EXPECT_EQ(manager.GetSystemFile()->m_SystemName, c.systemName) << "a remote copy keeps its name";
        EXPECT_TRUE(Library().getChildFile(c.libraryFile).existsAsFile());
        EXPECT_EQ(manager.GetSystemFile()->GetCurrentFile(), Library().getChildFile(c.libraryFile));
        EXPECT_NE(m_Settings.LastFile(), copy.getFullPathName()) << "a remote copy is not a last file";
    }
    EXPECT_FALSE(Folder().getChildFile("outside.rlns").exists());
    EXPECT_FALSE(Folder().getParentDirectory().getChildFile("outside.rlns").exists());

    // The id names the file in lower-case hexadecimal without leading zeros; a missing one changes nothing.
    MultiTarvikManager manager(m_Owner);
    WriteDocument("Hex", 1, Cache(), "ff.rlns");
    manager.OverwriteLocalFileWithRemoteCopy(0x0ff);
    ASSERT_NE(manager.GetSystemFile(), nullptr);
    EXPECT_EQ(manager.GetSystemFile()->m_SystemName, "Hex");
    manager.OverwriteLocalFileWithRemoteCopy(0x100);
    EXPECT_EQ(manager.GetSystemFile()->m_SystemName, "Hex");
}

TEST_F(MultiTarvikManagerTest, ARemoteCopyReplacesADifferentLocalDocumentOnlyOnTheUsersWord)
{
    const juce::File local = WriteDocument("Show", 1, Library(), "Show.rlns");
    const juce::String localText = documenttest::FileText(local);
    const juce::File copy = WriteDocument("Show", 3, Cache(), "2b.rlns");

    struct Case
    {
        int answer; // the question's result; -1 closes it without a choice (the default)
        bool replaced;
    };
    for (const Case& c : { Case { 0, false }, Case { -1, false }, Case { 1, true } })
    {
        SCOPED_TRACE(c.answer);
        m_Boxes.boxes.clear();
        m_Boxes.answer = c.answer;
        MultiTarvikManager manager(m_Owner);
        manager.OpenFile(local, false, true);
        const auto* before = manager.GetSystemFile().get();

        manager.OpenFile(copy, true, true);
        ASSERT_EQ(m_Boxes.boxes.size(), 1u);
        EXPECT_EQ(m_Boxes.boxes[0].title, "Remote configuration");
        EXPECT_TRUE(m_Boxes.boxes[0].text.contains("\"Show\""));
        EXPECT_EQ(m_Boxes.boxes[0].first, "Keep LOCAL file");
        EXPECT_EQ(m_Boxes.boxes[0].second, "Replace with REMOTE copy");
        EXPECT_EQ(manager.GetSystemFile().get() == before, ! c.replaced);
        EXPECT_EQ(documenttest::FileText(local) == localText, ! c.replaced);
        if (c.replaced)
            local.replaceWithText(localText);
    }

    // The command that names the overwrite is the user's word; a copy equal to the local one asks nothing.
    m_Boxes.boxes.clear();
    MultiTarvikManager manager(m_Owner);
    manager.OverwriteLocalFileWithRemoteCopy(0x2b);
    EXPECT_TRUE(m_Boxes.boxes.empty());
    EXPECT_NE(documenttest::FileText(local), localText);
    manager.OpenFile(copy, true, true);
    EXPECT_TRUE(m_Boxes.boxes.empty());
}

TEST_F(MultiTarvikManagerTest, SavingRespectsTakeOverFactoryDefaultAndFailures)
{
    MultiTarvikManager manager(m_Owner);
    EXPECT_FALSE(manager.SaveFile()) << "no document";

    manager.OpenFile(WriteDocument("Show", 1, Library(), "Show.rlns"), false, true);
    auto document = manager.GetSystemFile();
    EXPECT_TRUE(manager.SaveFile()) << "nothing to save";

    document->AddNewAsset(DT_Channel);
    document->m_ControlledElsewhere = true;
    EXPECT_FALSE(manager.SaveFile());
    const juce::File elsewhere = Folder().getChildFile("elsewhere.rlns");
    manager.SaveFileAs(elsewhere);
    EXPECT_FALSE(elsewhere.exists()) << "a taken-over document is read only";

    document->m_ControlledElsewhere = false;
    EXPECT_TRUE(manager.SaveFile());
    EXPECT_FALSE(document->IsModified());
    manager.SaveFileAs(elsewhere);
    EXPECT_TRUE(elsewhere.existsAsFile());

    // The factory default asks for the save-as popup instead.
    document->m_SystemName = "Factory Default Configuration";
    document->AddNewAsset(DT_Channel);
    EXPECT_FALSE(manager.SaveFile());
    EXPECT_TRUE(WaitFor(0x100E));

    // A library that cannot be written to says so.
    document->m_SystemName = "Show";
    document->AddNewAsset(DT_Channel);
    Library().deleteRecursively();
    Library().replaceWithText("a file where the library folder belongs");
    m_Boxes.boxes.clear();
    EXPECT_FALSE(manager.SaveFile());
    ASSERT_EQ(m_Boxes.boxes.size(), 1u);
    EXPECT_EQ(m_Boxes.boxes[0].icon, QuestionAsker::IconError);
    EXPECT_EQ(m_Boxes.boxes[0].title, "Save file");
    EXPECT_EQ(m_Boxes.boxes[0].text, "Failed to save the file.\n"
                                         + QuestionAsker::AsWritten(Library().getFullPathName())
                                         + "\nThe library folder cannot be written to. (File exists)");
    EXPECT_TRUE(document->IsModified());
}

TEST_F(MultiTarvikManagerTest, ANewDocumentAsksBeforeModificationsAreLost)
{
    MultiTarvikManager manager(m_Owner);
    manager.OpenFile(WriteDocument("Show", 1, Library(), "Show.rlns"), false, true);
    auto document = manager.GetSystemFile();
    manager.NewFile();
    EXPECT_TRUE(m_Owner.questions.isEmpty());
    EXPECT_NE(manager.GetSystemFile(), document);

    document = manager.GetSystemFile();
    document->AddNewAsset(DT_Channel);
    m_Owner.mayLoseData = false;
    manager.NewFile();
    EXPECT_EQ(m_Owner.questions, juce::StringArray("Do you really want to create a new file and lose modifications?"));
    EXPECT_EQ(manager.GetSystemFile(), document);
}

TEST_F(MultiTarvikManagerTest, ClaimingControlAnnouncesTheSystemAndOffersOnlyANewerDifferentRemoteCopy)
{
    NoHandler handler;
    NetworkModel model(&handler);
    auto* election = model.GetEngine().GetElectionExtension();
    ASSERT_NE(election, nullptr);

    const juce::File local = WriteDocument("Show", 1, Library(), "Show.rlns");
    m_Owner.newestRemoteCopy = WriteDocument("show", 2, Cache(), "3c.rlns"); // saved after the local one
    const juce::File same = WriteDocument("Show", 1, Cache(), "4d.rlns");

    MultiTarvikManager manager(m_Owner);
    manager.OpenFile(local, false, true);
    {
        CNM::ScopedLock lock(election->m_Lock);
        EXPECT_STREQ(election->m_ControlName.c_str(), "Show");
        EXPECT_EQ(election->m_Active, 0);
    }
    EXPECT_TRUE(m_Owner.lookedUp.isEmpty()) << "opening a file claims without the remote-copy check";

    // Taken over: greyed, read only, and a connect does not claim back.
    auto document = manager.GetSystemFile();
    MessageQueue::QueueMessage(new NetworkModelMessages_OnRemoteTakeOver("other-host", "ann"));
    ASSERT_TRUE(m_Loop.RunUntil([&] { return document->m_ControlledElsewhere; }));
    MessageQueue::QueueMessage(new NetworkModelMessages_OnConnect());
    Settle(200);
    EXPECT_TRUE(document->m_ControlledElsewhere);

    // "Use LOCAL copy", or a box closed without a choice, keeps the document and control is claimed.
    for (int answer : { 0, -1 })
    {
        m_Boxes.boxes.clear();
        m_Boxes.answer = answer;
        manager.QueryControl(true);
        EXPECT_FALSE(document->m_ControlledElsewhere);
        ASSERT_EQ(m_Boxes.boxes.size(), 1u);
        EXPECT_EQ(m_Boxes.boxes[0].title, "Remote configuration");
        EXPECT_TRUE(m_Boxes.boxes[0].text.startsWith(
            "The actual remote configuration file is newer than the local one.\nPlease choose if you want to "
            "continue with the local version or the remote version (saved on "));
        EXPECT_TRUE(m_Boxes.boxes[0].text.endsWith(")."));
        EXPECT_EQ(m_Boxes.boxes[0].first, "Use LOCAL copy");
        EXPECT_EQ(m_Boxes.boxes[0].second, "Use REMOTE copy");
        EXPECT_EQ(manager.GetSystemFile(), document);
        document->m_ControlledElsewhere = true;
    }

    // A copy with the same content is not offered.
    m_Owner.newestRemoteCopy = same;
    m_Boxes.boxes.clear();
    manager.QueryControl(true);
    EXPECT_TRUE(m_Boxes.boxes.empty());

    // While another instance announces the system as busy, the claim does nothing.
    document->m_ControlledElsewhere = true;
    {
        CNM::ScopedLock lock(election->m_Lock);
        election->m_HoldOff = 2;
    }
    manager.QueryControl(false);
    EXPECT_TRUE(document->m_ControlledElsewhere);
    {
        CNM::ScopedLock lock(election->m_Lock);
        election->m_HoldOff = 0;
    }

    // "Use REMOTE copy" opens it.
    m_Owner.newestRemoteCopy = Cache().getChildFile("3c.rlns");
    m_Boxes.boxes.clear();
    m_Boxes.answer = 1;
    manager.QueryControl(true);
    ASSERT_EQ(m_Boxes.boxes.size(), 1u);
    EXPECT_NE(manager.GetSystemFile(), document);
    EXPECT_EQ(manager.GetSystemFile()->m_SystemName, "show");

    // A new document announces no system; the busy flag follows 500 ms after a change.
    manager.NewFile();
    manager.SetBusy(true);
    {
        CNM::ScopedLock lock(election->m_Lock);
        EXPECT_TRUE(election->m_ControlName.isEmpty());
        EXPECT_EQ(election->m_Active, 0);
    }
    ASSERT_TRUE(m_Loop.RunUntil([&] {
        CNM::ScopedLock lock(election->m_Lock);
        return election->m_Active == 1;
    }));
}

TEST_F(MultiTarvikManagerTest, ANeverSavedDocumentIsNeverTakenOverNorClaimsControl)
{
    NoHandler handler;
    NetworkModel model(&handler);
    auto* election = model.GetEngine().GetElectionExtension();
    ASSERT_NE(election, nullptr);

    // Two fresh instances may give their new documents the same name: neither announces it.
    MultiTarvikManager manager(m_Owner);
    manager.NewFile();
    auto document = manager.GetSystemFile();
    ASSERT_NE(document, nullptr);
    for (bool check : { false, true })
    {
        manager.QueryControl(check);
        CNM::ScopedLock lock(election->m_Lock);
        EXPECT_STREQ(election->m_ControlName.c_str(), "");
    }
    MessageQueue::QueueMessage(new NetworkModelMessages_OnConnect());
    MessageQueue::QueueMessage(new NetworkModelMessages_OnRemoteTakeOver("other-host", "ann"));
    Settle(300);
    EXPECT_FALSE(document->m_ControlledElsewhere) << "a new document was taken over";
    {
        CNM::ScopedLock lock(election->m_Lock);
        EXPECT_STREQ(election->m_ControlName.c_str(), "");
    }

    // Once saved, it is a system like any other.
    ASSERT_TRUE(document->SaveToJSONFile(Library().getChildFile("Saved.rlns"), true));
    manager.QueryControl(false);
    {
        CNM::ScopedLock lock(election->m_Lock);
        EXPECT_STREQ(election->m_ControlName.c_str(), "Saved");
    }
    MessageQueue::QueueMessage(new NetworkModelMessages_OnRemoteTakeOver("other-host", "ann"));
    EXPECT_TRUE(m_Loop.RunUntil([&] { return document->m_ControlledElsewhere; }));
}

TEST_F(MultiTarvikManagerTest, AFailedSaveNamesTheFileAndTheReasonLogsItAndRenamesNothing)
{
    const juce::File logFolder = Folder().getChildFile("log");
    NSLogger logger(logFolder, "ManagerTest", "2.05.0030");

    MultiTarvikManager manager(m_Owner);
    manager.OpenFile(WriteDocument("Show", 1, Library(), "Show.rlns"), false, true);
    auto document = manager.GetSystemFile();
    document->AddNewAsset(DT_Channel);
    const juce::File blocker = Folder().getChildFile("blocker");
    ASSERT_TRUE(blocker.replaceWithText("a file where a folder should be"));

    struct Case
    {
        const char* what;
        std::function<void()> save;
        juce::File failed;
        const char* failure;
    };
    const juce::File tooLong = Library().getChildFile(juce::String::repeatedString("n", 300) + ".rlns");
    const juce::File inBlocker = blocker.getChildFile("Studio B.rlns");
    const Case cases[] = {
        { "save-as under a name longer than the file system takes", [&] { manager.SaveFileAs(tooLong); }, tooLong,
          "The file could not be written." },
        { "save-as into a folder that is a file", [&] { manager.SaveFileAs(inBlocker); }, inBlocker,
          "The file could not be written." },
        { "save whose backup cannot be made",
          [&] {
              Library().getChildFile("Show.bak").getChildFile("inside").createDirectory();
              EXPECT_FALSE(manager.SaveFile());
          },
          Library().getChildFile("Show.bak"), "The backup of the file could not be written." },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_Boxes.boxes.clear();
        c.save();
        EXPECT_EQ(document->m_SystemName, "Show") << "a failed save renames nothing";
        EXPECT_TRUE(document->IsModified());
        ASSERT_EQ(m_Boxes.boxes.size(), 1u);
        EXPECT_EQ(m_Boxes.boxes[0].icon, QuestionAsker::IconError);
        EXPECT_EQ(m_Boxes.boxes[0].title, "Save file");
        // The system's own first line, then the file as it is written, then what failed and why.
        const auto lines = juce::StringArray::fromLines(m_Boxes.boxes[0].text);
        ASSERT_EQ(lines.size(), 3) << m_Boxes.boxes[0].text;
        EXPECT_EQ(lines[0], "Failed to save the file.");
        EXPECT_EQ(lines[1], QuestionAsker::AsWritten(c.failed.getFullPathName()));
        EXPECT_TRUE(lines[2].startsWith(c.failure)) << lines[2];
        EXPECT_TRUE(lines[2].endsWith(")")) << "the system's reason follows: " << lines[2];
    }
    EXPECT_FALSE(Library().getChildFile("Studio B.rlns").exists());

    ASSERT_TRUE(logger.Flush(5000));
    const auto log = logger.getLogFile().loadFileAsString();
    for (const auto& c : cases)
        EXPECT_TRUE(log.contains(";Save file failed;" + juce::String(c.failure) + " (" + c.failed.getFullPathName()))
            << c.what;
}

TEST_F(MultiTarvikManagerTest, HostileSystemNamesOfRemoteCopiesStayInTheLibrary)
{
    // A remote copy's name comes from another instance. Its library file, and the local document the user is
    // asked about before it is replaced, are children of the library whatever the name.
    for (const auto& name : testsupport::HostileNames())
    {
        SCOPED_TRACE(name.substring(0, 40));
        Library().deleteRecursively();
        Cache().deleteRecursively();

        m_Boxes.boxes.clear();
        MultiTarvikManager manager(m_Owner);
        manager.OpenFile(WriteDocument(name, 1, Cache(), "1.rlns"), true, true);
        ASSERT_NE(manager.GetSystemFile(), nullptr);
        EXPECT_EQ(manager.GetSystemFile()->m_SystemName, name);
        EXPECT_TRUE(m_Boxes.boxes.empty()) << "no local document yet";
        const auto local = manager.GetSystemFile()->GetCurrentFile();
        EXPECT_EQ(local.getParentDirectory(), Library());
        ASSERT_TRUE(local.existsAsFile());
        const auto localText = documenttest::FileText(local);

        // A different copy of the same system: the user is asked about the local file it would replace.
        m_Boxes.answer = 0;
        manager.OpenFile(WriteDocument(name, 3, Cache(), "2.rlns"), true, true);
        ASSERT_EQ(m_Boxes.boxes.size(), 1u);
        EXPECT_EQ(m_Boxes.boxes[0].second, "Replace with REMOTE copy");
        EXPECT_EQ(documenttest::FileText(local), localText);
        EXPECT_EQ(Library().getNumberOfChildFiles(juce::File::findFiles, "*.rlns"), 1);
    }
    EXPECT_EQ(Folder().getNumberOfChildFiles(juce::File::findFiles, "*.rlns"), 0);
}

TEST_F(MultiTarvikManagerTest, AFullLibraryKeepsTheOldFileAndTheBoxSaysTheDiskIsFull)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a file system needs root";
    // A small file system on the library, in a mount namespace of this thread's own: nobody else sees it.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        GTEST_SKIP() << "no private mount namespace: " << std::strerror(errno);
    const auto library = Library().getFullPathName();
    ASSERT_TRUE(Library().createDirectory());
    ASSERT_EQ(::mount("tmpfs", library.toRawUTF8(), "tmpfs", 0, "size=256k"), 0) << std::strerror(errno);
    struct Unmount
    {
        ~Unmount() { ::umount2(path.toRawUTF8(), MNT_DETACH); }
        juce::String path;
    } unmount { library };

    MultiTarvikManager manager(m_Owner);
    const auto show = WriteDocument("Show", 1, Library(), "Show.rlns");
    manager.OpenFile(show, false, true);
    auto document = manager.GetSystemFile();
    const auto before = documenttest::FileText(show);

    // The disk fills up.
    {
        juce::FileOutputStream filler(Library().getChildFile("filler"));
        ASSERT_TRUE(filler.openedOk());
        const juce::HeapBlock<char> zeros(4096, true);
        while (filler.write(zeros.get(), 4096) && filler.getStatus().wasOk())
        {
        }
    }
    document->AddNewAsset(DT_Channel);
    m_Boxes.boxes.clear();
    EXPECT_FALSE(manager.SaveFile());

    EXPECT_EQ(documenttest::FileText(show), before);
    EXPECT_TRUE(document->IsModified());
    ASSERT_EQ(m_Boxes.boxes.size(), 1u);
    EXPECT_EQ(m_Boxes.boxes[0].title, "Save file");
    const auto lines = juce::StringArray::fromLines(m_Boxes.boxes[0].text);
    ASSERT_EQ(lines.size(), 3) << m_Boxes.boxes[0].text;
    EXPECT_EQ(lines[0], "Failed to save the file.");
    EXPECT_EQ(lines[1], QuestionAsker::AsWritten(show.getFullPathName()));
    EXPECT_EQ(lines[2], "The file could not be written. (No space left on device)");
}
