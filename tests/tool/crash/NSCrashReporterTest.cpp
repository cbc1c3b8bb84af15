/*
 * Starts the crash probe as a child process, lets it crash or end in a chosen way, and checks how
 * it ended, what it printed and which files it left. A test is a chain of runs that share one
 * temporary folder: a crashing run leaves a report in the data folder, and the next run, started
 * in mode "exit", finds it and makes the offer. The scripted answers passed to that run decide
 * whether the report is viewed, sent or declined. The order of the runs therefore matters, and a
 * test that needs a fresh start removes the data folder first.
 */
#include "tests/support/TempFolder.h"
#include "tests/support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using testsupport::TempFolder;

// How one probe run ended and what it printed. A crash gives exitCode -1 and the signal's number,
// a normal end gives the exit code and signal 0, so checking one field also tells the two kinds of
// ending apart.
struct ProbeRun
{
    int exitCode = -1; // when it exited
    int signal = 0;    // when a signal ended it
    std::string output;

    // Matches at the start of a line only. The prefix "POST" would also pick up "POSTED 0", so
    // runs that really post are checked with "POSTED".
    std::vector<std::string> Lines(const std::string& prefix) const
    {
        std::vector<std::string> lines;
        std::istringstream in(output);
        for (std::string line; std::getline(in, line);)
            if (line.rfind(prefix, 0) == 0)
                lines.push_back(line);
        return lines;
    }
};

/** Runs the probe with HOME in the test folder (so the trash is the test's) and its stdout in a file. */
ProbeRun RunProbe(const TempFolder& folder, const std::vector<std::string>& args, bool noService = false,
                  const std::vector<std::pair<std::string, std::string>>& variables = {})
{
    // Lies beside the data folder, so tests that remove the data folder don't touch it; each run
    // truncates it.
    const fs::path out = folder / "probe-output.txt";
    const std::string home = (folder / "home").string();
    fs::create_directories(home);

    // The child changes stdout, environment and limits after the fork, which leaves the test
    // process and the later runs unaffected.
    const pid_t pid = ::fork();
    if (pid == 0)
    {
        const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(fd, 1);
        ::setenv("HOME", home.c_str(), 1);
        // No core files from the crashes this test asks for.
        const rlimit noCore { 0, 0 };
        ::setrlimit(RLIMIT_CORE, &noCore);
        ::setenv("ASAN_OPTIONS", "disable_coredump=1:handle_segv=0:handle_abort=0", 1);
        // The probe asks only whether this variable exists, not what it holds.
        if (noService)
            ::setenv("PROBE_NO_SERVICE", "1", 1);
        for (const auto& v : variables)
            ::setenv(v.first.c_str(), v.second.c_str(), 1);
        // The probe expects the data folder first, then the mode and the optional answers. The
        // pointers collected below point into these strings, so the vector must not change once
        // they are taken.
        std::vector<std::string> all { CRASH_PROBE, (folder / "data").string() };
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all)
            argv.push_back(a.data());
        // execv needs the closing null. If it fails it returns, and _exit ends the child with 127
        // instead of letting it run on as a second copy of the test program.
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }

    ProbeRun run;
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Just one of the two conditions holds for a child that has ended; the other field keeps its
    // default.
    if (WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        run.signal = WTERMSIG(status);
    run.output = TempFolder::ReadFile(out);
    return run;
}

// Cuts the report at CR LF: "a\r\n\r\n" gives "a" and an empty line. Text after the last CR LF is
// not returned but fails the check, and a lone LF stays inside its line.
std::vector<std::string> SplitCrLf(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    EXPECT_EQ(start, text.size()) << "the report ends with CR LF";
    return lines;
}

// Each test gets its own fixture object and so its own folder; reports can't pass from one test to
// another, only between the runs within one.
class CrashReporterTest : public ::testing::Test
{
protected:
    fs::path Report() const { return m_Folder / "data/CrashLog/Tarvik.txt"; }
    fs::path LogCopy() const { return m_Folder / "data/CrashLog/Tarvik.log"; }
    // An empty file counts as no report, since a start with nothing to offer may leave one in
    // place.
    bool ReportPresent() const { return fs::exists(Report()) && fs::file_size(Report()) > 0; }

    TempFolder m_Folder { "tarvik-crash" };
};

// Round brackets matter here: with braces the string would hold the two characters 60 and '#'
// instead of sixty '#'.
const std::string kSeparator(60, '#');
} // namespace

