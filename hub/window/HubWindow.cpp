/*
 * Puts the hub's content into a borderless desktop window and decides where and when it is seen.
 * Show() places the window, selects a tab and then toggles visibility, while Hide() first empties
 * the popup layer. Losing activation also hides the window, unless SetHidesWhenInactive(false) was
 * called. The content fills the whole window, so each change of size passes straight on to
 * MainComponent.
 */
#include "hub/window/HubWindow.h"

#include "foundation/NSLogger.h"
#include "hub/messages/AppMessageIDs.h"
#include "hub/window/MyLayoutManager.h"
#include "platform/TrayPlacement.h"

HubWindow::HubWindow(SysTray* tray, KorvaneCache* cache, ServerSync* sync)
    : juce::TopLevelWindow("Dovrel", false), m_MainComponent(tray, cache, sync)
{
    addAndMakeVisible(m_MainComponent);
    setOpaque(true);
    setBounds(getX(), getY(), MyLayoutManager::HubWidth, MyLayoutManager::HubHeight);
    setWantsKeyboardFocus(true);
    setAlwaysOnTop(true);
    // The base constructor was told not to add the window to the desktop, because a virtual call
    // made there would not reach this class's style flags. It is added here instead and stays
    // invisible until Show().
    addToDesktop(getDesktopWindowStyleFlags());
    setDropShadowEnabled(true);
}

HubWindow::~HubWindow() = default;

juce::Point<int> HubWindow::GetPlacement(const juce::Array<DisplayArea>& displays, juce::Point<int> mouse,
                                         juce::Point<int> size)
{
    return HubWindowPlacement::BelowMenuBar(displays, mouse, size);
}

void HubWindow::Show(int appMessageId)
{
    juce::Array<DisplayArea> displays;
    for (const auto& display : juce::Desktop::getInstance().getDisplays().displays)
        displays.add({ display.totalArea, display.userArea });
    const auto mouse = juce::Desktop::getMousePosition();
    // Without the tray icon's own position, the mouse that just clicked it stands for it.
    const juce::Point<int> size { getWidth(), getHeight() };
    // The position is worked out anew at each call, from the displays and the mouse as they are
    // now, so a changed screen setup needs no other handling.
    setTopLeftPosition(platform::TrayWindowRisesFromBottom() ? HubWindowPlacement::AboveTaskBar(displays, mouse, size)
                                                             : GetPlacement(displays, mouse, size));

    switch (appMessageId)
    {
        case AMID_ShowNews: m_MainComponent.SelectTab(MainComponent::Tab_News); break;
        case AMID_ShowApps: m_MainComponent.SelectTab(MainComponent::Tab_Apps); break;
        case AMID_ShowFirmware: m_MainComponent.SelectTab(MainComponent::Tab_Firmware); break;
        default: break;
    }
    // The tab was already selected above, so a call that hides the window still decides which tab
    // the next opening shows, unless that call names another.
    if (isVisible())
    {
        setVisible(false);
        return;
    }
    setVisible(true);
    toFront(true);
    juce::Process::makeForegroundProcess();
}

void HubWindow::Hide()
{
    auto& view = m_MainComponent.GetPopupManager().GetView();
    if (view.GetStackSize() > 0)
    {
        NSLogger::Write(NSLogger::LevelInfo, "Popup", "Close all", {});
        // From the top down: each page is told it closes and ends its modal wait; the last hides the view.
        while (view.GetStackSize() > 0)
            view.Pop();
    }
    setVisible(false);
}

void HubWindow::paint(juce::Graphics& g)
{
    g.fillAll(findColour(juce::ResizableWindow::backgroundColourId));
}

void HubWindow::resized()
{
    // A zero height is not passed on, since MainComponent would write it into the shared layout
    // manager and recalculate the layout from it.
    if (getHeight() != 0)
        m_MainComponent.setBounds(getLocalBounds());
}

void HubWindow::activeWindowStatusChanged()
{
    // Only the visibility changes here. Unlike Hide(), this leaves open popups on their stack, so
    // they are still there when the window returns.
    if (m_bHidesWhenInactive && ! isActiveWindow() && isVisible())
        setVisible(false);
}

int HubWindow::getDesktopWindowStyleFlags() const
{
    // Built from nothing rather than from the base class's flags, which would ask for a taskbar
    // entry.
    int flags = juce::ComponentPeer::windowIsTemporary;
    if (isDropShadowEnabled())
        flags |= juce::ComponentPeer::windowHasDropShadow;
    if (isUsingNativeTitleBar())
        flags |= juce::ComponentPeer::windowHasTitleBar;
    return flags;
}
