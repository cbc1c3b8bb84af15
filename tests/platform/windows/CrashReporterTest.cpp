// The crash reporter's Windows half, with the probe that starts it as the programs do: a crash leaves a dump and a
// report, so does an error that the program takes itself, exceptions without error severity leave nothing, and the
// next start offers, sends, keeps or removes the files.
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>
#include <windows.h>

namespace
{
namespace fs = std::filesystem;
using testsupport::TempFolder;

// The report must hold this line three times: after the program's own lines, before the exception
// code and as its very last line.
const std::string kSeparator(60, '#');

// Keeps this program's own path up to and including its last slash or backslash and appends the
// name, so the probes are found beside the tests whatever the current folder is.
std::wstring ProbePath(const wchar_t* name = L"platform_windows_crash_probe.exe")
{
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path = self;
    return path.substr(0, path.find_last_of(L"\\/") + 1) + name;
}

struct ProbeRun
{
    DWORD exitCode = 0;
    std::string output;

    // Returns whole lines, not the rest after the prefix, in the order printed. A prefix also
    // matches longer words: "POST" would pick up "POSTED 0" as well.
    std::vector<std::string> Lines(const std::string& prefix) const
    {
        std::vector<std::string> lines;
        std::istringstream in(output);
        for (std::string line; std::getline(in, line);)
        {
            // std::getline cuts at the LF only; a CR left behind would break the comparisons with
            // whole lines.
            if (! line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.rfind(prefix, 0) == 0)
                lines.push_back(line);
        }
        return lines;
    }
};

/** Runs the probe with the given variables set for it alone, its output in a file; ends it after 200 s (a crash
    waits up to 30 s for its report and dump, and Wine then runs its debugger). */
ProbeRun RunProbe(const TempFolder& folder, const std::vector<std::string>& args,
                  const std::vector<std::pair<std::wstring, std::wstring>>& variables = {},
                  const std::wstring& program = ProbePath())
{
    // A file per run: the system may close a finished child's handles a little after it ended.
    static int s_Run = 0;
    const fs::path out = folder / ("probe-output-" + std::to_string(++s_Run) + ".txt");
    SECURITY_ATTRIBUTES inherit { sizeof(inherit), nullptr, TRUE };
    // The handle is inheritable so that the child can write through it, and the share modes let
    // the file be read while a writer still has it open.
    const HANDLE file = CreateFileW(out.wstring().c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE) << "error " << GetLastError();
    std::wstring commandLine = L"\"" + program + L"\"";
    // Only the crash probe takes a data folder as its first argument; another program gets just
    // the arguments given.
    if (program == ProbePath())
        commandLine += L" \"" + (folder / "data").wstring() + L"\"";
    // Each argument is put in quotes as it stands, so it must not hold a quote or end in a
    // backslash.
    for (const auto& a : args)
        commandLine += L" \"" + fs::path(a).wstring() + L"\"";

    // A child started without an environment block of its own gets a copy of this process's, so
    // the variables need to be set only while it is created. Afterwards they are deleted, not
    // restored: pass only names that the test process does not use itself.
    for (const auto& v : variables)
        SetEnvironmentVariableW(v.first.c_str(), v.second.c_str());
    STARTUPINFOW startup {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = file;
    startup.hStdError = file;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION process {};
    // CreateProcessW may write into its command line, hence the modifiable buffer. Handle
    // inheritance must be on for the output file to reach the child.
    const BOOL started =
        CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
    for (const auto& v : variables)
        SetEnvironmentVariableW(v.first.c_str(), nullptr);
    CloseHandle(file);

    ProbeRun run;
    EXPECT_TRUE(started) << "error " << GetLastError();
    if (! started)
        return run;
    if (WaitForSingleObject(process.hProcess, 200000) != WAIT_OBJECT_0)
    {
        ADD_FAILURE() << "the probe was still running after 200 s";
        TerminateProcess(process.hProcess, 99);
        // TerminateProcess only starts the ending; without this wait the exit code could still
        // read as "still active" and the output be incomplete.
        WaitForSingleObject(process.hProcess, INFINITE);
    }
    GetExitCodeProcess(process.hProcess, &run.exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    run.output = TempFolder::ReadFile(out);
    return run;
}

// Cuts at CR LF pairs only and keeps empty lines: "a\r\n\r\n" gives "a" and "". A lone LF stays
// inside its line.
std::vector<std::string> SplitCrLf(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    // After the loop, start is just behind the last CR LF. Text that follows it would be missing
    // from the lines, so it counts as a failure here.
    EXPECT_EQ(start, text.size()) << "the report ends with CR LF";
    return lines;
}

class WindowsCrashReporterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Inherited by the probes: no box about their faults.
        SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    }

    fs::path Report() const { return m_Folder / "data/CrashLog/Tarvik.txt"; }
    fs::path Dump() const { return m_Folder / "data/CrashLog/Tarvik.dmp"; }
    fs::path LogCopy() const { return m_Folder / "data/CrashLog/Tarvik.log"; }
    // An empty report file counts as no report. The existence check comes first because file_size
    // throws for a missing file.
    bool ReportPresent() const { return fs::exists(Report()) && fs::file_size(Report()) > 0; }

    /** What an earlier crash leaves: a report, a dump and a copy of that run's log. */
    void LeaveCrashFiles() const
    {
        m_Folder.WriteFile("data/CrashLog/Tarvik.txt", "Tarvik V2.05.0030\r\nException code: 0xc0000005\r\n");
        m_Folder.WriteFile("data/CrashLog/Tarvik.dmp", "MDMP and the rest");
        m_Folder.WriteFile("data/CrashLog/Tarvik.log", "Before the crash\r\n");
    }

    // Each test gets a fixture of its own and so a new folder; runs within one test share it,
    // which is how a later start finds what an earlier one left.
    TempFolder m_Folder { "tarvik-wincrash" };
};
} // namespace

