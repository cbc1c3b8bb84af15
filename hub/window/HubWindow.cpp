#include "hub/window/HubWindow.h"

#include "hub/messages/AppMessageIDs.h"
#include "hub/window/MyLayoutManager.h"

namespace
{
// Right of the window to the user area's right edge, as the notification area's windows keep it.
constexpr int kRightMargin = 50;
} // namespace

HubWindow::HubWindow(SysTray* tray) : juce::TopLevelWindow("Dovrel", false), m_pTray(tray), m_MainComponent(tray)
{
    addAndMakeVisible(m_MainComponent);
    setOpaque(true);
    setBounds(getX(), getY(), MyLayoutManager::HubWidth, MyLayoutManager::HubHeight);
    setWantsKeyboardFocus(true);
    setAlwaysOnTop(true);
    addToDesktop(getDesktopWindowStyleFlags());
    setDropShadowEnabled(true);
}

HubWindow::~HubWindow() = default;

void HubWindow::Show(int appMessageId)
{
    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
    {
        const auto area = display->userArea;
        setTopLeftPosition(area.getRight() - getWidth() - kRightMargin, area.getBottom() - getHeight());
    }
    switch (appMessageId)
    {
        case AMID_ShowNews: m_MainComponent.SelectTab(MainComponent::Tab_News); break;
        case AMID_ShowApps: m_MainComponent.SelectTab(MainComponent::Tab_Apps); break;
        case AMID_ShowFirmware: m_MainComponent.SelectTab(MainComponent::Tab_Firmware); break;
        default: break;
    }
    setVisible(! isVisible());
}

void HubWindow::Hide()
{
    setVisible(false);
}

void HubWindow::paint(juce::Graphics& g)
{
    g.fillAll(findColour(juce::ResizableWindow::backgroundColourId));
}

void HubWindow::resized()
{
    if (getHeight() != 0)
        m_MainComponent.setBounds(getLocalBounds());
}