// Covers a memory fault and an abort, each on the main thread and on a named worker. The lines are
// read in order through one running index, so an extra or missing line shifts all the checks after
// it.
TEST_F(CrashReporterTest, ACrashLeavesAReportInTheFixedLayout)
{
    struct Case
    {
        const char* mode;
        int signal;
        const char* codeLine;
        const char* thread; // the "Crashing thread" line, or none
        const char* address;
    };
    // The address 0x10 is the 16 the probe writes to; an abort has no faulting address and reports
    // 0x0. "Worker" is the name the probe gives its thread.
    const Case cases[] = {
        { "segv", SIGSEGV, "Exception code: 0xb SIGSEGV - segmentation violation", nullptr, "Exception address: 0x10" },
        { "abort", SIGABRT, "Exception code: 0x6 SIGABRT - abort", nullptr, "Exception address: 0x0" },
        { "thread-segv", SIGSEGV, "Exception code: 0xb SIGSEGV - segmentation violation", "Crashing thread: Worker",
          "Exception address: 0x10" },
        { "thread-abort", SIGABRT, "Exception code: 0x6 SIGABRT - abort", "Crashing thread: Worker",
          "Exception address: 0x0" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        // A report left by the previous case would be offered at this start, and without answers
        // the probe would exit with 3 before it crashes.
        fs::remove_all(m_Folder / "data");
        const ProbeRun run = RunProbe(m_Folder, { c.mode });
        // The reporter must still let the signal end the process after writing the report.
        EXPECT_EQ(run.signal, c.signal) << run.output;
        EXPECT_TRUE(run.Lines("ASK").empty());

        const auto lines = SplitCrLf(TempFolder::ReadFile(Report()));
        // Ten header lines, the code, the address, the empty line and the separator make 14.
        // Stopping here on a shorter report keeps the indexed reads below within the vector.
        ASSERT_GE(lines.size(), 14u);
        size_t i = 0;
        EXPECT_EQ(lines[i++], "Tarvik V2.05.0030");
        EXPECT_EQ(lines[i++], "64-bit");
        EXPECT_EQ(lines[i++], kSeparator);
        EXPECT_TRUE(std::regex_match(lines[i++], std::regex("OS: Linux .+ \\(64\\)")));
        EXPECT_TRUE(std::regex_match(lines[i++], std::regex("CPU: logical #[0-9]+, Speed [0-9]+ MHz, Vendor .*")));
        EXPECT_TRUE(std::regex_match(lines[i++], std::regex("Memory: [0-9]+ Mb")));
        EXPECT_EQ(lines[i++].rfind("Computer name: ", 0), 0u);
        EXPECT_EQ(lines[i++].rfind("Logon name: ", 0), 0u);
        // The hour runs from 1 to 12 without a leading zero, as in 1:07:09pm.
        EXPECT_TRUE(std::regex_match(
            lines[i++], std::regex("Time: [0-9]{1,2} (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [0-9]{4} "
                                   "([1-9]|1[0-2]):[0-5][0-9]:[0-5][0-9](am|pm)")))
            << lines[i - 1];
        EXPECT_EQ(lines[i++], kSeparator);
        // A crash on the main thread has no thread line, so the code line follows the separator
        // directly.
        if (c.thread != nullptr)
        {
            EXPECT_EQ(lines[i++], c.thread);
        }
        EXPECT_EQ(lines[i++], c.codeLine);
        EXPECT_EQ(lines[i++], c.address);

        // The call stack, then an empty line and the closing separator.
        ASSERT_GE(lines.size(), i + 3);
        EXPECT_EQ(lines[lines.size() - 1], kSeparator);
        EXPECT_EQ(lines[lines.size() - 2], "");
        const size_t frames = lines.size() - 2 - i;
        EXPECT_GE(frames, 2u);
        EXPECT_LE(frames, 128u);
        for (size_t f = i; f < lines.size() - 2; ++f)
            EXPECT_NE(lines[f].find('['), std::string::npos) << "a frame's symbol line: " << lines[f];
    }
}

TEST_F(CrashReporterTest, TheNextStartOffersTheReportOnceAndNoRemovesIt)
{
    ASSERT_EQ(RunProbe(m_Folder, { "segv" }).signal, SIGSEGV);
    ASSERT_TRUE(ReportPresent());

    // "View data" shows the report and asks again; "No" sends nothing.
    const ProbeRun next = RunProbe(m_Folder, { "exit", "1,0" });
    // Also shows that two answers were enough: a third question would have ended the probe with 3.
    EXPECT_EQ(next.exitCode, 0) << next.output;
    ASSERT_EQ(next.Lines("ASK").size(), 2u);
    // The probe prints a line break as "|", so "||" stands for an empty line in the message.
    EXPECT_EQ(next.Lines("ASK")[0],
              "ASK A crash log file related to Tarvik is present on your computer.||Do you want to send it to Korvane "
              "support team?||The file will be deleted if you select [No]. You can also preview collected data.");
    EXPECT_EQ(next.Lines("VIEW"), std::vector<std::string>({ "VIEW Tarvik.txt" }));
    EXPECT_TRUE(next.Lines("POST").empty());
    EXPECT_FALSE(ReportPresent());
    EXPECT_FALSE(fs::exists(LogCopy()));

    // Declined once: never offered again.
    const ProbeRun third = RunProbe(m_Folder, { "exit" });
    // No answers were given, so an offer would have shown up here as exit code 3.
    EXPECT_EQ(third.exitCode, 0);
    EXPECT_TRUE(third.Lines("ASK").empty());
}

TEST_F(CrashReporterTest, YesSendsTheReportAndTheCrashedRunsLogThenTrashesThem)
{
    // A desktop with a trash: the handled files go there.
    const fs::path trash = m_Folder / "home/.local/share/Trash/files";
    // Must exist before the offer is answered; without it the handled files are deleted, as the
    // next test shows.
    fs::create_directories(trash);

    ASSERT_EQ(RunProbe(m_Folder, { "abort" }).signal, SIGABRT);
    // Read now, because the next start moves the file away.
    const std::string report = TempFolder::ReadFile(Report());

    const ProbeRun next = RunProbe(m_Folder, { "exit", "2" });
    EXPECT_EQ(next.exitCode, 0) << next.output;
    const auto posts = next.Lines("POST");
    ASSERT_EQ(posts.size(), 1u);
    // The probe prints the length of each field, and each archive entry followed by a comma, so
    // the archive holds the log copy alone. The length counts characters and size() bytes; they
    // agree as long as the report is plain ASCII.
    EXPECT_EQ(posts[0], "POST https://support.korvane.example/backend/wsreport.php c=11 txt="
                            + std::to_string(report.size()) + " archive=Tarvik.log,");
    // Brings the report into the one-line form the probe prints, with "|" for CR LF.
    std::string posted = report;
    for (size_t p; (p = posted.find("\r\n")) != std::string::npos;)
        posted.replace(p, 2, "|");
    EXPECT_EQ(next.Lines("TXT"), std::vector<std::string>({ "TXT " + posted }));

    // The archive is gone; report and log copy are in the trash, the log copy holding the crashed run's lines.
    EXPECT_FALSE(fs::exists(m_Folder / "data/CrashLog/data.zip"));
    EXPECT_FALSE(ReportPresent());
    EXPECT_FALSE(fs::exists(LogCopy()));
    ASSERT_TRUE(fs::exists(trash / "Tarvik.txt"));
    ASSERT_TRUE(fs::exists(trash / "Tarvik.log"));
    EXPECT_NE(TempFolder::ReadFile(trash / "Tarvik.log").find("Before the crash"), std::string::npos);

    EXPECT_TRUE(RunProbe(m_Folder, { "exit" }).Lines("ASK").empty());
}

TEST_F(CrashReporterTest, WithoutATrashTheHandledReportIsDeletedSoItIsNotOfferedAgain)
{
    // Guards the precondition: with a trash present the files would be moved, and deletion would
    // not be tested.
    ASSERT_FALSE(fs::exists(m_Folder / "home/.local/share/Trash"));
    ASSERT_EQ(RunProbe(m_Folder, { "segv" }).signal, SIGSEGV);

    // Without a service address a mail is composed instead of a post.
    const ProbeRun next = RunProbe(m_Folder, { "exit", "2" }, true);
    EXPECT_EQ(next.Lines("MAIL"), std::vector<std::string>({ "MAIL Crash" }));
    EXPECT_TRUE(next.Lines("POST").empty());
    // Composing the mail counts as handling the report, so the files go as they do after a post.
    EXPECT_FALSE(fs::exists(Report()) && fs::file_size(Report()) > 0);
    EXPECT_FALSE(fs::exists(LogCopy()));

    EXPECT_TRUE(RunProbe(m_Folder, { "exit" }).Lines("ASK").empty());
}

TEST_F(CrashReporterTest, ASecondCrashContinuesTheReportAndAFolderInItsPlaceIsRemoved)
{
    // Declining is the only way out of the offer, so the second crash's start answers nothing and ends there.
    ASSERT_EQ(RunProbe(m_Folder, { "segv" }).signal, SIGSEGV);
    const auto firstSize = fs::file_size(Report());
    const ProbeRun unanswered = RunProbe(m_Folder, { "abort" });
    // The offer comes during the reporter's initialization, before the probe acts on its mode, so
    // the abort is never reached.
    EXPECT_EQ(unanswered.exitCode, 3);
    EXPECT_EQ(fs::file_size(Report()), firstSize) << "nothing is written while the offer waits";

    // Takes away the waiting report, so that the next start finds nothing but a folder under the
    // report's name.
    fs::remove_all(m_Folder / "data/CrashLog");
    fs::create_directories(Report());
    const ProbeRun run = RunProbe(m_Folder, { "exit" });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.Lines("ASK").empty());
    EXPECT_TRUE(fs::is_regular_file(Report()));
}

