// The whole tool in a test host joined to two segments, with simulated devices on each: the online-systems page
// shows one section per network, the open system's network first with the open system's card first, and the
// other systems' cards. The screenshot lands in screenshots/tool/online-systems.png.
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
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>

namespace
{
namespace fs = std::filesystem;
using testsupport::TestNetwork;
using Clock = std::chrono::steady_clock;

class OnlineSystemsNamespaceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string reason;
        if (! TestNetwork::CanCreate(reason))
            GTEST_SKIP() << reason;
        // Host 0 (the tool) is on both segments; hosts 1 and 2 only on the first, hosts 3 and 4 only on the second.
        m_Net = std::make_unique<TestNetwork>(5, std::vector<std::string> { "veth0", "veth1" });
        ASSERT_TRUE(m_Net->IsReady()) << m_Net->GetError();
        ASSERT_TRUE(m_Net->SetLinkUp(1, 1, false));
        ASSERT_TRUE(m_Net->SetLinkUp(2, 1, false));
        ASSERT_TRUE(m_Net->SetLinkUp(3, 0, false));
        ASSERT_TRUE(m_Net->SetLinkUp(4, 0, false));
        ASSERT_TRUE(m_Display.IsRunning());
        ::setenv("DISPLAY", m_Display.Display().c_str(), 1);
        ASSERT_NE(testsupport::X11TestDisplay(), nullptr);
        m_Home = m_Temp / "home";
        m_Runtime = m_Temp / "run";
        fs::create_directories(m_Home / ".config/Korvane/Dovrel");
        fs::create_directories(m_Runtime);
        ::chmod(m_Runtime.c_str(), 0700);
        std::ofstream(m_Home / ".config/Korvane/Dovrel/_m_.m") << "071"; // test mode
    }

    std::vector<std::string> LogLines() const { return tooltest::ReadToolLog(m_Home); }

    bool HasLog(const std::string& text) const
    {
        for (const auto& line : LogLines())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    bool WaitForLog(const std::string& text, std::chrono::seconds timeout) const
    {
        const auto end = Clock::now() + timeout;
        while (Clock::now() < end)
        {
            if (HasLog(text))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return false;
    }

    /** The tool's main window: the one whose title names the tool. */
    std::string WaitForWindow(std::chrono::seconds timeout) const
    {
        const auto end = Clock::now() + timeout;
        while (Clock::now() < end)
        {
            std::istringstream tree(m_Display.RunWithDisplay("xwininfo -root -tree"));
            for (std::string line; std::getline(tree, line);)
                if (line.find("TARVIK") != std::string::npos && line.find("Show") != std::string::npos)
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

    /** The window's position and size on the screen. */
    void Geometry(const std::string& window, int& x, int& y, int& width, int& height) const
    {
        std::istringstream geometry(m_Display.RunWithDisplay("xwininfo -id " + window));
        for (std::string line; std::getline(geometry, line);)
        {
            auto value = [&line](const char* key, int& out) {
                const auto at = line.find(key);
                if (at != std::string::npos)
                    out = std::atoi(line.c_str() + at + std::strlen(key));
            };
            value("Absolute upper-left X:", x);
            value("Absolute upper-left Y:", y);
            value("Width:", width);
            value("Height:", height);
        }
    }

    void Click(int x, int y) const
    {
        Display* display = testsupport::X11TestDisplay();
        XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XFlush(display);
    }

    testsupport::TempFolder m_Temp { "online-page" };
    std::unique_ptr<TestNetwork> m_Net;
    testsupport::XvfbSession m_Display { 1600, 1000 };
    fs::path m_Home, m_Runtime;
};
} // namespace

TEST_F(OnlineSystemsNamespaceTest, TwoNetworksThreeSystemsTheOpenOneFirst)
{
    // The open system "Show" on the first segment; two other systems on the second.
    nettest::DevSimProcess show1(*m_Net, 1, { "--name", "Beltpack 1", "--model", "78", "--system", "Show" });
    nettest::DevSimProcess show2(
        *m_Net, 2, { "--name", "Speaker 2", "--model", "77", "--system", "Show", "--config-hash", "4660" });
    nettest::DevSimProcess tour(*m_Net, 3, { "--name", "Desk 3", "--model", "80", "--system", "Tour" });
    nettest::DevSimProcess rehearsal(*m_Net, 4, { "--name", "Beltpack 4", "--model", "78", "--system", "Rehearsal" });
    for (auto* sim : { &show1, &show2, &tour, &rehearsal })
        ASSERT_TRUE(sim->WaitForLine("READY"));

    ::setenv("HOME", m_Home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (m_Home / ".config").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", m_Runtime.c_str(), 1);
    ASSERT_TRUE(
        m_Display.Launch("/usr/sbin/ip", { "netns", "exec", m_Net->GetNamespace(0), TARVIK_PROGRAM, SHOW_DOCUMENT }));
    const auto window = WaitForWindow(std::chrono::seconds(60));
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(WaitForLog(";Up and running", std::chrono::seconds(60)));

    // The header's page buttons sit in the middle of its top 42 pixels; the online page's is the last.
    int x = 0, y = 0, width = 0, height = 0;
    Geometry(window, x, y, width, height);
    ASSERT_GT(width, 0);
    const int pageStart = (width - 542) / 2;
    bool shown = false;
    for (int button = 4; button >= 2 && ! shown; --button)
    {
        Click(x + pageStart + button * 112 + 55, y + 21);
        // The page waits up to 20 s for the online information before it shows.
        const auto end = Clock::now() + std::chrono::seconds(45);
        while (Clock::now() < end && ! (shown = HasLog(";Switching to page;5")))
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    ASSERT_TRUE(shown) << "the online page was not shown";

    // The page rebuilds 100 ms after it is shown and after every topology change: wait for both networks.
    std::this_thread::sleep_for(std::chrono::seconds(12));
    m_Display.Screenshot(window, fs::path(SCREENSHOT_DIR) / "tool" / "online-systems.png");
    EXPECT_TRUE(m_Display.ProgramIsRunning());
    EXPECT_EQ(m_Display.StopProgram(std::chrono::seconds(20)), 0);
}
