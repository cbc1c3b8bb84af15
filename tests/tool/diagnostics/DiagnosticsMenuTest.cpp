// The diagnostics window through the main component: built hidden, shown by the menu's command in working
// mode 3, on its first tab, in front of the main window with the keyboard focus, also when it was open already
// (screenshots/tool/diagnostics/diagnostics-in-front.png); the menu of working mode 1 has no entry for it.
#include "document/SystemFileMessages.h"
#include "foundation/MainMenuMessage_WorkingModeChanged.h"
#include "tests/support/X11TestDisplay.h"
#include "tests/tool/header/ShellFixture.h"
#include "tool/main/MainComponent.h"
#include "tool/shell/MainMenuMessage_ShowDiagnostics.h"
#include "tests/support/Screenshots.h"

#include <X11/Xlib.h>

namespace
{
// Before main, so the first window finds the window-manager atoms it needs.
const auto* const s_Display = testsupport::X11TestDisplay();

class DiagnosticsMenuTest : public shelltest::ShellTest
{
protected:
    DiagnosticsMenuTest() : ShellTest(WM_Development) {}
};

/** A menu owner without a document: enough for the menu's entries. */
struct MenuOwner : MainMenu::Owner
{
    MultiTarvikManager* GetMultiTarvikManager() override { return nullptr; }
};

bool Offers(MainMenu& menu)
{
    for (const auto& e : menu.BuildEntries())
        if (e.id == MainMenu::ID_ShowDiagnostics)
            return true;
    return false;
}

TEST_F(DiagnosticsMenuTest, TheMenusCommandShowsTheWindowBuiltHidden)
{
    // Short, so that the start-up timer never connects the engine to the host's network.
    auto main = std::make_unique<MainComponent>();
    auto* window = main->GetDiagnosticWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->isVisible()) << "built hidden";

    MainMenuMessage_ShowDiagnostics show;
    main->OnMessage(&show);
    EXPECT_TRUE(window->isVisible());
    auto& tabs = window->GetComponent();
    EXPECT_EQ(tabs.getCurrentTabIndex(), 0);
    EXPECT_EQ(tabs.getTabNames().joinIntoString(","),
              "Devices,Network,Netw Events,Dev diags,Shared Timer,RLN,Threads,Scenario,MsgQueue,RemDevMsgQueue,"
              "Device Actions,Device Shell,File Transfer");
    window->closeButtonPressed();
    main.reset();
}

/** The X window of a window component; 0 without one. */
::Window XWindowOf(juce::Component& window)
{
    auto* peer = window.getPeer();
    return peer != nullptr ? (::Window)(juce::pointer_sized_uint) peer->getNativeHandle() : 0;
}

/** The window that has the X server's input focus. */
::Window XFocus()
{
    ::Window focused = 0;
    int revert = 0;
    if (auto* display = testsupport::X11TestDisplay())
        XGetInputFocus(display, &focused, &revert);
    return focused;
}

/** Where a window stands among the screen's windows, higher in front; -1 when it is not there. */
int StackingIndex(juce::Component& window)
{
    return testsupport::X11StackingIndex(XWindowOf(window));
}

/** Stands in for the window manager the bare test server lacks: it honours the activation requests that programs
    send to the root window by raising the window asked for, as a desktop's window manager does. */
class ActivationRequests
{
public:
    ActivationRequests() : m_Display(testsupport::X11TestDisplay())
    {
        if (m_Display == nullptr)
            return;
        m_Activate = XInternAtom(m_Display, "_NET_ACTIVE_WINDOW", False);
        XSelectInput(m_Display, DefaultRootWindow(m_Display), SubstructureNotifyMask);
        XSync(m_Display, False);
    }
    ~ActivationRequests()
    {
        if (m_Display == nullptr)
            return;
        XSelectInput(m_Display, DefaultRootWindow(m_Display), NoEventMask);
        Honour();
    }

    /** Raises every window asked for since the last call. */
    void Honour()
    {
        if (m_Display == nullptr)
            return;
        XSync(m_Display, False);
        while (XPending(m_Display) > 0)
        {
            XEvent event;
            XNextEvent(m_Display, &event);
            // Only a window that is on the screen now: raising a gone one would end the test with an X error.
            if (event.type == ClientMessage && event.xclient.message_type == m_Activate
                && IsTopLevel(event.xclient.window))
            {
                XRaiseWindow(m_Display, event.xclient.window);
                ++requests;
            }
        }
        XSync(m_Display, False);
    }