TEST_F(CrashReporterTest, AFailedUploadKeepsTheFilesForThreeStartsAtMostAndASuccessRemovesThem)
{
    testsupport::TestHttpServer server;
    ASSERT_TRUE(server.IsListening());
    server.Serve("/backend/wsreport.php", testsupport::TestHttpServer::Answer("OK"));
    // The first variable sets the address, the second makes the probe really upload instead of
    // printing the request.
    const auto service = [](const juce::String& url) {
        return std::vector<std::pair<std::string, std::string>> { { "PROBE_SERVICE", url.toStdString() },
                                                                  { "PROBE_REAL_POST", "1" } };
    };
    const juce::String down =
        "http://127.0.0.1:" + juce::String(testsupport::TestHttpServer::UnusedPort()) + "/backend/wsreport.php";

    // Twice down: kept, with the crashed run's log copy, and offered again.
    ASSERT_EQ(RunProbe(m_Folder, { "segv" }).signal, SIGSEGV);
    // Two failures stay below the limit of three, so the report must still be there for the
    // successful start.
    for (int attempt = 1; attempt <= 2; ++attempt)
    {
        SCOPED_TRACE(attempt);
        const ProbeRun run = RunProbe(m_Folder, { "exit", "2" }, false, service(down));
        EXPECT_EQ(run.Lines("POSTED"), std::vector<std::string>({ "POSTED 0" })) << run.output;
        EXPECT_TRUE(ReportPresent());
        EXPECT_NE(TempFolder::ReadFile(LogCopy()).find("Before the crash"), std::string::npos);
    }
    // Up again: the report arrives, and the files go.
    const ProbeRun up = RunProbe(m_Folder, { "exit", "2" }, false, service(server.Url("/backend/wsreport.php")));
    EXPECT_EQ(up.Lines("POSTED"), std::vector<std::string>({ "POSTED 1" })) << up.output;
    // The failed attempts went to another port; this counts the one successful upload and shows
    // that it was not repeated.
    EXPECT_EQ(server.Requests("/backend/wsreport.php"), 1);
    EXPECT_FALSE(ReportPresent());
    EXPECT_FALSE(fs::exists(LogCopy()));
    EXPECT_TRUE(RunProbe(m_Folder, { "exit" }).Lines("ASK").empty());

    // Down three times: given up after the third.
    ASSERT_EQ(RunProbe(m_Folder, { "segv" }).signal, SIGSEGV);
    // A new crash starts a new count. Were the two earlier failures carried over, the report would
    // already be gone after the first attempt here.
    for (int attempt = 1; attempt <= 3; ++attempt)
    {
        SCOPED_TRACE(attempt);
        EXPECT_EQ(RunProbe(m_Folder, { "exit", "2" }, false, service(down)).Lines("POSTED").size(), 1u);
        EXPECT_EQ(ReportPresent(), attempt < 3);
    }
    EXPECT_TRUE(RunProbe(m_Folder, { "exit" }).Lines("ASK").empty());
}

