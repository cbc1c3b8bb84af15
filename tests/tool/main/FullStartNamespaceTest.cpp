// The whole tool as a user starts it, in a test host of its own, with simulated devices in another host on the
// same segment: the start-up steps in its log, the connection once the start-up animation is over, the window
// title in each working mode, a mode change through the hub's marker file, and the end of the tool when a device
// of a kind this version does not know comes online.
#include "tests/protocol/DevSimProcess.h"
#include "tests/support/NetNamespace.h"
#include "tests/support/TempFolder.h"
#include "tests/support/X11TestDisplay.h"
#include "tests/support/XvfbSession.h"
#include "tests/tool/ToolLog.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;
using testsupport::TestNetwork;
using Clock = std::chrono::steady_clock;

const std::string kVersion = TARVIK_VERSION_TEXT;

/** A user's home with the hub's marker file, and the tool started in host 0 on a display of its own. */
class FullStart : public ::testing::Test
{
protected:
    /** One display for the whole suite: the window-manager atoms the tool needs are interned on it once. */
    static void SetUpTestSuite()
    {
        s_Display = new testsupport::XvfbSession(1600, 1200);
        if (s_Display->IsRunning())
        {
            ::setenv("DISPLAY", s_Display->Display().c_str(), 1);
            testsupport::X11TestDisplay();
        }
    }

    static void TearDownTestSuite()
    {
        delete s_Display;
        s_Display = nullptr;
    }

    void SetUp() override
    {
        std::string reason;
        if (! TestNetwork::CanCreate(reason))
            GTEST_SKIP() << reason;
        m_Net = std::make_unique<TestNetwork>(2);
        ASSERT_TRUE(m_Net->IsReady()) << m_Net->GetError();
        ASSERT_TRUE(m_Display.IsRunning());
        ASSERT_NE(testsupport::X11TestDisplay(), nullptr);
        m_Home = m_Temp / "home";
        m_Runtime = m_Temp / "run";
        fs::create_directories(m_Home / ".config/Korvane/Dovrel");
        fs::create_directories(m_Runtime);
        ::chmod(m_Runtime.c_str(), 0700);
    }

    void SetMarker(const char* marker) { std::ofstream(m_Home / ".config/Korvane/Dovrel/_m_.m") << marker; }

