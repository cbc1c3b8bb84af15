#pragma once

// The real tool in a test host: a network of namespaces, an Xvfb display, a home and runtime folder of its own in
// test mode, the tool started inside host 0 with a document, and the means to find its window, click into it,
// read its log and take screenshots.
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
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace tooltest
{
class RealToolTest : public ::testing::Test
{
protected:
    using Clock = std::chrono::steady_clock;

    /** Makes the hosts (host 0 is the tool's) with the named interfaces, the display and the folders; skips the
        test where namespaces cannot be made. Call from SetUp, then check HasFailure / IsSkipped. */
    void StartNetwork(int hostCount, std::vector<std::string> interfaces = { "veth0" })
    {
        std::string reason;
        if (! testsupport::TestNetwork::CanCreate(reason))
            GTEST_SKIP() << reason;
        m_Net = std::make_unique<testsupport::TestNetwork>(hostCount, std::move(interfaces));
        ASSERT_TRUE(m_Net->IsReady()) << m_Net->GetError();
        ASSERT_TRUE(m_Display.IsRunning());
        ::setenv("DISPLAY", m_Display.Display().c_str(), 1);
        ASSERT_NE(testsupport::X11TestDisplay(), nullptr);
        m_Home = m_Temp / "home";
        m_Runtime = m_Temp / "run";
        std::filesystem::create_directories(m_Home / ".config/Korvane/Dovrel");
        std::filesystem::create_directories(m_Runtime);
        ::chmod(m_Runtime.c_str(), 0700);
        std::ofstream(m_Home / ".config/Korvane/Dovrel/_m_.m") << "071"; // test mode
    }

    /** Starts the tool in host 0 with a document, and waits for its window and its network. */
    void LaunchTool(const std::string& program, const std::string& document, std::string& window)
    {
        ::setenv("HOME", m_Home.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (m_Home / ".config").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", m_Runtime.c_str(), 1);
        ASSERT_TRUE(m_Display.Launch("/usr/sbin/ip", { "netns", "exec", m_Net->GetNamespace(0), program, document }));
        window = WaitForWindow(std::chrono::seconds(60));
        ASSERT_FALSE(window.empty());
        ASSERT_TRUE(WaitForLog(";Up and running", std::chrono::seconds(60)));
    }

    /** Clicks the header's online-page button until the page shows (it waits for the online information). */
    void ShowOnlinePage(const std::string& window)
    {
        // The header's page buttons sit in the middle of its top 42 pixels; the online page's is the last.
        const auto area = m_Display.WindowArea(window);
        ASSERT_GT(area.width, 0);
        const int pageStart = (area.width - 542) / 2;
        bool shown = false;
        for (int button = 4; button >= 2 && ! shown; --button)
        {
            Click(area.x + pageStart + button * 112 + 55, area.y + 21);
            const auto end = Clock::now() + std::chrono::seconds(45);
            while (Clock::now() < end && ! (shown = HasLog(";Switching to page;5")))
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        ASSERT_TRUE(shown) << "the online page was not shown";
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

    void Click(int x, int y, unsigned int button = 1) const
    {
        Display* display = testsupport::X11TestDisplay();
        XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
        XTestFakeButtonEvent(display, button, True, CurrentTime);
        XTestFakeButtonEvent(display, button, False, CurrentTime);
        XFlush(display);
    }

    testsupport::TempFolder m_Temp { "real-tool" };
    std::unique_ptr<testsupport::TestNetwork> m_Net;
    testsupport::XvfbSession m_Display { 1600, 1000 };
    std::filesystem::path m_Home, m_Runtime;
};
} // namespace tooltest