TEST_F(CrashReporterTest, ReportsGoOnlyEncryptedOrToThisComputer)
{
    struct Case
    {
        const char* address;
        bool posted; // else a mail is composed
    };
    const Case cases[] = {
        { "https://support.korvane.example/backend/wsreport.php", true },
        { "http://support.korvane.example/backend/wsreport.php", false },
        { "http://127.0.0.1:8080/backend/wsreport.php", true },
        { "http://127.0.0.1.korvane.example/backend/wsreport.php", false },
        { "ftp://support.korvane.example/backend/wsreport.php", false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.address);
        fs::remove_all(m_Folder / "data");
        ASSERT_EQ(RunProbe(m_Folder, { "segv" }).signal, SIGSEGV);
        // PROBE_REAL_POST is not set, so the probe prints the request and nothing is sent to these
        // hosts.
        const ProbeRun run = RunProbe(m_Folder, { "exit", "2" }, false, { { "PROBE_SERVICE", c.address } });
        EXPECT_EQ(run.Lines("POST").size(), c.posted ? 1u : 0u) << run.output;
        EXPECT_EQ(run.Lines("MAIL").size(), c.posted ? 0u : 1u);
        EXPECT_FALSE(ReportPresent());
    }
}

TEST_F(CrashReporterTest, ExceptionsTheProgramHandlesLeaveNoReport)
{
    const ProbeRun run = RunProbe(m_Folder, { "caught" });
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // The full count shows that the reporter let all 1000 throws reach their handler.
    EXPECT_EQ(run.Lines("CAUGHT"), std::vector<std::string>({ "CAUGHT 1000" }));
    EXPECT_FALSE(ReportPresent());
}