    bool StartTool()
    {
        // Set here rather than added to the program's environment, where the test's own values would come first.
        ::setenv("HOME", m_Home.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (m_Home / ".config").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", m_Runtime.c_str(), 1);
        return m_Display.Launch("/usr/sbin/ip", { "netns", "exec", m_Net->GetNamespace(0), TARVIK_PROGRAM });
    }

    /** The log lines of the tool so far ("time;level;source;event;details"). */
    std::vector<std::string> LogLines() const { return tooltest::ReadToolLog(m_Home); }

    /** Index of the first log line at or after `from` that contains the text, or -1. */
    static int Find(const std::vector<std::string>& lines, const std::string& text, int from = 0)
    {
        for (int i = std::max(0, from); i < (int) lines.size(); ++i)
            if (lines[(size_t) i].find(text) != std::string::npos)
                return i;
        return -1;
    }

    bool WaitForLog(const std::string& text, std::chrono::seconds timeout, int from = 0)
    {
        const auto end = Clock::now() + timeout;
        while (Clock::now() < end)
        {
            if (Find(LogLines(), text, from) >= 0)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return false;
    }

    /** The id of the window whose title ends with this text, or empty after the time-out. */
    std::string WaitForTitle(const std::string& ending, std::chrono::seconds timeout)
    {
        const auto end = Clock::now() + timeout;
        const std::string needle = ending + "\":";
        while (Clock::now() < end)
        {
            std::istringstream tree(m_Display.RunWithDisplay("xwininfo -root -tree"));
            for (std::string line; std::getline(tree, line);)
                if (line.find(needle) != std::string::npos)
                {
                    std::istringstream fields(line);
                    std::string id;
                    fields >> id;
                    return id;
                }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return {};
    }

    std::string WindowTitles() const
    {
        std::string titles;
        std::istringstream tree(m_Display.RunWithDisplay("xwininfo -root -tree"));
        for (std::string line; std::getline(tree, line);)
            if (line.find("TARVIK") != std::string::npos)
                titles += line + "\n";
        return titles;
    }

    void Screenshot(const std::string& window, const std::string& name)
    {
        m_Display.Screenshot(window, fs::path(SCREENSHOT_DIR) / "tool" / name);
    }

    testsupport::TempFolder m_Temp { "full-start" };
    std::unique_ptr<TestNetwork> m_Net;
    static inline testsupport::XvfbSession* s_Display = nullptr;
    testsupport::XvfbSession& m_Display = *s_Display;
    fs::path m_Home, m_Runtime;
};

/** The end of the title: the document's name comes before it. */
std::string TitleEnding(const std::string& modeSuffix)
{
    return " - TARVIK " + kVersion + " " + modeSuffix;
}
} // namespace

TEST_F(FullStart, StartsConnectsAfterTheAnimationAndFollowsTheWorkingMode)
{
    SetMarker("071"); // test mode
    nettest::DevSimProcess beltpack(
        *m_Net, 1, { "--name", "Beltpack 1", "--model", "78", "--system", "Show", "--log-messages", "1" });
    ASSERT_TRUE(StartTool());

    const auto window = WaitForTitle(TitleEnding("   [Testing Mode]"), std::chrono::seconds(60));
    ASSERT_FALSE(window.empty()) << WindowTitles();

    // The simulated device finds the tool only once the tool has connected its network model, after the start-up
    // animation, which a busy machine draws slower (a frame a tick).
    EXPECT_TRUE(beltpack.WaitForLine("FOUND Controller", 120000));
    ASSERT_TRUE(WaitForLog("Connect succeeded", std::chrono::seconds(30)));
    ASSERT_TRUE(WaitForLog(";Up and running", std::chrono::seconds(30)));
    Screenshot(window, "full-start-test-mode.png");

    // The start-up in its order: the first page, then the resume step of the start-up timer, then the connection.
    const auto lines = LogLines();
    const int page = Find(lines, ";Tarvik;Switching to page;1");
    const int resumed = Find(lines, ";Application;Resumed;");
    const int connect = Find(lines, ";Engine;Connect...;");
    const int connected = Find(lines, ";Engine;Connect succeeded;");
    EXPECT_GE(page, 0);
    EXPECT_GT(resumed, page);
    EXPECT_GT(connect, resumed) << "the network model connected before the start-up timer ran";
    EXPECT_GT(connected, connect);
    EXPECT_EQ(Find(lines, "Connect failed"), -1);
    // The monitor's first check after start runs the working-mode sequence once: a suspend, then a reconnect.
    ASSERT_TRUE(WaitForLog(";Application;Suspended;", std::chrono::seconds(20)));
    const int suspended = Find(LogLines(), ";Application;Suspended;");
    EXPECT_TRUE(WaitForLog(";Engine;Connect succeeded;", std::chrono::seconds(20), suspended));

    // The hub switches to development mode: the title follows and the tool reconnects.
    const int before = (int) LogLines().size();
    SetMarker("072");
    const auto development = WaitForTitle(TitleEnding("   [Development Mode]"), std::chrono::seconds(30));
    ASSERT_FALSE(development.empty()) << WindowTitles();
    EXPECT_TRUE(WaitForLog(";Working mode changed;Development", std::chrono::seconds(5), before));
    EXPECT_TRUE(WaitForLog(";Engine;Connect succeeded;", std::chrono::seconds(20), before));
    Screenshot(development, "full-start-development-mode.png");

    EXPECT_EQ(m_Display.StopProgram(std::chrono::seconds(20)), 0);
}

TEST_F(FullStart, ProductionModeShowsNoModeInItsTitle)
{
    SetMarker("070");
    ASSERT_TRUE(StartTool());
    const auto window = WaitForTitle(TitleEnding(""), std::chrono::seconds(60));
    EXPECT_FALSE(window.empty()) << WindowTitles();
    EXPECT_EQ(m_Display.StopProgram(std::chrono::seconds(20)), 0);
}

TEST_F(FullStart, ADeviceOfAnUnknownKindEndsTheToolInTestMode)
{
    SetMarker("071");
    nettest::DevSimProcess unknown(*m_Net, 1, { "--name", "Newcomer", "--model", "81", "--system", "Show" });
    ASSERT_TRUE(StartTool());
    const auto window = WaitForTitle(TitleEnding("   [Testing Mode]"), std::chrono::seconds(60));
    ASSERT_FALSE(window.empty()) << WindowTitles();
    ASSERT_TRUE(WaitForLog(";Tarvik;Unsupported device type;0", std::chrono::seconds(120)));
    std::this_thread::sleep_for(std::chrono::milliseconds(500)); // the box's first paint
    Screenshot(window, "full-start-unsupported-device.png");

    // The box offers one button; whatever closes it ends the tool. Its button sits at the foot of the box,
    // in the middle of the window.
    ASSERT_TRUE(m_Display.ProgramIsRunning());
    testsupport::XvfbSession::Area area;
    // The toolkit can replace the window under its id (a modal box may): the title finds the one shown now.
    for (int attempt = 0; attempt < 100 && area.width == 0; ++attempt)
    {
        if (attempt > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        area = m_Display.WindowArea(WaitForTitle(TitleEnding("   [Testing Mode]"), std::chrono::seconds(30)));
    }
    ASSERT_GT(area.width, 0);
    Display* display = testsupport::X11TestDisplay();
    bool ended = false;
    // Walk down the middle of the box's lower half until a click lands on the button and the tool ends.
    for (int dy = area.height / 2; dy < area.height - 10 && ! ended; dy += 12)
    {
        XTestFakeMotionEvent(display, -1, area.x + area.width / 2, area.y + dy, CurrentTime);
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XFlush(display);
        for (int i = 0; i < 10 && ! ended; ++i)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            ended = ! m_Display.ProgramIsRunning();
        }
    }
    EXPECT_TRUE(ended) << "the tool did not end after its update-required box";
    EXPECT_EQ(m_Display.StopProgram(std::chrono::seconds(20)), 0);
}
