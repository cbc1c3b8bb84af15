// The application object in the test's process, on a home and runtime folder of its own: what it builds, the
// working mode re-applied by the monitor through the tray, an unusable maker folder, and a desktop whose tray
// appears only after the hub has started.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

#include "foundation/MainMenuMessage_WorkingModeChanged.h"
#include "foundation/MessageHandler.h"
#include "foundation/NSLogger.h"
#include "hub/app/DovrelApplication.h"
#include "hub/sync/ServerSync.h"
#include "hub/tray/SysTray.h"
#include "hub/window/HubWindow.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestHttpServer.h"
#include "tests/support/X11TestDisplay.h"
#include "tool/crash/NSCrashReporter.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

const auto* const s_Display = testsupport::X11TestDisplay();

namespace
{
juce::JUCEApplicationBase* CreateNothing()
{
    return nullptr;
}

struct ModeMessages : MessageHandler
{
    ModeMessages() : MessageHandler({ MainMenuMessage_WorkingModeChanged::TypeId }) {}
    void OnMessage(MessageBaseClass*) override { ++count; }
    int count = 0;
};

/** A system tray as a desktop panel runs one: a client of its own that owns the tray selection of screen 0 and
    receives the icons' dock requests. */
class FakeTray
{
public:
    FakeTray() : m_pDisplay(XOpenDisplay(nullptr))
    {
        if (m_pDisplay == nullptr)
            return;
        m_Window = XCreateSimpleWindow(m_pDisplay, DefaultRootWindow(m_pDisplay), 0, 0, 1, 1, 0, 0, 0);
        m_Opcode = XInternAtom(m_pDisplay, "_NET_SYSTEM_TRAY_OPCODE", False);
        XSetSelectionOwner(m_pDisplay, XInternAtom(m_pDisplay, "_NET_SYSTEM_TRAY_S0", False), m_Window, CurrentTime);
        XSync(m_pDisplay, False);
    }
    ~FakeTray()
    {
        if (m_pDisplay != nullptr)
            XCloseDisplay(m_pDisplay);
    }

    /** The windows that asked to be docked so far. */
    std::vector<unsigned long> DockRequests()
    {
        if (m_pDisplay == nullptr)
            return {};
        XSync(m_pDisplay, False);
        while (XPending(m_pDisplay) > 0)
        {
            XEvent event {};
            XNextEvent(m_pDisplay, &event);
            if (event.type == ClientMessage && event.xclient.message_type == m_Opcode && event.xclient.data.l[1] == 0)
                m_Docked.push_back((unsigned long) event.xclient.data.l[2]);
        }
        return m_Docked;
    }

    bool IsOwner() const { return m_pDisplay != nullptr; }

private:
    Display* m_pDisplay;
    Window m_Window = 0;
    Atom m_Opcode = 0;
    std::vector<unsigned long> m_Docked;
};

/** The whole screen as a user sees it, into the screenshot folder. */
void ScreenshotOfTheDesktop(const char* name)
{
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes {};
    XGetWindowAttributes(display, root, &attributes);
    XImage* grab =
        XGetImage(display, root, 0, 0, (unsigned) attributes.width, (unsigned) attributes.height, AllPlanes, ZPixmap);
    ASSERT_NE(grab, nullptr);
    juce::Image image(juce::Image::RGB, attributes.width, attributes.height, false);
    for (int y = 0; y < attributes.height; ++y)
        for (int x = 0; x < attributes.width; ++x)
        {
            const auto pixel = XGetPixel(grab, x, y);
            image.setPixelAt(x, y,
                             juce::Colour((juce::uint8)((pixel >> 16) & 0xFF), (juce::uint8)((pixel >> 8) & 0xFF),
                                          (juce::uint8)(pixel & 0xFF)));
        }
    XDestroyImage(grab);
    XCloseDisplay(display);
    const auto png = testsupport::ScreenshotFolder("hub").getChildFile(name);
    png.deleteFile();
    juce::FileOutputStream out(png);
    juce::PNGImageFormat format;
    EXPECT_TRUE(out.openedOk() && format.writeImageToStream(image, out));
}

class DovrelApplicationTest : public testsupport::MessageLoopTest
{
protected:
    DovrelApplicationTest()
    {
        ::setenv("HOME", m_Temp.Path().c_str(), 1);
        const auto runtime = m_Temp.Path() / "run";
        std::filesystem::create_directories(runtime);
        ::chmod(runtime.c_str(), 0700);
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        m_Temp.WriteFile(".config/Korvane/Dovrel/_m_.m", "070");
        // The passes ask a loopback server that never answers, so they run until they are cancelled.
        testsupport::TestHttpServer::Answer silent;
        silent.stallBeforeHeaders = true;
        m_Server.ServeOthers(silent);
        m_Temp.WriteFile(
            ".config/Korvane/Dovrel.settings",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"downloadserver\" val=\""
                + m_Server.Url().toStdString() + "\"/>\n</PROPERTIES>\n");
        // The framework's application base wants to be a program's own application.
        juce::JUCEApplicationBase::createInstance = &CreateNothing;
    }