TEST_F(WindowsCrashReporterTest, ACrashLeavesADumpAndAReportInTheFixedLayout)
{
    struct Case
    {
        const char* mode;
        DWORD exitCode;
        // The space at the end closes the number, so that a longer code with the same first digits
        // does not match.
        const char* code;
        bool dump; // Wine's dump writer fails on a thread whose stack overflowed; the report still comes
    };
    const Case cases[] = {
        { "segv", static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION), "Exception code: 0xc0000005 ", true },
        { "overflow", static_cast<DWORD>(EXCEPTION_STACK_OVERFLOW), "Exception code: 0xc00000fd ", false },
    };
    // A dump takes long under Wine: each crash is a test of its own, chosen by CRASH_MODE.
    const char* only = std::getenv("CRASH_MODE");
    for (const Case& c : cases)
    {
        // Without CRASH_MODE both cases run; with "segv" only the first does.
        if (only != nullptr && std::string(only) != c.mode)
            continue;
        SCOPED_TRACE(c.mode);
        // Files from the case before would make this run offer them, and could pass for its own
        // dump and report.
        fs::remove_all(m_Folder / "data");
        const ProbeRun run = RunProbe(m_Folder, { c.mode });
        // Windows ends a process with the exception's code when nothing handles it; the reporter
        // must not change what the parent sees.
        EXPECT_EQ(run.exitCode, c.exitCode) << std::hex << run.exitCode << "\n" << run.output;
        EXPECT_TRUE(run.Lines("ASK").empty());
        if (c.dump)
        {
            ASSERT_TRUE(fs::exists(Dump()));
            EXPECT_EQ(TempFolder::ReadFile(Dump()).substr(0, 4), "MDMP");
        }

        const auto lines = SplitCrLf(TempFolder::ReadFile(Report()));
        // Twelve fixed lines, at least one stack frame, an empty line and the separator make 15.
        // This stops the test before the indexing below could run past the end.
        ASSERT_GE(lines.size(), 15u) << TempFolder::ReadFile(Report());
        size_t i = 0;
        EXPECT_EQ(lines[i++], "Tarvik V2.05.0030");
        EXPECT_EQ(lines[i++], "64-bit");
        EXPECT_EQ(lines[i++], kSeparator);
        EXPECT_TRUE(std::regex_match(lines[i++], std::regex("OS: Windows .+ \\(64\\)"))) << lines[i - 1];
        EXPECT_TRUE(std::regex_match(lines[i++], std::regex("CPU: logical #[0-9]+, Speed [0-9]+ MHz, Vendor .*")));
        EXPECT_TRUE(std::regex_match(lines[i++], std::regex("Memory: [0-9]+ Mb")));
        EXPECT_EQ(lines[i++].rfind("Computer name: ", 0), 0u);
        EXPECT_EQ(lines[i++].rfind("Logon name: ", 0), 0u);
        // The hour has no leading zero: "9:05" matches, "09:05" and "24:00" do not.
        EXPECT_TRUE(std::regex_match(
            lines[i++], std::regex("Time: [0-9]{1,2} (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [0-9]{4} "
                                   "([0-9]|1[0-9]|2[0-3]):[0-5][0-9]")))
            << lines[i - 1];
        EXPECT_EQ(lines[i++], kSeparator);
        EXPECT_EQ(lines[i++].rfind(c.code, 0), 0u) << lines[i - 1];
        EXPECT_TRUE(std::regex_match(lines[i++], std::regex("Exception address: 0x[0-9a-f]+"))) << lines[i - 1];
        ASSERT_GE(lines.size(), i + 3);
        EXPECT_EQ(lines[lines.size() - 1], kSeparator);
        EXPECT_EQ(lines[lines.size() - 2], "");
        // Twelve lines are consumed by now, so frames run from index 12 up to the empty line; in a
        // report of 15 lines that is index 12 alone.
        for (size_t f = i; f < lines.size() - 2; ++f)
            EXPECT_TRUE(std::regex_match(lines[f], std::regex("[0-9]+: .+"))) << "a frame: " << lines[f];
    }
}