    int requests = 0;

private:
    bool IsTopLevel(::Window window) const
    {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        bool found = false;
        if (XQueryTree(m_Display, DefaultRootWindow(m_Display), &root, &parent, &children, &count) != 0)
            for (unsigned int i = 0; i < count && ! found; ++i)
                found = children[i] == window;
        if (children != nullptr)
            XFree(children);
        return found;
    }

    Display* const m_Display;
    Atom m_Activate = 0;
};

/** Counts the start-up's working-mode reports and the document notices that each resumption sends. */
struct StartupNotices : MessageHandler
{
    StartupNotices()
        : MessageHandler({ SystemFileMessage_OnChange::TypeId, MainMenuMessage_WorkingModeChanged::TypeId })
    {
    }
    void OnMessage(MessageBaseClass* message) override
    {
        if (message->GetTypeId() == MainMenuMessage_WorkingModeChanged::TypeId)
            ++modeReports;
        else
            ++documentNotices;
    }
    int modeReports = 0;
    int documentNotices = 0;
};

TEST_F(DiagnosticsMenuTest, TheMenusCommandBringsTheWindowInFrontWithTheKeys)
{
    ActivationRequests windowManager;
    StartupNotices notices;
    auto main = std::make_unique<MainComponent>();
    juce::DocumentWindow mainWindow("Tarvik", juce::Colours::black, 0);
    mainWindow.setUsingNativeTitleBar(true);
    mainWindow.setContentNonOwned(main.get(), false);
    mainWindow.setBounds(0, 0, 1200, 800);
    mainWindow.setVisible(true);
    ProgressOverlay::Hide();
    ASSERT_TRUE(m_Loop.RunUntil([&] { return mainWindow.isShowing() && XWindowOf(mainWindow) != 0; }));
    // The start-up's first working-mode check suspends and resumes the tool, and the resumption brings the main
    // window to the front: both are let through before the menu is used.
    ASSERT_TRUE(m_Loop.RunUntil([&] { return notices.modeReports > 0; }));
    const int resumed = notices.documentNotices;
    ASSERT_TRUE(m_Loop.RunUntil([&] { return notices.documentNotices > resumed; }));
    auto* window = main->GetDiagnosticWindow();
    ASSERT_NE(window, nullptr);
    MenuOwner owner;
    MainMenu menu(&owner, "2.05.0030");

    // First from the main window, then again while it is open behind the main window.
    for (const char* round : { "first shown", "shown again" })
    {
        SCOPED_TRACE(round);
        mainWindow.toFront(true);
        ASSERT_TRUE(m_Loop.RunUntil([&] {
            windowManager.Honour();
            return XFocus() == XWindowOf(mainWindow)
                   && (! window->isVisible() || StackingIndex(mainWindow) > StackingIndex(*window));
        })) << "the main window is in front with the keys";
        menu.OnItemChosen(MainMenu::ID_ShowDiagnostics);
        EXPECT_TRUE(m_Loop.RunUntil([&] {
            windowManager.Honour();
            return window->isVisible() && XFocus() == XWindowOf(*window)
                   && StackingIndex(*window) > StackingIndex(mainWindow);
        })) << "the diagnostics window comes in front and takes the keys: focus "
            << XFocus() << " diag " << XWindowOf(*window) << " main " << XWindowOf(mainWindow) << " stacking "
            << StackingIndex(*window) << " / " << StackingIndex(mainWindow) << " requests " << windowManager.requests;
    }

    m_Loop.RunFor(300);
    const auto png = testsupport::ScreenshotFolder("tool/diagnostics").getChildFile("diagnostics-in-front.png");
    png.deleteFile();
    const juce::String command = "timeout -k 5 30 import -window root '" + png.getFullPathName() + "' 2>/dev/null";
    EXPECT_EQ(std::system(command.toRawUTF8()), 0);

    window->closeButtonPressed();
    mainWindow.clearContentComponent();
    main.reset();
}

TEST_F(DiagnosticsMenuTest, TheEntryIsOfferedInModeThreeNotInModeOne)
{
    MenuOwner owner;
    MainMenu menu(&owner, "2.05.0030");
    EXPECT_TRUE(Offers(menu));
    SetWorkingMode(WM_Production);
    EXPECT_FALSE(Offers(menu));

    // Chosen, the entry posts the command.
    SetWorkingMode(WM_Development);
    shelltest::Recorder recorder({ MainMenuMessage_ShowDiagnostics::TypeId });
    menu.OnItemChosen(MainMenu::ID_ShowDiagnostics);
    EXPECT_TRUE(m_Loop.RunUntil([&] { return recorder.seen.size() == 1; }));
}
} // namespace
