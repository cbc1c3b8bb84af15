// Every way a user or the system ends the tool, on the real program and an X server of the test's own: the main
// menu's QUIT clicked, chosen with the keyboard, the window's close button, SIGTERM, SIGINT, and a second start that
// hands over. After the click, key or signal the test sends nothing at all, so a loop left asleep with the quit
// taken, or with the click waiting in Xlib's queue, would never end. Each path runs twenty rounds and prints each
// round's time to end with the median and the worst.
#include "tests/support/TempFolder.h"
#include "tests/support/X11TestDisplay.h"
#include "tests/support/XvfbSession.h"
#include "tests/tool/ToolLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <vector>

// Xlib after everything else: its macros clash with other names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace
{
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kRounds = 20;
// Only tells "never" from a slow machine: on an idle one a quit takes well under 2 s.
constexpr auto kEndBound = 60s;

template <typename Predicate>
bool WaitUntil(Predicate predicate, std::chrono::milliseconds timeout, std::chrono::milliseconds step = 20ms)
{
    const auto deadline = Clock::now() + timeout;
    while (! predicate())
    {
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(step);
    }
    return true;
}

/** A viewable window straight below the root, as a menu is (override-redirect, not the tool's main window). */
struct ShownWindow
{
    Window id = 0;
    int x = 0, y = 0, width = 0, height = 0;
};

ShownWindow FindOpenMenu(Display* display)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    ShownWindow found;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0)
        return found;
    for (unsigned int i = 0; i < count; ++i)
    {
        XWindowAttributes a {};
        // The main menu is tall; a tooltip is not.
        if (XGetWindowAttributes(display, children[i], &a) != 0 && a.map_state == IsViewable && a.override_redirect
            && a.height > 300)
            found = { children[i], a.x, a.y, a.width, a.height };
    }
    if (children != nullptr)
        XFree(children);
    return found;
}

/** Moves the pointer and clicks through the X server, as a user's mouse does. */
void Click(Display* display, int x, int y)
{
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XSync(display, False);
    std::this_thread::sleep_for(200ms);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
}

void PressKey(Display* display, KeySym key)
{
    const KeyCode code = XKeysymToKeycode(display, key);
    ASSERT_NE(code, 0);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XSync(display, False);
}

std::string Summary(const char* path, std::vector<double> seconds)
{
    std::sort(seconds.begin(), seconds.end());
    char text[160];
    std::snprintf(text, sizeof text, "%s: %zu rounds, time to end median %.3f s, worst %.3f s", path, seconds.size(),
                  seconds.empty() ? 0.0 : seconds[seconds.size() / 2], seconds.empty() ? 0.0 : seconds.back());
    return text;
}

