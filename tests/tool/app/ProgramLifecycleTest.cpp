// The tool as a user starts it, on an X server of the test's own (its quit paths: QuitPathsTest.cpp): every user
// (or HOME with its own runtime folder) gets an instance of its own while further starts of the same user hand over
// and say so, a crash leaves its report, a damaged file on the command line is explained, and the main window lies
// on a small display.
#include "tests/support/TempFolder.h"
#include "tests/support/XvfbSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>

namespace
{
namespace fs = std::filesystem;
using namespace std::chrono_literals;

/** One user's folders: HOME, its settings and log in the configuration folder the environment names (not the
    ~/.config a program finds without looking at it), and its runtime folder. */
struct UserFolders
{
    UserFolders(const fs::path& root, const std::string& name)
        : home(root / name), config(root / (name + "-config")), runtime(root / (name + "-run"))
    {
        fs::create_directories(home);
        fs::create_directories(config);
        fs::create_directories(runtime);
        chmod(runtime.c_str(), 0700);
    }

    std::vector<std::string> Environment() const
    {
        return { "HOME=" + home.string(), "XDG_CONFIG_HOME=" + config.string(), "XDG_RUNTIME_DIR=" + runtime.string() };
    }

    std::string EnvironmentText() const
    {
        std::string text;
        for (const auto& e : Environment())
            text += " '" + e + "'";
        return text;
    }

    fs::path Socket() const { return runtime / "tarvik-second-start.socket"; }
    fs::path DataFolder() const { return config / "Korvane/Tarvik"; }

    /** Everything the tool logged in this HOME so far. */
    std::string Log() const
    {
        std::string all;
        const auto folder = DataFolder() / "Log";
        if (fs::is_directory(folder))
            for (const auto& entry : fs::directory_iterator(folder))
            {
                std::ifstream in(entry.path());
                all += std::string(std::istreambuf_iterator<char>(in), {});
            }
        return all;
    }

    fs::path home, config, runtime;
};

template <typename Predicate>
bool WaitUntil(Predicate predicate, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (! predicate())
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

/** Runs a shell script with the session's display; its output (standard error included). */
std::string RunScript(const testsupport::XvfbSession& display, const fs::path& folder, const std::string& script)
{
    const auto file = folder / "script.sh";
    // The display's runner sends standard error to /dev/null: the script joins it to its output itself.
    std::ofstream(file) << "exec 2>&1\n" << script;
    return display.RunWithDisplay("sh '" + file.string() + "'");
}

/** Starts the tool beside the session's own program, its output in a file; its process id, or 0. */
pid_t StartInBackground(const testsupport::XvfbSession& display, const UserFolders& user, const fs::path& output)
{
    const std::string text = display.RunWithDisplay("sh -c \"env" + user.EnvironmentText() + " " + TARVIK_PROGRAM
                                                    + " > '" + output.string() + "' 2>&1 & echo \\$!\"");
    try
    {
        return (pid_t) std::stoi(text);
    }
    catch (...)
    {
        return 0;
    }
}

/** Waits until a process that is not our child has ended (gone, or a zombie its new parent has yet to reap). */
bool WaitUntilGone(pid_t pid, std::chrono::milliseconds timeout)
{
    return WaitUntil(
        [pid] {
            std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
            std::string line;
            if (! std::getline(stat, line))
                return true;
            const auto close = line.rfind(')');
            return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
        },
        timeout);
}

std::string ReadText(const fs::path& file)
{
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class ProgramLifecycle : public ::testing::Test
{
protected:
    testsupport::TempFolder m_Temp { "lifecycle" };
};
} // namespace

TEST_F(ProgramLifecycle, EachUserHasAnInstanceAndFurtherStartsSaySoOnStandardErrorAndInTheLog)
{
    testsupport::XvfbSession display;
    ASSERT_TRUE(display.IsRunning());
    const UserFolders first(m_Temp.Path(), "first");
    const UserFolders second(m_Temp.Path(), "second");

    ASSERT_TRUE(display.Launch(TARVIK_PROGRAM, {}, first.Environment()));
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(first.Socket()); }, 60s));

    // Another user (its own HOME and runtime folder) gets an instance of its own, beside the first one.
    const auto output = m_Temp.Path() / "second.out";
    const pid_t own = StartInBackground(display, second, output);
    ASSERT_GT(own, 0);
    EXPECT_TRUE(WaitUntil([&] { return fs::exists(second.Socket()); }, 60s)) << ReadText(output);
    kill(own, SIGTERM);
    EXPECT_TRUE(WaitUntilGone(own, 20s));
    EXPECT_EQ(ReadText(output).find("Tarvik: "), std::string::npos)
        << "the second user's start ran as its own: " << ReadText(output);

    // A further start of the first user hands over, and says so.
    const std::string handed =
        RunScript(display, m_Temp.Path(), "env" + first.EnvironmentText() + " " + TARVIK_PROGRAM + "; echo rc=$?\n");
    EXPECT_NE(handed.find("rc=0"), std::string::npos) << handed;
    EXPECT_NE(handed.find("Tarvik: Tarvik is running already for this user"), std::string::npos) << handed;
    EXPECT_NE(first.Log().find(";Handed over to the running instance;"), std::string::npos);

    EXPECT_EQ(display.StopProgram(20s), 0);
}

