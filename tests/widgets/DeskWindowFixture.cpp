/*
 * Puts the components under test and a plain text field on one desk window of an X display, so
 * that focus and popup menus act as in a running program. Show opens the window on its first call;
 * Press and Type then hand keys to whatever holds the focus, so something must have taken it
 * first. Each of these steps ends by running the message loop for a while, because focus changes
 * and menus finish in posted messages.
 */
#include "tests/widgets/DeskWindowFixture.h"

#include "tests/support/X11TestDisplay.h"

#include <cstdlib>
#include <typeinfo>

namespace desktest
{
DeskWindowTest::DeskWindowTest()
{
    m_Desk.setSize(700, 500);
    m_Desk.addAndMakeVisible(m_Elsewhere);
}

DeskWindowTest::~DeskWindowTest()
{
    // Menus go first and the loop runs once more, so their closing callbacks find the desk and its
    // children still there.
    juce::PopupMenu::dismissAllActiveMenus();
    Settle();
    m_Desk.removeFromDesktop();
    // Only detaches the children; the desk does not own what Show was given.
    m_Desk.removeAllChildren();
    Settle();
}

void DeskWindowTest::Show(juce::Component& component, juce::Rectangle<int> bounds)
{
    m_Desk.addAndMakeVisible(component);
    component.setBounds(bounds);
    m_Elsewhere.setBounds(10, m_Desk.getHeight() - 40, 120, 30);
    if (! m_Desk.isOnDesktop())
    {
        m_Desk.setTopLeftPosition(0, 0);
        m_Desk.addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
        m_Desk.setVisible(true);
        m_Loop.RunUntil([this] { return m_Desk.isShowing(); }, 10000);
        // Menus close at once while the program owns no focused window, as when another program is in front.
        m_Elsewhere.grabKeyboardFocus();
    }
    Settle(100);
}

void DeskWindowTest::FocusElsewhere()
{
    m_Elsewhere.grabKeyboardFocus();
    Settle();
}

bool DeskWindowTest::Press(const juce::KeyPress& key)
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    // Calls the component directly, so a key it leaves unused does not travel on to its parents.
    // Without a focused component the result is false.
    const bool used = focused != nullptr && focused->keyPressed(key);
    Settle(10);
    return used;
}

void DeskWindowTest::Type(const juce::String& text)
{
    for (auto c : text)
        Press(juce::KeyPress((int) c, juce::ModifierKeys(), c));
}

juce::Array<juce::Component*> MenuWindows()
{
    juce::Array<juce::Component*> windows;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
    {
        auto* component = desktop.getComponent(i);
        // The menu window class is private to JUCE, so it is recognised by its run-time type name,
        // which contains the class name even when mangled.
        if (component != nullptr && component->isVisible()
            && juce::String(typeid(*component).name()).contains("MenuWindow"))
            windows.add(component);
    }
    return windows;
}

bool ScreenshotOfScreen(const juce::File& png)
{
    png.deleteFile();
    // Bounded: an X client can hang on a window that goes away under it.
    const juce::String command = "timeout -k 5 30 import -window root '" + png.getFullPathName() + "' 2>/dev/null";
    return std::system(command.toRawUTF8()) == 0 && png.existsAsFile() && png.getSize() > 0;
}

bool SavePng(const juce::Image& image, const juce::File& png)
{
    // FileOutputStream appends to an existing file, so an old picture has to go first.
    png.deleteFile();
    juce::FileOutputStream out(png);
    juce::PNGImageFormat format;
    return out.openedOk() && format.writeImageToStream(image, out);
}
} // namespace desktest

namespace
{
// Before main, so the first window or menu finds the atoms it needs.
const auto* const s_Display = testsupport::X11TestDisplay();
} // namespace
