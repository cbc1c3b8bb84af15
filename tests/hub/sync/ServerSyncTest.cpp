// Whole passes against a loopback server with a fixture tree: the first pass fills the caches, the next one
// only asks; failures leave every cache as it was; hostile lists; restarts and quitting while a pass waits.
#include "tests/hub/sync/SyncFixture.h"

#include "content/KC_InstalledTool.h"
#include "content/KorvaneCacheItems.h"
#include "hub/sync/ServerSync.h"

using testsupport::TestHttpServer;

namespace
{
class ServerSyncTest : public synctest::SyncTest
{
public:
    ServerSyncTest() { ServeTree(); }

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
        installer is not waited for). */
    void Pass()
    {
        if (m_Sync == nullptr)
            m_Sync = std::make_unique<ServerSync>(Maker(), &m_Settings);
        const auto results = [&] { return m_pMessages->masks.size() + m_pMessages->failures + m_pMessages->critical; };
        const auto before = results();
        m_Sync->Sync();
        ASSERT_TRUE(m_Loop.RunUntil([&] { return results() > before; }, 30000));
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
    };
    const Case cases[] = {
        { "third wave: digest mismatch", "/fw/KorvaneKT6_V1.0.3.bcd", { "other bytes" } },
        { "second wave: 500 with a text", "/fw/KorvaneKT6_V1.0.3.bcd.crc", { "error", false, 500 } },
        { "first wave: an HTML page", "/fw/korvanefirmwares.txt", { "<!DOCTYPE html><p>busy</p>" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new firmware list naming a new image, whose download fails.
        Serve("/fw/korvanefirmwares.txt", "KT6;1.0.3;KorvaneKT6_V1.0.3.bcd\r\n");
        Serve("/fw/KorvaneKT6_V1.0.3.bcd", "KT6 1.0.3");
        m_Server.Serve(c.path, c.answer);
        const int failures = m_pMessages->failures;
        Pass();
        EXPECT_EQ(m_pMessages->failures, failures + 1);
        EXPECT_EQ(Snapshot(), before);
    }
    EXPECT_EQ(LogLines("Failed to download file").size(), 3);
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
    EXPECT_FALSE(ServerSync::IsUsableName(juce::String::repeatedString("a", ServerSync::MaxNameLength + 1)));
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
