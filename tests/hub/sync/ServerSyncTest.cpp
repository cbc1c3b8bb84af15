// Whole passes against a loopback server with a fixture tree: the first pass fills the caches, the next one
// only asks; failures leave every cache as it was and no temporary folder; hostile lists; restarts and quitting
// while a pass waits; the regular restart of a slow pass; a small disk.
#include "tests/hub/sync/SyncFixture.h"

#include "content/KC_InstalledTool.h"
#include "content/KorvaneCacheItems.h"
#include "hub/download/Downloader_LargeFile.h"
#include "hub/download/Downloader_SmallFile.h"
#include "hub/sync/ServerSync.h"
#include "tests/support/HostileNames.h"

using testsupport::TestHttpServer;

namespace
{
class ServerSyncTest : public synctest::SyncTest
{
public:
    explicit ServerSyncTest(juce::int64 diskBytes = 0) : SyncTest(1, diskBytes) { ServeTree(); }

    ~ServerSyncTest() override { m_Sync.reset(); }

    /** The service's files in mode 1: news, the help file, one installer and two firmware images. */
    void ServeTree()
    {
        m_Server.Serve("/backend/wsnews.php", { "#NEWS|20260101|Hello\r\nFirst news" });
        Serve("/help/Tarvik.khlp", m_Help);
        Serve("/sw/" + SoftwareList(), "Tarvik;2.05.0031;TarvikSetup_2.05.0031.dmg\r\n");
        Serve("/sw/TarvikSetup_2.05.0031.dmg", m_Installer);
        Serve("/fw/korvanefirmwares.txt", "KL4;2.1.5;KorvaneKL4_V2.1.5.bcd\r\nKT6;1.0.2;KorvaneKT6_V1.0.2.bcd\r\n");
        Serve("/fw/KorvaneKL4_V2.1.5.bcd", m_ImageKL4);
        Serve("/fw/KorvaneKT6_V1.0.2.bcd", m_ImageKT6);
    }

    /** A file and, for payloads, its check value beside it. */
    void Serve(const std::string& path, const std::string& bytes)
    {
        m_Server.Serve(path, { bytes });
        if (path.find(".txt") == std::string::npos)
            m_Server.Serve(path + ".crc", { Md5(bytes) });
    }

    static std::string SoftwareList() { return KC_SoftwareItem::GetListFileName().toStdString(); }

    /** Starts a pass and runs the loop until the pass has reported its result (the pause after a new
        installer is not waited for). The bound only tells a pass that never ends from a slow one. */
    void Pass(int timeoutMs = 30000)
    {
        if (m_Sync == nullptr)
            m_Sync = std::make_unique<ServerSync>(Maker(), &m_Settings);
        const auto results = [&] { return m_pMessages->masks.size() + m_pMessages->failures + m_pMessages->critical; };
        const auto before = results();
        m_Sync->Sync();
        ASSERT_TRUE(m_Loop.RunUntil([&] { return results() > before; }, timeoutMs));
    }

    std::map<std::string, std::string> Expected()
    {
        const std::string crlfNews = "#NEWS|20260101|Hello\r\nFirst news";
        std::map<std::string, std::string> files;
        for (const char* name : { "tarviknews.txt", "dovrelnews.txt", "kl4_release_notes.txt", "kn5_release_notes.txt",
                                  "kn5pw_release_notes.txt", "kt6_release_notes.txt" })
            files[std::string("news/") + name] = crlfNews;
        files["Help/Tarvik.khlp"] = m_Help;
        files["Help/Tarvik.khlp.crc"] = Md5(m_Help);
        files["SoftwareUpdateCache/" + SoftwareList()] = "Tarvik;2.05.0031;TarvikSetup_2.05.0031.dmg\r\n";
        files["SoftwareUpdateCache/TarvikSetup_2.05.0031.dmg"] = m_Installer;
        files["SoftwareUpdateCache/TarvikSetup_2.05.0031.dmg.crc"] = Md5(m_Installer);
        files["FirmwareCache/korvanefirmwares.txt"] =
            "KL4;2.1.5;KorvaneKL4_V2.1.5.bcd\r\nKT6;1.0.2;KorvaneKT6_V1.0.2.bcd\r\n";
        files["FirmwareCache/KorvaneKL4_V2.1.5.bcd"] = m_ImageKL4;
        files["FirmwareCache/KorvaneKL4_V2.1.5.bcd.crc"] = Md5(m_ImageKL4);
        files["FirmwareCache/KorvaneKT6_V1.0.2.bcd"] = m_ImageKT6;
        files["FirmwareCache/KorvaneKT6_V1.0.2.bcd.crc"] = Md5(m_ImageKT6);
        return files;
    }