TEST_F(WindowsCrashReporterTest, ExceptionsWithoutErrorSeverityLeaveNothing)
{
    // This compiler's C++ exceptions carry a code below the error severity.
    const ProbeRun run = RunProbe(m_Folder, { "caught" });
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_EQ(run.Lines("CAUGHT"), std::vector<std::string>({ "CAUGHT 1000" }));
    EXPECT_FALSE(ReportPresent());
    EXPECT_FALSE(fs::exists(Dump()));
    // A second start on the same data folder asks the reporter itself whether it finds anything to
    // offer.
    const ProbeRun last = RunProbe(m_Folder, { "exit" });
    EXPECT_TRUE(last.Lines("ASK").empty()) << TempFolder::ReadFile(Report());
}

TEST_F(WindowsCrashReporterTest, YesPostsTheThreeFieldsAndNoRemovesTheFiles)
{
    LeaveCrashFiles();
    // Read before the run, as sending removes the file. The text laid down is 19 + 28 = 47 bytes,
    // which is the size the POST line should give.
    const std::string report = TempFolder::ReadFile(Report());

    // "View data", then "Yes, send it": the report's text and an archive of the log copy and the dump.
    const ProbeRun sent = RunProbe(m_Folder, { "exit", "1,2" });
    EXPECT_EQ(sent.exitCode, 0u) << sent.output;
    EXPECT_EQ(sent.Lines("VIEW"), std::vector<std::string>({ "VIEW Tarvik.txt" }));
    EXPECT_EQ(sent.Lines("POST"),
              std::vector<std::string>({ "POST https://support.korvane.example/backend/wsreport.php c=11 txt="
                                         + std::to_string(report.size()) + " archive=Tarvik.log,Tarvik.dmp," }));
    EXPECT_FALSE(ReportPresent());
    EXPECT_FALSE(fs::exists(Dump()));
    // The archive made for the upload must go too, not only the files packed into it.
    EXPECT_FALSE(fs::exists(m_Folder / "data/CrashLog/data.zip"));

    // The upload above removed the files, so refusing needs a new set.
    LeaveCrashFiles();
    const ProbeRun declined = RunProbe(m_Folder, { "exit", "0" });
    EXPECT_EQ(declined.Lines("ASK").size(), 1u);
    EXPECT_TRUE(declined.Lines("POST").empty());
    EXPECT_FALSE(ReportPresent());
    EXPECT_FALSE(fs::exists(Dump()));
    const ProbeRun last = RunProbe(m_Folder, { "exit" });
    EXPECT_TRUE(last.Lines("ASK").empty()) << TempFolder::ReadFile(Report());
}