class QuitPaths : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Display.IsRunning());
        // Kept open for the test: the server forgets the window-manager atoms when its last client goes.
        m_X = XOpenDisplay(m_Display.Display().c_str());
        ASSERT_NE(m_X, nullptr);
        // A window found in the tree may be gone when it is asked about (a menu closing): Xlib's default handler
        // would end the test, and leave the tool running.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        testsupport::InternWindowManagerAtoms(m_X);
        m_Home = m_Temp.Path() / "home";
        m_Runtime = m_Temp.Path() / "run";
        fs::create_directories(m_Home / ".config");
        fs::create_directories(m_Runtime);
        ::chmod(m_Runtime.c_str(), 0700);
        // A saved document, so that the close button asks nothing: a new system counts as unsaved work.
        m_Document = m_Temp.Path() / "large.rlns";
        fs::copy_file(DOCUMENT_FIXTURE_DIR "/large.rlns", m_Document);
    }

    void TearDown() override
    {
        if (m_X != nullptr)
            XCloseDisplay(m_X);
    }

    std::vector<std::string> Environment() const
    {
        return { "HOME=" + m_Home.string(), "XDG_CONFIG_HOME=" + (m_Home / ".config").string(),
                 "XDG_RUNTIME_DIR=" + m_Runtime.string() };
    }

    fs::path Socket() const { return m_Runtime / "tarvik-second-start.socket"; }

    size_t LogLinesHolding(const std::string& text) const
    {
        const auto lines = tooltest::ReadToolLog(m_Home);
        return (size_t) std::count_if(lines.begin(), lines.end(),
                                      [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }

    /** Starts the tool with the document and waits until it listens (its window is up); the main window's id. */
    Window Launch()
    {
        if (! m_Display.Launch(TARVIK_PROGRAM, { m_Document.string() }, Environment()))
            return 0;
        const auto window = m_Display.WaitForWindow("large", 60s);
        if (window.empty() || ! WaitUntil([&] { return fs::exists(Socket()); }, 60s, 100ms))
            return 0;
        return (Window) std::stoul(window, nullptr, 16);
    }

    /** Clicks the header's menu button until the main menu shows (the start-up overlay takes clicks for a few
        seconds); the menu's window. */
    ShownWindow OpenMainMenu(Window window)
    {
        const auto area = m_Display.WindowArea([&] {
            char id[32];
            std::snprintf(id, sizeof id, "0x%lx", window);
            return std::string(id);
        }());
        for (int attempt = 0; attempt < 20; ++attempt)
        {
            // The menu button is the header's left square.
            Click(m_X, area.x + 21, area.y + 21);
            ShownWindow menu;
            if (WaitUntil([&] { return (menu = FindOpenMenu(m_X)).id != 0; }, 3s, 50ms))
                return menu;
        }
        return {};
    }

    /** Runs the rounds: each starts the tool, lets `quit` do one user's or the system's action, then sends
        nothing and waits for the process to end. */
    void RunRounds(const char* path, const std::function<void(Window)>& quit)
    {
        std::vector<double> seconds;
        for (int round = 0; round < kRounds; ++round)
        {
            SCOPED_TRACE(std::string(path) + ", round " + std::to_string(round));
            const Window window = Launch();
            ASSERT_NE(window, 0u) << "the tool did not come up";
            quit(window);
            if (HasFatalFailure())
                return;
            const auto asked = Clock::now();
            ASSERT_TRUE(WaitUntil([&] { return ! m_Display.ProgramIsRunning(); }, kEndBound, 10ms))
                << "still running " << kEndBound.count() << " s later, with no further input";
            seconds.push_back(std::chrono::duration<double>(Clock::now() - asked).count());
            EXPECT_EQ(m_Display.ProgramStatus(), 0);
            // The socket goes with the instance, so the next round's start is one of its own.
            ASSERT_TRUE(WaitUntil([&] { return ! fs::exists(Socket()); }, 10s));
        }
        std::printf("%s\n", Summary(path, seconds).c_str());
        RecordProperty("times", Summary(path, seconds));
    }

    void ChooseQuitWithTheMouse(Window window)
    {
        const auto menu = OpenMainMenu(window);
        ASSERT_NE(menu.id, 0u) << "the main menu did not open";
        // A menu takes no click in its first quarter second (the press that opened it may end over a row).
        std::this_thread::sleep_for(1s);
        // QUIT is the menu's last row.
        Click(m_X, menu.x + 90, menu.y + menu.height - 24);
    }

    void ChooseQuitWithTheKeyboard(Window window)
    {
        ASSERT_NE(OpenMainMenu(window).id, 0u) << "the main menu did not open";
        std::this_thread::sleep_for(1s);
        // Up from no highlighted row goes round to the last one, QUIT; Return chooses it.
        PressKey(m_X, XK_Up);
        PressKey(m_X, XK_Return);
    }

    testsupport::TempFolder m_Temp { "quit-paths" };
    testsupport::XvfbSession m_Display;
    Display* m_X = nullptr;
    fs::path m_Home, m_Runtime, m_Document;
};
} // namespace

TEST_F(QuitPaths, TheMainMenusQuitClickedEndsTheProcess)
{
    RunRounds("main menu QUIT clicked", [this](Window window) { ChooseQuitWithTheMouse(window); });
    EXPECT_EQ(LogLinesHolding(";MainMenu;Quit;"), (size_t) kRounds);
}

TEST_F(QuitPaths, TheMainMenusQuitChosenWithTheKeyboardEndsTheProcess)
{
    RunRounds("main menu QUIT by keyboard", [this](Window window) { ChooseQuitWithTheKeyboard(window); });
    EXPECT_EQ(LogLinesHolding(";MainMenu;Quit;"), (size_t) kRounds);
}

TEST_F(QuitPaths, TheWindowsCloseButtonEndsTheProcess)
{
    RunRounds("close button", [this](Window window) { testsupport::X11RequestWindowClose(m_X, window); });
}

TEST_F(QuitPaths, TerminationSignalsEndTheProcess)
{
    for (const int signal : { SIGTERM, SIGINT })
        RunRounds(signal == SIGTERM ? "SIGTERM" : "SIGINT",
                  [this, signal](Window) { ASSERT_TRUE(m_Display.SignalProgram(signal)); });
    EXPECT_EQ(LogLinesHolding(";Termination requested;"), (size_t) 2 * kRounds);
}

TEST_F(QuitPaths, ASecondStartEndsOnceItHasHandedOver)
{
    ASSERT_NE(Launch(), 0u);
    std::string environment;
    for (const auto& e : Environment())
        environment += " '" + e + "'";
    std::vector<double> seconds;
    for (int round = 0; round < kRounds; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        // Its standard input from nowhere: it gets nothing but its command line.
        const auto started = Clock::now();
        const std::string output = m_Display.RunWithDisplay("env" + environment + " " + TARVIK_PROGRAM + " '"
                                                            + m_Document.string() + "' < /dev/null; echo rc=$?");
        seconds.push_back(std::chrono::duration<double>(Clock::now() - started).count());
        // The runner ends a program after 30 s (status 124): the second start must end by itself before.
        ASSERT_NE(output.find("rc=0"), std::string::npos) << output;
    }
    std::printf("%s\n", Summary("second start handing over", seconds).c_str());
    EXPECT_EQ(LogLinesHolding(";Handed over to the running instance;"), (size_t) kRounds);
    EXPECT_EQ(m_Display.StopProgram(20s), 0);
}
