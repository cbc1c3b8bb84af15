// The downloaders against a loopback server: retries and their log lines, statuses, replies that are cut,
// chunked, longer than announced or HTML pages, the check-value test, the news query per working mode, an
// HTTPS server whose certificate nobody trusts, broken transfers resumed, small replies that stall, dribble or
// never end, hostile names, and a small disk.
#include "tests/hub/sync/SyncFixture.h"

#include "foundation/WorkingModeMonitor.h"
#include "hub/download/CRCDownloader.h"
#include "hub/download/DirectDownloader.h"
#include "hub/download/DownloadRequest.h"
#include "hub/download/WebServiceDownloader.h"
#include "tests/support/HostileNames.h"

using testsupport::TestHttpServer;

namespace
{
class DownloaderTest : public synctest::SyncTest
{
public:
    explicit DownloaderTest(juce::int64 diskBytes = 0) : SyncTest(1, diskBytes)
    {
        m_Folder.createDirectory();
        m_Reference.createDirectory();
    }

    /** Starts a downloader and waits for its end. */
    bool Run(BaseDownloader& downloader, int timeoutMs = 120000)
    {
        downloader.Start();
        EXPECT_TRUE(m_Loop.RunUntil([&] { return downloader.IsFinished(); }, timeoutMs));
        return downloader.IsSuccessful();
    }

    juce::URL Base() const { return juce::URL(m_Server.Url("/fw/")); }

    const juce::File m_Folder = Maker().getChildFile("Download");
    const juce::File m_Reference = Maker().getChildFile("Reference");
};

/** Bytes that start like a file and hold CR LF later on, which must arrive as sent. */
std::string Payload(size_t size)
{
    std::string bytes;
    juce::Random random(7);
    for (size_t i = 0; i < size; ++i)
        bytes += (char) random.nextInt(256);
    bytes[0] = 'K';
    bytes.replace(100, 2, "\r\n");
    return bytes;
}
} // namespace

TEST_F(DownloaderTest, RefusedConnectionsAreRetriedTenTimes)
{
    const juce::URL refused("http://127.0.0.1:" + juce::String(TestHttpServer::UnusedPort()) + "/fw/");
    CRCDownloader downloader(8, "KorvaneKT6_V1.0.2.bcd", refused, m_Folder, m_Reference);
    EXPECT_FALSE(Run(downloader));
    int lines = 0;
    for (int i = 1; i <= 10; ++i)
        lines += LogLines("Download retry " + juce::String(i) + "/10").size();
    EXPECT_EQ(lines, 10);
    EXPECT_EQ(LogLines("Download retry 11/10").size(), 0);
    ASSERT_EQ(LogLines("Download failed").size(), 1);
    EXPECT_TRUE(LogLines("Download failed")[0].endsWith("/fw/KorvaneKT6_V1.0.2.bcd"));
}

TEST_F(DownloaderTest, AnErrorStatusIsLoggedOnceWithItsHeaders)
{
    m_Server.Serve("/fw/x.bcd", TestHttpServer::Answer::WithHeader(404, "X-Why: test"));
    CRCDownloader downloader(8, "x.bcd", Base(), m_Folder, m_Reference);
    EXPECT_FALSE(Run(downloader));
    EXPECT_EQ(m_Server.Requests("/fw/x.bcd"), 1);
    const auto lines = LogLines("Download failed");
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains("/fw/x.bcd| HTTP Status 404 | ResponseHeaders: ")) << lines[0];
    EXPECT_TRUE(lines[0].contains("X-Why = test")) << lines[0];
    EXPECT_EQ(LogLines("Download retry 1/10").size(), 0);
}

