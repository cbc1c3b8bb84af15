// The whole tool on a display of its own, in a network namespace without devices, showing the KEY SETS page of
// the role editor for a role of each device kind, in the main and the alternate view (the view switched by a
// press on the picture's page key or the wireless app's "Alternate Page" button). The screenshots land in
// screenshots/tool/: roleio-keysets-<kind>-main.png and roleio-keysets-<kind>-alternate.png, to look at.
#include "tests/support/NetNamespace.h"
#include "tests/support/TempFolder.h"
#include "tests/support/X11TestDisplay.h"
#include "tests/support/XvfbSession.h"
#include "tests/tool/ToolLog.h"

#include <gtest/gtest.h>

#include <juce_graphics/juce_graphics.h>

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

class KeySetsScreenshot : public ::testing::Test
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

    /** The role editor's area: x from the list's left edge to the window's right margin, y below its page bar. */
    static int ListX(int width) { return kMargin + ((width - 542) / 2 - 10) + 7; }

    /** Opens the first role of the list, then KEY SETS; `alternate` then presses the view switch. One start of
        the tool per test: each reads a tool log of its own. */
    void ShootKeySets(const fs::path& document, const std::string& kind, int deviceType, bool alternate)
    {
        {
            const auto picture = "roleio-keysets-" + kind + (alternate ? "-alternate" : "-main") + ".png";
            Shoot(document, picture.c_str(), [this, alternate, deviceType](int pageX, int pageY, int width) {
                const int listX = ListX(width);
                if (deviceType == 255)
                {
                    // The second entry of the roles selector (70 pixels each under its 24-pixel title).
                    Click(pageX + kMargin + 40, pageY + kMargin + 24 + 70 + 35);
                    std::this_thread::sleep_for(std::chrono::milliseconds(700));
                }
                Click(pageX + listX + 12, pageY + kMargin + 24 + 35);
                std::this_thread::sleep_for(std::chrono::milliseconds(700));
                // The page bar of the role editor: SETTINGS, then KEY SETS, 102 pixels each.
                Click(pageX + listX + 154, pageY + kKeySetsBarY);
                std::this_thread::sleep_for(std::chrono::milliseconds(700));
                if (alternate)
                {
                    const auto spot = ViewSwitch(deviceType, width - listX - kMargin);
                    Click(pageX + listX + spot.x, pageY + kKeySetsBarY + 20 + spot.y);
                }
            });
        }
    }

    /** Where the view switch sits in the key-set editor of that width (its picture's own layout rules). */
    static juce::Point<int> ViewSwitch(int deviceType, int width)
    {
        const auto fit = [](float imageW, float imageH, float w, float h) {
            return juce::RectanglePlacement(juce::RectanglePlacement::centred)
                .appliedTo(juce::Rectangle<float>(imageW, imageH), juce::Rectangle<float>(0.0f, 7.0f, w, h - 14.0f));
        };
        switch (deviceType)
        {
            case 78:
            {
                const auto a = fit(538, 254, (float) width, 210);
                return { (int) (a.getX() + 154.0f / 253.0f * a.getWidth()),
                         (int) (a.getY() + 12.0f / 127.0f * a.getHeight()) };
            }
            case 80:
            {
                const auto a = fit(391, 192, (float) width, 280);
                return { (int) (a.getX() + 286.0f / 391.0f * a.getWidth()),
                         (int) (a.getY() + 148.0f / 192.0f * a.getHeight()) };
            }
            case 77:
            {
                const auto a = fit(1504, 196, (float) width, 210);
                return { (int) (a.getX() + 1387.0f / 1504.0f * a.getWidth()),
                         (int) (a.getY() + 97.0f / 196.0f * a.getHeight()) };
            }
            default:
            {
                // "Alternate Page", centred left of the wireless screen in the editor's left half.
                const int half = width / 2;
                const float height = 424.0f;
                const auto a =
                    juce::RectanglePlacement(juce::RectanglePlacement::centred)
                        .appliedTo(juce::Rectangle<float>(312, 432),
                                   juce::Rectangle<float>((float) (half / 3), 0.0f, (float) (2 * half / 3), height));
                return { (int) a.getX() / 2, (int) height / 2 };
            }
        }
    }

    static constexpr int kKeySetsBarY = 146;

    static constexpr int kHeaderHeight = 42;
    static constexpr int kMargin = 7;

    testsupport::TempFolder m_Temp { "roleio-keysets" };
    std::unique_ptr<TestNetwork> m_Net;
    static inline testsupport::XvfbSession* s_Display = nullptr;
    testsupport::XvfbSession& m_Display = *s_Display;
    fs::path m_Home, m_Runtime;
};
} // namespace

TEST_F(KeySetsScreenshot, BeltpackMain)
{
    ShootKeySets(MakeDocument("BeltpackKeys", true, false, false, 0), "beltpack", 78, false);
}

TEST_F(KeySetsScreenshot, BeltpackAlternate)
{
    ShootKeySets(MakeDocument("BeltpackKeys", true, false, false, 0), "beltpack", 78, true);
}

TEST_F(KeySetsScreenshot, DesktopStationMain)
{
    ShootKeySets(MakeDocument("DesktopKeys", false, true, false, 0), "desktop", 80, false);
}

TEST_F(KeySetsScreenshot, DesktopStationAlternate)
{
    ShootKeySets(MakeDocument("DesktopKeys", false, true, false, 0), "desktop", 80, true);
}

TEST_F(KeySetsScreenshot, SpeakerStationMain)
{
    ShootKeySets(MakeDocument("SpeakerKeys", false, false, true, 0), "speaker-station", 77, false);
}

TEST_F(KeySetsScreenshot, SpeakerStationAlternate)
{
    ShootKeySets(MakeDocument("SpeakerKeys", false, false, true, 0), "speaker-station", 77, true);
}

// Option 7 (wireless app): the wireless roles are the roles selector's second entry.
TEST_F(KeySetsScreenshot, WirelessAppMain)
{
    ShootKeySets(MakeDocument("WirelessKeys", false, false, true, 1 << 7), "wireless", 255, false);
}

TEST_F(KeySetsScreenshot, WirelessAppAlternate)
{
    ShootKeySets(MakeDocument("WirelessKeys", false, false, true, 1 << 7), "wireless", 255, true);
}