    const std::string m_Help = std::string("KHLP") + std::string(70000, 'h');
    const std::string m_Installer = std::string("DMG") + std::string(600000, '\x01') + "\r\n\x00end";
    const std::string m_ImageKL4 = "BCD KL4 image";
    const std::string m_ImageKT6 = "BCD KT6 image";
    std::unique_ptr<ServerSync> m_Sync;
};
} // namespace

TEST_F(ServerSyncTest, FirstPassFillsTheCachesAndTheNextOnlyAsks)
{
    Pass();
    ASSERT_EQ(m_pMessages->masks, std::vector<int>({ 15 }));
    EXPECT_EQ(Snapshot(), Expected());
    EXPECT_EQ(LogLines("New file version downloaded").size(), 16);
    EXPECT_EQ(LogLines("Start sync")[0].endsWith(";Prod"), true);

    m_Server.ResetCounts();
    Pass();
    EXPECT_EQ(m_pMessages->masks, std::vector<int>({ 15, 0 }));
    EXPECT_EQ(m_Server.TotalRequests(), 9);
    EXPECT_EQ(Snapshot(), Expected());
    // The pass's last report reaches the message thread after the thread has ended (and a restart, when the
    // working mode is noticed meanwhile, ends the same way).
    ASSERT_TRUE(m_Loop.RunUntil([&] {
        return ! m_Sync->isThreadRunning() && ! m_pMessages->percents.empty() && m_pMessages->percents.back() == -1;
    }));
    EXPECT_FALSE(Cache("Temp").exists()) << "a pass without a new installer ends without its temporary folder";

    // Only the help file changed: its check value and the file, mask 8.
    const std::string help = "KHLP new";
    Serve("/help/Tarvik.khlp", help);
    m_Server.ResetCounts();
    Pass();
    EXPECT_EQ(m_pMessages->masks.back(), 8);
    EXPECT_EQ(m_Server.TotalRequests(), 10);
    EXPECT_EQ(Cache("Help/Tarvik.khlp").loadFileAsString().toStdString(), help);
}

TEST_F(ServerSyncTest, FailedDownloadsLeaveEveryCacheAsItWas)
{
    Pass();
    const auto before = Snapshot();
    struct Case
    {
        const char* what;
        const char* path;
        TestHttpServer::Answer answer;
        juce::String reason;
    };
    const Case cases[] = {
        { "third wave: digest mismatch", "/fw/KorvaneKT6_V1.0.3.bcd", { "other bytes" }, "CRC mismatch" },
        { "second wave: 500 with a text",
          "/fw/KorvaneKT6_V1.0.3.bcd.crc",
          { "error", false, 500 },
          juce::String(Downloader_SmallFile::Reasons::HttpStatus) + "500" },
        { "first wave: an HTML page",
          "/fw/korvanefirmwares.txt",
          { "<!DOCTYPE html><p>busy</p>" },
          Downloader_SmallFile::Reasons::NotText },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new firmware list naming a new image, whose download fails.
        Serve("/fw/korvanefirmwares.txt", "KT6;1.0.3;KorvaneKT6_V1.0.3.bcd\r\n");
        Serve("/fw/KorvaneKT6_V1.0.3.bcd", "KT6 1.0.3");
        m_Server.Serve(c.path, c.answer);
        const int failures = m_pMessages->failures;
        const int lines = LogLines("Failed to download file").size();
        Pass();
        EXPECT_EQ(m_pMessages->failures, failures + 1);
        EXPECT_EQ(Snapshot(), before);
        EXPECT_FALSE(Cache("Temp").exists()) << "a failed pass leaves no temporary folder";
        // The line says which file, from where, and why.
        const auto found = LogLines("Failed to download file");
        ASSERT_EQ(found.size(), lines + 1);
        EXPECT_TRUE(found[lines].endsWith(" | " + m_Server.Url(c.path) + " | " + c.reason)) << found[lines];
    }
}