TEST_F(DownloaderTest, LargeFilesAreTakenOnlyWholeAndChecked)
{
    const auto payload = Payload(1300000); // three chunks
    struct Case
    {
        const char* what;
        TestHttpServer::Answer answer;
        std::string checkValue;
        bool accepted;
        const char* logEvent;
    };
    const auto plain = [&](TestHttpServer::Answer a) { return a; };
    TestHttpServer::Answer chunked { payload };
    chunked.chunked = true;
    TestHttpServer::Answer unannounced { payload };
    unannounced.noLength = true;
    TestHttpServer::Answer longer { payload };
    longer.extraBytes = "more";
    TestHttpServer::Answer cut { payload };
    cut.cutAfter = 700000;
    TestHttpServer::Answer crlf { "\r\n" + payload };

    const Case cases[] = {
        { "announced, matching", plain({ payload }), Md5(payload), true, nullptr },
        { "chunked, matching", chunked, Md5(payload), true, nullptr },
        { "no length, matching", unannounced, Md5(payload), true, nullptr },
        { "digest mismatch", plain({ payload }), Md5(payload + "x"), false, "CRC mismatch" },
        { "more bytes than announced", longer, Md5(payload + "more"), false, "CRC mismatch" },
        // Every attempt breaks off at the same byte and the server takes no ranges: it starts over each time.
        { "body cut short", cut, Md5(payload), false, "Download failed" },
        { "check value with a line end", plain({ payload }), Md5(payload) + "\n", false, "CRC mismatch" },
        { "leading CR LF dropped", crlf, Md5(payload), true, nullptr },
        { "no check value", plain({ payload }), "", false, "Missing CRC file" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto local = m_Folder.getChildFile("KorvaneKL4_V2.1.5.bcd");
        local.replaceWithText("old image");
        local.getSiblingFile("KorvaneKL4_V2.1.5.bcd.crc").deleteFile();
        if (! c.checkValue.empty())
            local.getSiblingFile("KorvaneKL4_V2.1.5.bcd.crc").replaceWithText(c.checkValue, false, false, nullptr);
        m_Server.Serve("/fw/KorvaneKL4_V2.1.5.bcd", c.answer);
        const int before = c.logEvent != nullptr ? LogLines(c.logEvent).size() : 0;

        CRCDownloader downloader(8, "KorvaneKL4_V2.1.5.bcd", Base(), m_Folder, m_Reference);
        EXPECT_EQ(Run(downloader), c.accepted);
        juce::MemoryBlock bytes;
        local.loadFileAsData(bytes);
        const std::string stored((const char*) bytes.getData(), bytes.getSize());
        EXPECT_EQ(stored, c.accepted ? payload : std::string("old image"));
        EXPECT_FALSE(downloader.CompareToLocal());
        EXPECT_FALSE(downloader.GetTempFile().exists()) << "no temporary file stays behind";
        if (c.logEvent != nullptr)
        {
            // The line may be written after the transfer has reported its end.
            m_Loop.RunUntil([&] { return LogLines(c.logEvent).size() > before; }, 10000);
            EXPECT_EQ(LogLines(c.logEvent).size(), before + 1);
        }
        if (c.accepted)
        {
            EXPECT_FLOAT_EQ(downloader.GetProgress(), c.answer.chunked || c.answer.noLength ? 0.0f : 1.0f);
        }
    }
}

TEST_F(DownloaderTest, SmallRepliesReplaceTheFileOnlyWhenPlausible)
{
    struct Case
    {
        const char* what;
        const char* name;
        TestHttpServer::Answer answer;
        bool accepted;
        const char* stored;
    };
    const Case cases[] = {
        { "list", "list.txt", { "a;b;c\nd;e;f" }, true, "a;b;c\r\nd;e;f" },
        { "500 with a text", "list.txt", { "internal error", false, 500 }, false, "old" },
        { "404", "list.txt", { "not here", false, 404 }, false, "old" },
        { "HTML page", "list.txt", { "<!DOCTYPE html><html></html>" }, false, "old" },
        { "empty", "list.txt", { "" }, false, "old" },
        { "check value",
          "x.bcd.crc",
          { "0123456789abcdef0123456789abcdef" },
          true,
          "0123456789abcdef0123456789abcdef" },
        { "check value, line end", "x.bcd.crc", { "0123456789abcdef0123456789abcdef\n" }, false, "old" },
        { "check value, upper case", "x.bcd.crc", { "0123456789ABCDEF0123456789ABCDEF" }, false, "old" },
        { "beyond 1 MiB", "list.txt", { std::string((1 << 20) + 1, 'a') }, false, "old" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto local = m_Folder.getChildFile(c.name);
        local.replaceWithText("old");
        local.withFileExtension(".bak").deleteFile();
        m_Server.Serve(std::string("/fw/") + c.name, c.answer);
        DirectDownloader downloader(6, c.name, Base(), m_Folder, m_Reference);
        EXPECT_EQ(Run(downloader), c.accepted);
        EXPECT_EQ(local.loadFileAsString(), c.stored);
        EXPECT_EQ(local.withFileExtension(".bak").existsAsFile(), c.accepted) << "the old file as backup";
    }

    // Equal to a reference copy written with bare line feeds.
    m_Reference.getChildFile("list.txt").replaceWithText("a;b;c\nd;e;f", false, false, nullptr);
    m_Server.Serve("/fw/list.txt", { "a;b;c\nd;e;f" });
    DirectDownloader downloader(6, "list.txt", Base(), m_Folder, m_Reference);
    EXPECT_TRUE(Run(downloader));
    EXPECT_TRUE(downloader.CompareToLocal());
}

TEST_F(DownloaderTest, ReferenceFileOnlyWhenItsFolderExistedAtConstruction)
{
    const auto later = Maker().getChildFile("Later");
    DirectDownloader downloader(2, "list.txt", Base(), m_Folder, later);
    later.createDirectory();
    later.getChildFile("list.txt").replaceWithText("a");
    m_Server.Serve("/fw/list.txt", { "a" });
    EXPECT_TRUE(Run(downloader));
    EXPECT_EQ(downloader.GetReferenceFile(), juce::File());
    EXPECT_FALSE(downloader.CompareToLocal());
}

TEST_F(DownloaderTest, AddressesOtherThanHttpsOrLoopbackAreRefused)
{
    struct Case
    {
        const char* address;
        bool allowed;
    };
    const Case cases[] = {
        { "https://download.korvane.example/sw/", true },
        { "http://127.0.0.1:8080/sw/", true },
        { "http://127.1.2.3/x", true },
        { "http://download.korvane.example/sw/", false },
        { "http://localhost/sw/", false },
        { "http://10.0.0.1/sw/", false },
        { "ftp://127.0.0.1/sw/", false },
        { "file:///etc/passwd", false },
        { "http://127.0.0.1.example/x", false },
        { "", false },
        // User information: the client connects to the host after the "@".
        { "http://127.0.0.1:9@localhost:8080/sw/", false },
        { "http://127.0.0.1@download.korvane.example/sw/", false },
        { "https://user:secret@download.korvane.example/sw/", false },
        { "http://127.0.0.1\\@localhost/sw/", false },
        { "http://127.0.0.1:8080/sw/a@b.txt", true },
    };
    for (const auto& c : cases)
        EXPECT_EQ(DownloadRequest::IsAllowedAddress(juce::URL(c.address)), c.allowed) << c.address;

    // A redirect to a plain HTTP address elsewhere is not followed.
    m_Server.Serve("/fw/r.txt",
                   TestHttpServer::Answer::WithHeader(302, "Location: http://download.korvane.example/fw/r.txt"));
    m_Server.Serve("/fw/s.txt", TestHttpServer::Answer::WithHeader(302, "Location: /fw/t.txt"));
    m_Server.Serve("/fw/t.txt", { "followed" });
    DirectDownloader refused(2, "r.txt", Base(), m_Folder, m_Reference);
    EXPECT_FALSE(Run(refused));
    // Nor one that hides another host behind user information.
    const auto port = juce::String(juce::URL(m_Server.Url()).getPort());
    m_Server.Serve("/fw/u.txt",
                   TestHttpServer::Answer::WithHeader(
                       302, ("Location: http://127.0.0.1:1@localhost:" + port + "/fw/t.txt").toStdString()));
    DirectDownloader hidden(2, "u.txt", Base(), m_Folder, m_Reference);
    EXPECT_FALSE(Run(hidden));
    EXPECT_FALSE(m_Folder.getChildFile("u.txt").existsAsFile());
    DirectDownloader followed(2, "s.txt", Base(), m_Folder, m_Reference);
    EXPECT_TRUE(Run(followed));
    EXPECT_EQ(m_Folder.getChildFile("s.txt").loadFileAsString(), "followed");
}

TEST_F(DownloaderTest, NewsQueryPerWorkingMode)
{
    const juce::URL service("https://download.korvane.example");
    struct Case
    {
        int mode;
        const char* expected;
    };
    const Case cases[] = {
        { 0, "https://download.korvane.example/backend/wsnews.php?a=tarvik&v=2.05.0031&os=Linux%206.1_en_US" },
        { 1, "https://download.korvane.example/backend/wsnews.php?a=tarvik&v=2.05.0031&os=Linux%206.1_en_US" },
        { 2, "https://download.korvane.example/backend/wsnews.php?wm=t&a=tarvik&v=2.05.0031&os=Linux%206.1_en_US" },
        { 3, "https://download.korvane.example/backend/wsnews.php?wm=d&a=tarvik&v=2.05.0031&os=Linux%206.1_en_US" },
        { 4, "https://download.korvane.example/backend/wsnews.php?wm=c&a=tarvik&v=2.05.0031&os=Linux%206.1_en_US" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(
            WebServiceDownloader::BuildQuery(service, c.mode, "Tarvik", "2.05.0031", "Linux 6.1_en_US").toString(true),
            c.expected);

    // The running mode's query as sent, with this system's "os" value.
    m_Server.Serve("/backend/wsnews.php", { "#NEWS|20260101|Title\nBody" });
    WebServiceDownloader downloader("tarvik", "tarviknews.txt", m_Folder, "2.05.0031", m_Reference,
                                    juce::URL(m_Server.Url()));
    EXPECT_TRUE(Run(downloader));
    const auto targets = m_Server.Targets();
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(juce::String(targets[0]).upToFirstOccurrenceOf("&os=", false, false),
              "/backend/wsnews.php?a=tarvik&v=2.05.0031");
    EXPECT_TRUE(juce::String(targets[0]).contains("&os=Linux%20")) << targets[0];
    EXPECT_EQ(m_Folder.getChildFile("tarviknews.txt").loadFileAsString(), "#NEWS|20260101|Title\r\nBody");
}

TEST_F(DownloaderTest, DeletingAStalledDownloaderCancelsItsTransfer)
{
    // More than one read buffer, so the large transfer shows progress once it is past its connect.
    TestHttpServer::Answer stalled { std::string(600000, 'x') };
    stalled.stallAfterHeaders = true;
    m_Server.Serve("/fw/big.bcd", stalled);
    TestHttpServer::Answer silent;
    silent.stallBeforeHeaders = true;
    m_Server.Serve("/fw/list.txt", silent);
    auto large = std::make_unique<CRCDownloader>(8, "big.bcd", Base(), m_Folder, m_Reference);
    auto small = std::make_unique<DirectDownloader>(2, "list.txt", Base(), m_Folder, m_Reference);
    large->Start();
    small->Start();
    ASSERT_TRUE(m_Loop.RunUntil([&] { return m_Server.TotalRequests() == 2 && large->GetProgress() > 0.0f; }));
    const auto started = juce::Time::getMillisecondCounter();
    large->Cancel();
    small->Cancel();
    large.reset();
    small.reset();
    // Far below the stop time-outs of 6 and 10 s: the transfers ended with their streams.
    EXPECT_LT(juce::Time::getMillisecondCounter() - started, 5000u);
    m_Loop.RunUntil([&] { return LogLines("Download canceled").size() > 0; }, 10000);
    EXPECT_EQ(LogLines("Download canceled").size(), 1);
}

namespace
{
/** An HTTPS server on loopback whose certificate names 127.0.0.1 but is signed by nobody the system trusts. It
    answers every request that completes a handshake with a status page (200). */
class UntrustedTlsServer
{
public:
    explicit UntrustedTlsServer(const juce::File& folder) : m_Port(TestHttpServer::UnusedPort())
    {
        const auto key = folder.getChildFile("key.pem").getFullPathName();
        const auto cert = folder.getChildFile("cert.pem").getFullPathName();
        juce::ChildProcess make;
        if (! make.start(juce::StringArray { "openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key,
                                             "-out", cert, "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                                             "subjectAltName=IP:127.0.0.1" })
            || ! make.waitForProcessToFinish(60000) || make.getExitCode() != 0)
            return;
        m_Started =
            m_Server.start(juce::StringArray { "openssl", "s_server", "-accept", "127.0.0.1:" + juce::String(m_Port),
                                               "-cert", cert, "-key", key, "-www" });
    }

    ~UntrustedTlsServer() { m_Server.kill(); }

    /** True once the server accepts connections. */
    bool WaitUntilListening()
    {
        for (int i = 0; m_Started && i < 200; ++i)
        {
            juce::StreamingSocket probe;
            if (probe.connect("127.0.0.1", m_Port, 100))
                return true;
            juce::Thread::sleep(50);
        }
        return false;
    }

    /** Ends the server and returns what it printed. */
    juce::String StopAndReadOutput()
    {
        m_Server.kill();
        return m_Server.readAllProcessOutput();
    }

    juce::String Url(const juce::String& path) const { return "https://127.0.0.1:" + juce::String(m_Port) + path; }

private:
    const int m_Port;
    juce::ChildProcess m_Server;
    bool m_Started = false;
};
} // namespace

TEST_F(DownloaderTest, AServerWhoseCertificateIsNotTrustedIsNotDownloadedFrom)
{
    UntrustedTlsServer server(Maker());
    ASSERT_TRUE(server.WaitUntilListening()) << "openssl could not start a server";
    // Were the certificate taken, the status page would arrive as the file.
    CRCDownloader downloader(8, "x.bcd", juce::URL(server.Url("/fw/")), m_Folder, m_Reference);
    EXPECT_FALSE(Run(downloader));
    EXPECT_FALSE(m_Folder.getChildFile("x.bcd").exists());
    EXPECT_EQ(LogLines("Download failed").size(), 1);
    // The handshakes reached the server and the client ended them over the certificate.
    const auto output = server.StopAndReadOutput();
    EXPECT_TRUE(output.containsIgnoreCase("alert unknown ca")) << output.toStdString();
}

TEST_F(DownloaderTest, ABrokenTransferGoesOnFromItsTemporaryOnlyWhenTheRangeFits)
{
    const auto payload = Payload(1300000);
    struct Case
    {
        const char* what;
        std::string body;
        const char* contentRange; // what the server claims to send; empty: the range asked
        bool accepted;
        const char* secondRange; // the range the second request asks for; empty: none
    };
    const Case cases[] = {
        { "cut, then the rest", payload, "", true, "bytes=700000-" },
        // The two bytes dropped at the start still count on the server's side.
        { "leading CR LF dropped, cut, then the rest", "\r\n" + payload, "", true, "bytes=700000-" },
        // A reply to a range that starts elsewhere is not appended: the download starts over, and so again.
        { "a range that does not continue the file", payload, "bytes 0-1299999/1300000", false, "bytes=700000-" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto local = m_Folder.getChildFile("KorvaneKL4_V2.1.5.bcd");
        local.deleteFile();
        local.getSiblingFile("KorvaneKL4_V2.1.5.bcd.crc").replaceWithText(Md5(payload), false, false, nullptr);
        TestHttpServer::Answer answer { c.body };
        answer.cutAfter = 700000;
        answer.ranges = true;
        answer.contentRange = c.contentRange;
        m_Server.Serve("/fw/KorvaneKL4_V2.1.5.bcd", answer);
        m_Server.ResetCounts();

        CRCDownloader downloader(8, "KorvaneKL4_V2.1.5.bcd", Base(), m_Folder, m_Reference);
        EXPECT_EQ(Run(downloader), c.accepted);
        juce::MemoryBlock bytes;
        local.loadFileAsData(bytes);
        EXPECT_EQ(std::string((const char*) bytes.getData(), bytes.getSize()), c.accepted ? payload : std::string());
        EXPECT_FALSE(downloader.GetTempFile().exists());

        const auto heads = m_Server.Heads();
        ASSERT_GE(heads.size(), c.accepted ? 2u : 3u);
        EXPECT_EQ(juce::String(heads[0]).contains("Range:"), false);
        EXPECT_TRUE(juce::String(heads[1]).contains(juce::String("Range: ") + c.secondRange)) << heads[1];
        if (c.accepted)
            EXPECT_EQ(heads.size(), 2u);
        else
            EXPECT_FALSE(juce::String(heads[2]).contains("Range:")) << "started over: " << heads[2];
    }
}

TEST_F(DownloaderTest, SmallRepliesThatStallDribbleOrNeverEndFail)
{
    TestHttpServer::Answer stallAfterNine { "123456789", true };
    TestHttpServer::Answer silent;
    silent.stallBeforeHeaders = true;
    // Fast enough for the stall rule of the client (100 bytes a second), so only the overall time-out ends it.
    TestHttpServer::Answer dribble { "KL4;1;x.bcd\n" };
    dribble.noLength = true;
    dribble.endless = true;
    dribble.dribbleBytes = 12;
    dribble.dribbleMs = 20;
    TestHttpServer::Answer flood { std::string(65536, 'a') };
    flood.noLength = true;
    flood.endless = true;
    // Short time-outs keep the test short (the client's stall rule counts in whole seconds). Where a stall is
    // not the point, its time-out is long, so that a slow machine cannot make one; the flood likewise has all the
    // time it needs to reach the size limit.
    struct Case
    {
        const char* what;
        TestHttpServer::Answer answer;
        int stallTimeoutMs, totalTimeoutMs;
        const char* reason;
    };
    const Case cases[] = {
        { "stalls after nine bytes", stallAfterNine, 1000, 600000, Downloader_SmallFile::Reasons::Interrupted },
        { "never answers", silent, 1000, 600000, Downloader_SmallFile::Reasons::NoReply },
        { "dribbles without end", dribble, 60000, 3000, Downloader_SmallFile::Reasons::TimedOut },
        { "floods without end", flood, 60000, 600000, Downloader_SmallFile::Reasons::TooLarge },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto local = m_Folder.getChildFile("korvanefirmwares.txt");
        local.replaceWithText("old");
        m_Server.Serve("/fw/korvanefirmwares.txt", c.answer);
        DirectDownloader downloader(3, "korvanefirmwares.txt", Base(), m_Folder, m_Reference);
        downloader.GetWorker().SetTimeouts(c.stallTimeoutMs, c.totalTimeoutMs);
        EXPECT_FALSE(Run(downloader));
        EXPECT_EQ(downloader.GetFailureReason(), c.reason);
        EXPECT_EQ(local.loadFileAsString(), "old");
        EXPECT_FALSE(local.withFileExtension(".bak").exists());
    }
}

TEST_F(DownloaderTest, HostileNamesMakeNoFileAnywhere)
{
    // The working folder of the process is where a name the toolkit leaves relative would land.
    const auto work = Maker().getChildFile("Work");
    ASSERT_TRUE(work.createDirectory());
    const auto previous = juce::File::getCurrentWorkingDirectory();
    work.setAsCurrentWorkingDirectory();
    struct Restore
    {
        juce::File folder;
        ~Restore() { folder.setAsCurrentWorkingDirectory(); }
    } restore { previous };

    m_Server.ServeOthers({ "0123456789abcdef0123456789abcdef" });
    auto names = testsupport::HostileNames();
    names.push_back("~evil");
    names.push_back("~evil.crc");
    for (const auto& name : names)
    {
        SCOPED_TRACE(name.toStdString());
        DirectDownloader small(6, name, Base(), m_Folder, m_Reference);
        CRCDownloader large(8, name, Base(), m_Folder, m_Reference);
        EXPECT_FALSE(Run(small));
        EXPECT_FALSE(Run(large));
        EXPECT_EQ(small.GetFailureReason(), BaseDownloader::UnusableName);
        EXPECT_EQ(large.GetFailureReason(), BaseDownloader::UnusableName);
    }
    EXPECT_EQ(m_Server.TotalRequests(), 0);
    EXPECT_EQ(work.getNumberOfChildFiles(juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles), 0);
    EXPECT_EQ(m_Folder.getNumberOfChildFiles(juce::File::findFilesAndDirectories), 0);
}

namespace
{
/** The floor and a little more: a download of a few megabytes reaches the floor. */
constexpr juce::int64 kSmallDiskBytes = Downloader_LargeFile::MinFreeDiskBytes + 12 * 1024 * 1024;

class SmallDiskDownloaderTest : public DownloaderTest
{
public:
    SmallDiskDownloaderTest() : DownloaderTest(kSmallDiskBytes) {}
};
} // namespace

TEST_F(SmallDiskDownloaderTest, ALargeDownloadLeavesTheFloorFree)
{
    if (! CanMount())
        GTEST_SKIP() << "needs root to mount a small disk";
    ASSERT_TRUE(HasSmallDisk());
    TestHttpServer::Answer announcedTooMuch { "KL4 image" };
    announcedTooMuch.noLength = true;
    announcedTooMuch.headers.push_back("Content-Length: 100000000");
    TestHttpServer::Answer endless { std::string(65536, 'x') };
    endless.noLength = true;
    endless.endless = true;
    struct Case
    {
        const char* what;
        TestHttpServer::Answer answer;
    };
    const Case cases[] = {
        { "announces more than fits", announcedTooMuch },
        { "a body without length that never ends", endless },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_Server.Serve("/fw/big.bcd", c.answer);
        m_Server.ResetCounts();
        const int before = LogLines(Downloader_LargeFile::Reasons::DiskFull).size();
        CRCDownloader downloader(8, "big.bcd", Base(), m_Folder, m_Reference);
        EXPECT_FALSE(Run(downloader));
        EXPECT_EQ(downloader.GetFailureReason(), Downloader_LargeFile::Reasons::DiskFull);
        EXPECT_EQ(m_Server.TotalRequests(), 1) << "a full disk is not retried";
        EXPECT_FALSE(downloader.GetTempFile().exists());
        EXPECT_GE(m_Folder.getBytesFreeOnVolume(), Downloader_LargeFile::MinFreeDiskBytes);
        m_Loop.RunUntil([&] { return LogLines(Downloader_LargeFile::Reasons::DiskFull).size() > before; });
        EXPECT_EQ(LogLines(Downloader_LargeFile::Reasons::DiskFull).size(), before + 1);
        EXPECT_EQ(LogLines("Failed to create file").size(), 0);
    }
}