TEST_F(ProgramLifecycle, ACrashOfTheProgramLeavesItsReport)
{
    testsupport::XvfbSession display;
    ASSERT_TRUE(display.IsRunning());
    const UserFolders user(m_Temp.Path(), "user");

    const auto output = m_Temp.Path() / "crash.out";
    const pid_t pid = StartInBackground(display, user, output);
    ASSERT_GT(pid, 0);
    const bool up = WaitUntil([&] { return fs::exists(user.Socket()); }, 60s);
    kill(pid, SIGSEGV);
    ASSERT_TRUE(up) << ReadText(output);
    // The reporter writes its report and then ends the process itself.
    ASSERT_TRUE(WaitUntilGone(pid, 20s));

    const auto report = user.DataFolder() / "CrashLog" / "Tarvik.txt";
    ASSERT_TRUE(fs::exists(report)) << ReadText(output);
    std::ifstream in(report);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text.rfind("Tarvik V", 0), 0u) << text;
    EXPECT_NE(text.find("Exception code: 0xb SIGSEGV - segmentation violation\r\n"), std::string::npos) << text;
    // The next start copies the crashed run's log; the report's folder names it.
    bool namesTheLog = false;
    for (const auto& entry : fs::directory_iterator(report.parent_path()))
        if (entry.path() != report)
        {
            std::ifstream named(entry.path());
            std::string line;
            namesTheLog = namesTheLog || (std::getline(named, line) && line.find("/Log/") != std::string::npos);
        }
    EXPECT_TRUE(namesTheLog) << "the next start could not find the crashed run's log";
}

TEST_F(ProgramLifecycle, ADamagedFileOnTheCommandLineIsExplained)
{
    testsupport::XvfbSession display;
    ASSERT_TRUE(display.IsRunning());
    const UserFolders user(m_Temp.Path(), "user");
    const auto damaged = m_Temp.Path() / "Damaged show.rlns";
    std::ofstream(damaged) << "{\"SystemName\": \"Damaged show\", \"Devi";

    ASSERT_TRUE(display.Launch(TARVIK_PROGRAM, { damaged.string() }, user.Environment()));
    const auto window = display.WaitForWindow("New System", 60s);
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(WaitUntil([&] { return user.Log().find(";Open file failed;") != std::string::npos; }, 30s))
        << user.Log();
    const auto log = user.Log();
    EXPECT_NE(log.find("Damaged show.rlns: The file is not valid JSON"), std::string::npos) << log;
    // The box is up now; give it a moment to be drawn.
    std::this_thread::sleep_for(1s);
    EXPECT_TRUE(display.Screenshot(window, fs::path(SCREENSHOT_DIR) / "tool" / "load-error.png"));
    EXPECT_EQ(display.StopProgram(20s), 0) << "the termination request ends it with the box up";
}

TEST_F(ProgramLifecycle, TheMainWindowLiesWithinTheDisplay)
{
    struct Case
    {
        const char* name;
        int screenWidth, screenHeight;
        const char* storedPlace; // "mainwinpos" of an earlier run, or none
        int width, height;       // the window's size; 0: whatever fits the screen
    };
    const Case cases[] = {
        // A laptop's display: the least height of 870 would reach below its lower edge.
        { "first-start-1280x800", 1280, 800, nullptr, 1220, 800 },
        { "stored-place-1280x800", 1280, 800, "300 200 1300 500", 1280, 800 },
        // Where the window fits, it keeps its size and place.
        { "first-start-1600x1200", 1600, 1200, nullptr, 1220, 870 },
        { "stored-place-1600x1200", 1600, 1200, "100 80 1300 900", 1300, 900 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        testsupport::XvfbSession display(c.screenWidth, c.screenHeight);
        ASSERT_TRUE(display.IsRunning());
        const UserFolders user(m_Temp.Path(), c.name);
        if (c.storedPlace != nullptr)
        {
            fs::create_directories(user.config / "Korvane");
            std::ofstream(user.config / "Korvane/Tarvik.settings")
                << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"mainwinpos\" val=\""
                << c.storedPlace << "\"/>\n</PROPERTIES>\n";
        }
        ASSERT_TRUE(display.Launch(TARVIK_PROGRAM, {}, user.Environment()));
        const auto window = display.WaitForWindow("New System", 60s);
        ASSERT_FALSE(window.empty());
        // The place settles once the window shows; what counts is where it stays.
        testsupport::XvfbSession::Area area;
        EXPECT_TRUE(WaitUntil(
            [&] {
                area = display.WindowArea(window);
                return area.width == c.width && area.height == c.height;
            },
            30s))
            << area.x << "," << area.y << " " << area.width << "x" << area.height;
        EXPECT_GE(area.x, 0);
        EXPECT_GE(area.y, 0);
        EXPECT_LE(area.x + area.width, c.screenWidth);
        EXPECT_LE(area.y + area.height, c.screenHeight);
        // The picture once the start-up animation has given way to the pages. Under the sanitizers on a busy
        // 2-core machine the network model has come up 54 s after the start: the bound only tells a hang.
        EXPECT_TRUE(WaitUntil([&] { return user.Log().find(";Up and running") != std::string::npos; }, 180s));
        std::this_thread::sleep_for(3s);
        EXPECT_TRUE(display.Screenshot("", fs::path(SCREENSHOT_DIR) / "tool" / (std::string(c.name) + ".png")));
        EXPECT_EQ(display.StopProgram(20s), 0);
    }
}