TEST_F(WindowsCrashReporterTest, AFailedUploadKeepsTheFilesForThreeStartsAtMost)
{
    LeaveCrashFiles();
    // Nothing listens there: every upload fails.
    const std::vector<std::pair<std::wstring, std::wstring>> down = {
        { L"PROBE_SERVICE", L"http://127.0.0.1:9/backend/wsreport.php" }, { L"PROBE_REAL_POST", L"1" }
    };
    // The files are laid down once, before the loop, and each attempt is a new process: the number
    // of failures has to outlast the process that saw them.
    for (int attempt = 1; attempt <= 3; ++attempt)
    {
        SCOPED_TRACE(attempt);
        const ProbeRun run = RunProbe(m_Folder, { "exit", "2" }, down);
        EXPECT_EQ(run.Lines("POSTED"), std::vector<std::string>({ "POSTED 0" })) << run.output;
        // Present after failures 1 and 2, gone after failure 3.
        EXPECT_EQ(ReportPresent(), attempt < 3);
        EXPECT_EQ(fs::exists(Dump()), attempt < 3);
    }
    const ProbeRun last = RunProbe(m_Folder, { "exit" });
    EXPECT_TRUE(last.Lines("ASK").empty()) << TempFolder::ReadFile(Report());
}

TEST_F(WindowsCrashReporterTest, AnErrorThatALaterHandlerTakesIsReportedAndOfferedAtTheNextStart)
{
    // The handled-error probe passes the two paths straight to the handlers and creates no folder
    // itself.
    fs::create_directories(m_Folder / "data/CrashLog");
    const ProbeRun run = RunProbe(m_Folder, { Report().string(), Dump().string() }, {},
                                  ProbePath(L"platform_windows_handled_error_probe.exe"));
    // That probe ends with 2 for wrong arguments and 3 when the handlers could not be installed,
    // so 0 means that it reached its end.
    EXPECT_EQ(run.exitCode, 0u) << std::hex << run.exitCode << "\n" << run.output;
    EXPECT_EQ(run.Lines("HANDLED").size(), 1u) << "the program went on after its own handler: " << run.output;
    const std::string report = TempFolder::ReadFile(Report());
    EXPECT_EQ(report.rfind("Tarvik V2.05.0030\r\n", 0), 0u) << report;
    // The CR LF in front ties the match to the start of a line. The number is the code that the
    // probe raises.
    EXPECT_NE(report.find("\r\nException code: 0xe06d7363 "), std::string::npos) << report;
    ASSERT_TRUE(fs::exists(Dump()));
    EXPECT_EQ(TempFolder::ReadFile(Dump()).substr(0, 4), "MDMP");

    // The crash probe now starts on the same data folder, finds the files under their usual names
    // and offers them; the answer "0" removes them.
    const ProbeRun next = RunProbe(m_Folder, { "exit", "0" });
    EXPECT_EQ(next.Lines("ASK").size(), 1u) << next.output;
    EXPECT_FALSE(ReportPresent());
}
