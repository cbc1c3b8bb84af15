// The whole tool on a display of its own, in a network namespace without devices, showing the role and I/O
// settings page for two documents made from the show document: speaker stations with the wireless app and the
// connect option, and beltpacks only; the first's connect patches with the first patch open; and a beltpack and a
// speaker-station role open in the role editor. The screenshots land in screenshots/tool/: roleio-speaker-wireless.png,
// roleio-beltpacks.png, roleio-patch-open.png, roleio-role-beltpack.png and roleio-role-speaker.png.
#include "tests/support/NetNamespace.h"
#include "tests/support/TempFolder.h"
#include "tests/support/X11TestDisplay.h"
#include "tests/support/XvfbSession.h"
#include "tests/tool/ToolLog.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>

namespace
{
namespace fs = std::filesystem;
using testsupport::TestNetwork;
using Clock = std::chrono::steady_clock;

class RoleIOScreenshot : public ::testing::Test
{
protected:
    /** One display for the whole suite: the window-manager atoms the tool needs are interned on it once. */
    static void SetUpTestSuite()
    {
        s_Display = new testsupport::XvfbSession(1600, 1000);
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
        std::ofstream(m_Home / ".config/Korvane/Dovrel/_m_.m") << "072"; // development: the defaults show too
    }

    /** The show document with other device families and speaker-station options, saved under a new name. */
    fs::path MakeDocument(const char* name, bool beltpacks, bool wallmounts, bool speakerStations, int options)
    {
        auto document = juce::JSON::parse(juce::File(SHOW_DOCUMENT));
        auto* object = document.getDynamicObject();
        EXPECT_NE(object, nullptr);
        if (object == nullptr)
            return {};
        object->setProperty("cfgName", name);
        object->setProperty("usBP", beltpacks);
        object->setProperty("usWMBP", wallmounts);
        object->setProperty("usSPST", speakerStations);
        object->setProperty("spstOpts", options);
        const auto file = m_Temp / (std::string(name) + ".rlns");
        juce::File(file.string()).replaceWithText(juce::JSON::toString(document, true));
        return file;
    }

    bool HasLog(const std::string& text) const
    {
        for (const auto& line : tooltest::ReadToolLog(m_Home))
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

    /** The tool's main window: the one whose title names the tool and the document. */
    std::string WaitForWindow(const std::string& name, std::chrono::seconds timeout) const
    {
        const auto end = Clock::now() + timeout;
        while (Clock::now() < end)
        {
            std::istringstream tree(m_Display.RunWithDisplay("xwininfo -root -tree"));
            for (std::string line; std::getline(tree, line);)
                if (line.find("TARVIK") != std::string::npos && line.find(name) != std::string::npos)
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

    void Click(int x, int y) const
    {
        Display* display = testsupport::X11TestDisplay();
        XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XFlush(display);
    }

    /** Starts the tool with the document, shows the role and I/O settings page, lets `onPage` click on it (with
        the page's top-left corner on the screen and the window width) and takes its picture. */
    void Shoot(const fs::path& document, const char* picture,
               const std::function<void(int pageX, int pageY, int width)>& onPage = {})
    {
        ::setenv("HOME", m_Home.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (m_Home / ".config").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", m_Runtime.c_str(), 1);
        ASSERT_TRUE(m_Display.Launch("/usr/sbin/ip",
                                     { "netns", "exec", m_Net->GetNamespace(0), TARVIK_PROGRAM, document.string() }));
        const auto window = WaitForWindow(document.stem().string(), std::chrono::seconds(60));
        ASSERT_FALSE(window.empty());
        ASSERT_TRUE(WaitForLog(";Up and running", std::chrono::seconds(60)));

        // The fourth of the five page buttons in the middle of the header's top 42 pixels.
        const auto area = m_Display.WindowArea(window);
        ASSERT_GT(area.width, 0);
        const int pageStart = (area.width - 542) / 2;
        Click(area.x + pageStart + 3 * 112 + 55, area.y + 21);
        ASSERT_TRUE(WaitForLog(";Switching to page;4", std::chrono::seconds(30)));
        if (onPage)
        {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            onPage(area.x, area.y + kHeaderHeight, area.width);
        }

        // The page repaints after its switch; the picture is only looked at, nothing is measured.
        std::this_thread::sleep_for(std::chrono::seconds(2));
        EXPECT_TRUE(m_Display.Screenshot(window, fs::path(SCREENSHOT_DIR) / "tool" / picture));
        EXPECT_TRUE(m_Display.ProgramIsRunning());
        EXPECT_EQ(m_Display.StopProgram(std::chrono::seconds(20)), 0);
    }

    static constexpr int kHeaderHeight = 42;
    static constexpr int kMargin = 7;

    testsupport::TempFolder m_Temp { "roleio-page" };
    std::unique_ptr<TestNetwork> m_Net;
    static inline testsupport::XvfbSession* s_Display = nullptr;
    testsupport::XvfbSession& m_Display = *s_Display;
    fs::path m_Home, m_Runtime;
};
} // namespace

TEST_F(RoleIOScreenshot, SpeakerStationsWithTheWirelessApp)
{
    // Options 6 (connect) and 7 (wireless app); the second speaker-station role opened below the list.
    Shoot(MakeDocument("Wireless", false, false, true, (1 << 6) | (1 << 7)), "roleio-speaker-wireless.png",
          [this](int pageX, int pageY, int width) {
              const int listX = kMargin + ((width - 542) / 2 - 10) + 7;
              Click(pageX + listX + 295 + 12, pageY + kMargin + 24 + 35);
          });
}

TEST_F(RoleIOScreenshot, BeltpacksOnly)
{
    Shoot(MakeDocument("Beltpacks", true, false, false, 0), "roleio-beltpacks.png");
}

TEST_F(RoleIOScreenshot, ConnectPatchOpenBelowTheList)
{
    Shoot(MakeDocument("Patches", false, false, true, (1 << 6) | (1 << 7)), "roleio-patch-open.png",
          [this](int pageX, int pageY, int width) {
              // The roles selector shows two entries (70 each under its 24-pixel title), the I/O slot is empty,
              // so the connect-patch entry follows 7 pixels below.
              const int patchEntryY = kMargin + (24 + 2 * 70) + 7 + 24 + 35;
              Click(pageX + kMargin + 40, pageY + patchEntryY);
              std::this_thread::sleep_for(std::chrono::milliseconds(500));
              // The first row of the list, left of its duplicate button.
              const int listX = kMargin + ((width - 542) / 2 - 10) + 7;
              Click(pageX + listX + 12, pageY + kMargin + 24 + 35);
          });
}

TEST_F(RoleIOScreenshot, BeltpackRoleOnSettings)
{
    // The first beltpack role opened below the list, on the role editor's SETTINGS page.
    Shoot(MakeDocument("BeltpackRole", true, false, false, 0), "roleio-role-beltpack.png",
          [this](int pageX, int pageY, int width) {
              const int listX = kMargin + ((width - 542) / 2 - 10) + 7;
              Click(pageX + listX + 12, pageY + kMargin + 24 + 35);
          });
}

TEST_F(RoleIOScreenshot, SpeakerStationRoleOnSettings)
{
    // With the connect option on, the speaker-station role shows its connect-patch switch too.
    Shoot(MakeDocument("SpeakerRole", false, false, true, 1 << 6), "roleio-role-speaker.png",
          [this](int pageX, int pageY, int width) {
              const int listX = kMargin + ((width - 542) / 2 - 10) + 7;
              Click(pageX + listX + 12, pageY + kMargin + 24 + 35);
          });
}