    ~DovrelApplicationTest() override
    {
        NSCrashReporter::_Shutdown();
        juce::JUCEApplicationBase::createInstance = nullptr;
    }

    int Count(const juce::String& event)
    {
        if (NSLogger::m_pThis == nullptr)
            return -1;
        NSLogger::m_pThis->Flush(5000);
        int n = 0;
        for (const auto& line : juce::StringArray::fromLines(NSLogger::m_pThis->getLogFile().loadFileAsString()))
            if (line.contains(";" + event + ";") || line.endsWith(";" + event))
                ++n;
        return n;
    }

    testsupport::TempFolder m_Temp { "hub-app" };
    testsupport::TestHttpServer m_Server;
};
} // namespace

TEST_F(DovrelApplicationTest, StartsAppliesTheModeAgainAndFollowsTheMarker)
{
    auto app = std::make_unique<DovrelApplication>();
    EXPECT_EQ(DovrelApplication::GetInstance(), app.get());
    EXPECT_EQ(app->getApplicationName(), "Dovrel");
    EXPECT_EQ(app->getApplicationVersion(), "2.03.0004");

    // Custom colours and the hub's pictures.
    auto& lookAndFeel = app->GetLookAndFeel();
    EXPECT_EQ(lookAndFeel.findColour(109), juce::Colours::white);
    EXPECT_EQ(lookAndFeel.findColour(110), juce::Colours::green);
    EXPECT_EQ(lookAndFeel.findColour(112), lookAndFeel.findColour(2));
    EXPECT_EQ(lookAndFeel.findColour(114), juce::Colours::green);
    for (int id = 4097; id <= 4101; ++id)
        EXPECT_NE(lookAndFeel.GetImageResources().m_SVGCache.Find(id), nullptr) << id;
    EXPECT_TRUE(NSLogger::m_pThis->getLogFile().isAChildOf(app->GetFolders().GetHubDataFolder()));

    ModeMessages busMessages;
    app->initialise({});
    ASSERT_NE(app->GetTray(), nullptr);
    auto& tray = *app->GetTray();
    EXPECT_EQ(tray.GetIconPictureName(), "tray_production.png");
    EXPECT_TRUE(app->m_bHideSupportTab);
    // The main component's pass, replaced at once by the mode's own.
    EXPECT_EQ(Count("Start sync"), 2);
    EXPECT_EQ(Count("Cancel"), 1);

    // The monitor's first timer reading applies the mode again: the running pass gives way to a new one.
    ASSERT_TRUE(m_Loop.RunUntil([&] { return Count("Start sync") == 3; }, 15000));
    EXPECT_EQ(Count("Cancel"), 2);

    // A marker change reaches the tray, not the bus.
    m_Temp.WriteFile(".config/Korvane/Dovrel/_m_.m", "072");
    ASSERT_TRUE(m_Loop.RunUntil([&] { return tray.GetIconPictureName() == "tray_development.png"; }, 15000));
    EXPECT_FALSE(app->m_bHideSupportTab);
    EXPECT_TRUE(tray.GetHubWindow().GetMainComponent().IsSupportTabVisible());
    EXPECT_EQ(Count("Start sync"), 4);
    m_Loop.RunFor(50);
    EXPECT_EQ(busMessages.count, 0);

    // A value changed in the settings is saved by shutdown, which also deletes the tray.
    app->GetUserSettings()->setValue(DovrelSettings::Keys::SupportCountry, "Norway");
    app->shutdown();
    EXPECT_EQ(app->GetTray(), nullptr);
    EXPECT_TRUE(
        juce::File((m_Temp.Path() / ".config/Korvane/Dovrel.settings").string()).loadFileAsString().contains("Norway"));
    app.reset();
}