TEST_F(ServerSyncTest, AFailedMoveRestoresEveryFileOfThePass)
{
    Pass();
    const auto before = Snapshot();
    // New images and list; a folder (with something in it, so no one removes it) where the third file goes.
    Serve("/fw/korvanefirmwares.txt", "KL4;2.1.6;KorvaneKL4_V2.1.6.bcd\r\nKT6;1.0.3;KorvaneKT6_V1.0.3.bcd\r\n");
    Serve("/fw/KorvaneKL4_V2.1.6.bcd", "KL4 2.1.6");
    Serve("/fw/KorvaneKT6_V1.0.3.bcd", "KT6 1.0.3");
    Cache("FirmwareCache/KorvaneKL4_V2.1.6.bcd.crc/keep").create();
    auto expected = before;
    expected["FirmwareCache/KorvaneKL4_V2.1.6.bcd.crc/keep"] = "";

    Pass();
    EXPECT_EQ(m_pMessages->failures, 1);
    EXPECT_EQ(Snapshot(), expected);
    EXPECT_FALSE(Cache("Temp").exists());
    const auto lines = LogLines("Failed to copy file");
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith("KorvaneKL4_V2.1.6.bcd.crc"));
}

TEST_F(ServerSyncTest, HostileListEntriesAreSkippedOrCapped)
{
    struct Case
    {
        const char* name;
        bool usable;
    };
    const Case cases[] = {
        { "KorvaneKL4_V2.1.5.bcd", true },
        { "Setup 2.dmg", true },
        { "../x", false },
        { "/etc/passwd", false },
        { "a\\b", false },
        { "C:x", false },
        { "", false },
        { ".", false },
        { "..", false },
        { "a\tb", false },
        { "x.crc", false },
        { "x.BAK", false },
        { "x.tmp", false },
        { "korvanefirmwares.txt", false },
        { "Tarvik.khlp", false },
        { "tarviknews.txt", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ServerSync::IsUsableName(c.name), c.usable) << c.name;
    for (const auto& name : testsupport::HostileNames())
        EXPECT_FALSE(ServerSync::IsUsableName(name)) << name;
    for (const char* name : { "~evil", "~root.bcd" })
        EXPECT_FALSE(ServerSync::IsUsableName(name)) << name;
    EXPECT_FALSE(ServerSync::IsUsableName(juce::String::repeatedString("a", ServerSync::MaxNameLength + 1)));
    // Counted in bytes: a name of fewer characters may still be too long for its ".crc" and backup names.
    EXPECT_FALSE(ServerSync::IsUsableName(juce::String::repeatedString(juce::CharPointer_UTF8("\xc3\xa9"), 150)));
    EXPECT_EQ(ServerSync::SplitFields("a;b;c;"), juce::StringArray({ "a", "b", "c", "" }));

    // 5000 lines, duplicates and hostile names among them: capped (here at 100, so the test stays short; each
    // request costs the client about 100 ms), at most four at a time.
    m_Sync = std::make_unique<ServerSync>(Maker(), &m_Settings);
    m_Sync->SetListLimit(100);
    std::string list = "KL4;1;../x\r\nKL4;1;/etc/passwd\r\nKL4;1;img0.bcd\r\nKL4;1;img0.bcd\r\nKL4;1;a;b\r\n";
    for (int i = 0; i < 5000; ++i)
        list += "KL4;1;img" + std::to_string(i) + ".bcd\r\n";
    Serve("/fw/korvanefirmwares.txt", list);
    TestHttpServer::Answer slowMissing { "", false, 404 };
    slowMissing.delayMs = 5;
    m_Server.ServeOthers(slowMissing);
    m_Server.WatchPrefix("/fw/img");
    Pass();
    EXPECT_EQ(m_pMessages->failures, 1);
    int checkValues = 0;
    for (const auto& target : m_Server.Targets())
        checkValues += juce::String(target).startsWith("/fw/img") ? 1 : 0;
    EXPECT_EQ(checkValues, 100);
    EXPECT_EQ(m_Server.Requests("/fw/img0.bcd.crc"), 1);
    EXPECT_EQ(m_Server.Requests("/etc/passwd.crc"), 0);
    EXPECT_LE(m_Server.MostAtOnce(), ServerSync::MaxRunningDownloads);
    EXPECT_EQ(LogLines("List entries skipped").size(), 1);
}

TEST_F(ServerSyncTest, ARestartCancelsAStalledPassWithoutKillingIt)
{
    TestHttpServer::Answer silent;
    silent.stallBeforeHeaders = true;
    m_Server.Serve("/fw/korvanefirmwares.txt", silent);
    m_Sync = std::make_unique<ServerSync>(Maker(), &m_Settings);
    m_Sync->Sync();
    ASSERT_TRUE(m_Loop.RunUntil([&] { return m_Server.TotalRequests() == 9 && m_Sync->m_iStage == 2; }));

    Serve("/fw/korvanefirmwares.txt", "KL4;2.1.5;KorvaneKL4_V2.1.5.bcd\r\n");
    const auto started = juce::Time::getMillisecondCounter();
    m_Sync->Sync();
    EXPECT_LT(juce::Time::getMillisecondCounter() - started, 5000u) << "far below the 10 s stop time-out";
    EXPECT_EQ(LogLines("Cancel").size(), 1);
    EXPECT_TRUE(LogLines("Cancel")[0].endsWith(";Cancel;"));
    EXPECT_EQ(LogLines("Start sync").size(), 2);
    ASSERT_TRUE(m_Loop.RunUntil([&] { return m_pMessages->masks.size() == 1; }, 30000));
    EXPECT_EQ(m_pMessages->masks[0], 15);
    EXPECT_EQ(LogLines("Pass still running").size(), 0);
    EXPECT_EQ(LogLines("Thread killed").size(), 0);
}

TEST_F(ServerSyncTest, QuittingDuringThePauseAfterANewInstallerEndsAtOnce)
{
    Pass(); // a new installer: the pass now waits 15 s
    EXPECT_TRUE(m_Sync->isThreadRunning());
    const auto started = juce::Time::getMillisecondCounter();
    m_Sync.reset();
    EXPECT_LT(juce::Time::getMillisecondCounter() - started, 5000u) << "far below the 15 s pause";
}

TEST_F(ServerSyncTest, InstalledToolVersionGoesIntoTheNewsQueries)
{
    Pass();
    int emptyVersions = 0;
    for (const auto& target : m_Server.Targets())
        emptyVersions +=
            juce::String(target).contains("/backend/wsnews.php?a=") && juce::String(target).contains("&v&os=");
    EXPECT_EQ(emptyVersions, 6);

    const auto program = Maker().getChildFile("Programs/Tarvik");
    program.create();
    ASSERT_TRUE(KC_InstalledTool::Write(Maker(), program, "2.05.0031"));
    m_Server.ResetCounts();
    Pass();
    EXPECT_EQ(m_Sync->GetInstalledVersion(), "2.05.0031");
    int queries = 0;
    for (const auto& target : m_Server.Targets())
        queries += juce::String(target).contains("&v=2.05.0031&os=") ? 1 : 0;
    EXPECT_EQ(queries, 6);

    // A record that is gone keeps the version found before.
    KC_InstalledTool::GetFile(Maker()).deleteFile();
    Pass();
    EXPECT_EQ(m_Sync->GetInstalledVersion(), "2.05.0031");
}

TEST_F(ServerSyncTest, AnAddressNeitherLoopbackNorHttpsStartsNoPass)
{
    SetServer("http://download.korvane.example");
    ServerSync sync(Maker(), &m_Settings);
    sync.Sync();
    EXPECT_EQ(sync.GetPassCount(), 0);
    EXPECT_FALSE(sync.isThreadRunning());
    ASSERT_EQ(LogLines("Download address refused").size(), 1);
    EXPECT_EQ(m_Server.TotalRequests(), 0);
}

TEST_F(ServerSyncTest, AListOfHostileNamesWritesNothingOutsideTheHubsFolders)
{
    // The working folder of the process is where a name the toolkit leaves relative would land.
    const auto work = m_Home.Path().string() + "/work";
    const juce::File workFolder(work);
    ASSERT_TRUE(workFolder.createDirectory());
    const auto previous = juce::File::getCurrentWorkingDirectory();
    workFolder.setAsCurrentWorkingDirectory();
    struct Restore
    {
        juce::File folder;
        ~Restore() { folder.setAsCurrentWorkingDirectory(); }
    } restore { previous };

    std::string list = "KT6;1.0.2;KorvaneKT6_V1.0.2.bcd\r\n";
    auto names = testsupport::HostileNames();
    names.push_back("~evil");
    for (const auto& name : names)
        if (! name.containsChar('\n') && ! name.containsChar('\r') && ! name.containsChar(';'))
            list += "KT6;1;" + name.toStdString() + "\r\n";
    Serve("/fw/korvanefirmwares.txt", list);
    m_Server.ServeOthers({ "0123456789abcdef0123456789abcdef" });
    Pass();
    ASSERT_EQ(m_pMessages->masks, std::vector<int>({ 15 }));
    EXPECT_EQ(workFolder.getNumberOfChildFiles(juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles), 0);
    for (const auto& target : m_Server.Targets())
        EXPECT_FALSE(juce::String(target).startsWith("/fw/~")) << target;
    EXPECT_EQ(LogLines("List entries skipped").size(), 1);
}

TEST_F(ServerSyncTest, TheRegularRestartLeavesAPassAloneWhileItGetsBytes)
{
    // Pieces far more often than ticks, but the whole takes longer than two periods.
    TestHttpServer::Answer dribble { m_Installer };
    dribble.dribbleBytes = 8192;
    dribble.dribbleMs = 100;
    TestHttpServer::Answer silent;
    silent.stallBeforeHeaders = true;
    struct Case
    {
        const char* what;
        TestHttpServer::Answer installer;
        bool restarted;
    };
    const Case cases[] = {
        { "an installer that arrives slowly", dribble, false },
        { "an installer whose server never answers", silent, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Cache("SoftwareUpdateCache").deleteRecursively();
        m_Server.Serve("/sw/TarvikSetup_2.05.0031.dmg", c.installer);
        const int cancels = LogLines("Cancel").size();
        const int postponed = LogLines("Restart postponed").size();
        const auto masks = m_pMessages->masks.size();
        m_Sync = std::make_unique<ServerSync>(Maker(), &m_Settings);
        m_Sync->SetRestartPeriod(3000);
        m_Sync->Sync();
        if (c.restarted)
        {
            EXPECT_TRUE(m_Loop.RunUntil([&] { return m_Sync->GetPassCount() >= 2; }, 60000));
            EXPECT_GT(LogLines("Cancel").size(), cancels);
        }
        else
        {
            ASSERT_TRUE(m_Loop.RunUntil([&] { return m_pMessages->masks.size() > masks; }, 120000));
            EXPECT_EQ(m_pMessages->masks.back(), 15);
            EXPECT_EQ(m_Sync->GetPassCount(), 1);
            EXPECT_EQ(LogLines("Cancel").size(), cancels);
            EXPECT_GT(LogLines("Restart postponed").size(), postponed);
            EXPECT_EQ(Cache("SoftwareUpdateCache/TarvikSetup_2.05.0031.dmg").getSize(),
                      (juce::int64) m_Installer.size());
        }
        m_Sync.reset();
    }
}

TEST_F(ServerSyncTest, QuittingDuringADownloadLeavesNoTemporaryFolder)
{
    TestHttpServer::Answer stalled { m_Installer, true };
    m_Server.Serve("/sw/TarvikSetup_2.05.0031.dmg", stalled);
    m_Sync = std::make_unique<ServerSync>(Maker(), &m_Settings);
    m_Sync->Sync();
    const auto temporary = Cache("Temp/TarvikSetup_2.05.0031.dmg.tmp");
    ASSERT_TRUE(m_Loop.RunUntil([&] { return temporary.getSize() > 0; }, 60000));
    m_Sync.reset();
    EXPECT_FALSE(Cache("Temp").exists());
}

namespace
{
/** The floor and a little more: the first pass's small files fit, an endless installer does not. */
class SmallDiskSyncTest : public ServerSyncTest
{
public:
    SmallDiskSyncTest() : ServerSyncTest(Downloader_LargeFile::MinFreeDiskBytes + 12 * 1024 * 1024) {}
};
} // namespace

TEST_F(SmallDiskSyncTest, AnEndlessInstallerStopsAtTheFloorAndThePassCleansUp)
{
    if (! CanMount())
        GTEST_SKIP() << "needs root to mount a small disk";
    ASSERT_TRUE(HasSmallDisk());
    TestHttpServer::Answer endless { std::string(65536, 'x') };
    endless.noLength = true;
    endless.endless = true;
    m_Server.Serve("/sw/TarvikSetup_2.05.0031.dmg", endless);
    // Some 12 MB through the local server: seconds alone, far more on a loaded 2-core machine.
    Pass(120000);
    EXPECT_EQ(m_pMessages->failures, 1);
    EXPECT_FALSE(Cache("Temp").exists());
    EXPECT_GE(Maker().getBytesFreeOnVolume(), Downloader_LargeFile::MinFreeDiskBytes);
    const auto lines = LogLines("Failed to download file");
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith(juce::String(" | ") + Downloader_LargeFile::Reasons::DiskFull)) << lines[0];
    EXPECT_EQ(LogLines(Downloader_LargeFile::Reasons::DiskFull).size(), 1);
    EXPECT_EQ(LogLines("Failed to create file").size(), 0);

    // With a finite installer the next pass goes through on the same disk.
    Serve("/sw/TarvikSetup_2.05.0031.dmg", m_Installer);
    Pass();
    EXPECT_EQ(m_pMessages->masks, std::vector<int>({ 15 }));
}