TEST_F(DovrelApplicationTest, AnUnusableMakerFolderStopsTheFileWork)
{
    auto app = std::make_unique<DovrelApplication>(HubFolders::FromBasePath("relative/config"));
    // The log goes to the user's private runtime folder, with the reason.
    ASSERT_NE(NSLogger::m_pThis, nullptr);
    EXPECT_TRUE(NSLogger::m_pThis->getLogFile().isAChildOf(juce::File(std::getenv("XDG_RUNTIME_DIR"))));
    EXPECT_EQ(Count("No application-data folder"), 1);

    app->initialise({});
    ASSERT_NE(app->GetTray(), nullptr);
    EXPECT_EQ(app->GetTray()->GetServerSync().GetPassCount(), 0);
    ASSERT_TRUE(m_Loop.RunUntil([&] { return Count("Working mode changed") >= 2; }, 15000));
    EXPECT_EQ(app->GetTray()->GetServerSync().GetPassCount(), 0);
    EXPECT_EQ(Count("Start sync"), 0);
    EXPECT_FALSE(juce::File::getCurrentWorkingDirectory().getChildFile("Korvane").exists());
    app->shutdown();
    app.reset();
}

TEST_F(DovrelApplicationTest, WithoutATrayTheWindowShowsAndTheIconWaitsForATray)
{
    auto app = std::make_unique<DovrelApplication>();
    app->initialise({});
    ASSERT_NE(app->GetTray(), nullptr);
    auto& tray = *app->GetTray();
    auto& window = tray.GetHubWindow();

    // The test's display has no tray: the window is the way in, and it stays when another window takes over.
    EXPECT_FALSE(tray.IsIconShown());
    ASSERT_TRUE(m_Loop.RunUntil([&] { return window.isShowing(); }, 5000));
    juce::DocumentWindow other("other", juce::Colours::grey, 0);
    other.setBounds(20, 20, 200, 100);
    other.setVisible(true);
    other.toFront(true);
    m_Loop.RunFor(500);
    EXPECT_TRUE(window.isVisible());
    other.setVisible(false);
    m_Loop.RunFor(200);
    ScreenshotOfTheDesktop("dovrel_no_tray.png");

    // A tray that starts later gets the icon.
    FakeTray fakeTray;
    ASSERT_TRUE(fakeTray.IsOwner());
    ASSERT_TRUE(m_Loop.RunUntil([&] { return tray.IsIconShown(); }, 15000));
    const auto icon = (unsigned long) (juce::pointer_sized_uint) tray.getWindowHandle();
    ASSERT_TRUE(m_Loop.RunUntil([&] { return ! fakeTray.DockRequests().empty(); }, 5000));
    EXPECT_EQ(fakeTray.DockRequests().back(), icon);
    EXPECT_TRUE(window.isVisible()) << "the window the user has stays";

    app->shutdown();
    app.reset();
}
