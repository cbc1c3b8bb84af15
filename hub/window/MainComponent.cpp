/*
 * Builds the hub window's content and routes its clicks. Each tab button carries its index as a
 * property; buttonClicked() turns that into a panel change, or into a bus message for SUPPORT,
 * which has no panel. The menu runs from ShowMainMenu() through MainMenu's rows to OnMenuResult(),
 * which sets the mode, shows About or quits. resized() first feeds the size into the shared layout
 * manager, because the header height and fonts used afterwards come from it.
 */
#include "hub/window/MainComponent.h"

#include "hub/settings/DovrelVersion.h"
#include "foundation/MessageQueue.h"
#include "foundation/NSLogger.h"
#include "foundation/WorkingModeMonitor.h"
#include "hub/messages/AppMessageIDs.h"
#include "hub/panels/HubImageIDs.h"
#include "hub/sync/ServerSync.h"
#include "hub/window/MyLayoutManager.h"
#include "widgets/base/MenuFocus.h"
#include "widgets/look/ColourPalette.h"
#include "widgets/look/KLayoutManager.h"

namespace
{
constexpr int kMenuItemHeight = 25;

struct TabInfo
{
    const char* caption;
    int imageId;
};
// The position in this table is the tab index, so the order must match the Tab enum.
const TabInfo kTabs[] = {
    { "NEWS", HIMG_News }, { "APPS", HIMG_Apps }, { "FIRMWARE", HIMG_Firmware }, { "SUPPORT", HIMG_Support }
};

int HeaderHeight()
{
    // The cast also gives null when the default manager is of another type; the fixed height then
    // applies.
    if (auto* layout = dynamic_cast<MyLayoutManager*>(KLayoutManager::GetDefault()))
        return layout->m_HeaderHeight;
    return 42;
}
} // namespace

const juce::Identifier MainComponent::TabIndexProperty("IDX");

juce::String MainComponent::GetAboutText()
{
    return "Dovrel V" + juce::String(DovrelVersion::Text);
}

MainComponent::MainComponent(SysTray* tray, KorvaneCache* cache, ServerSync* sync)
    : m_pSync(sync), m_MainMenu(this, juce::String(DovrelVersion::Text)), m_PanelNews(cache), m_PanelMyProducts(cache),
      m_PanelMyFirmwares(cache), m_RefreshButton(KLayoutManager::MT_10, HIMG_Refresh, CPID_Header_ButtonFg,
                                                 CPID_Transparent, CPID_Header_DownButtonFg, CPID_Transparent, 0)
{
    for (int i = 0; i < (int) std::size(kTabs); ++i)
    {
        auto* button = m_TabButtons.add(new SVGButton(
            KLayoutManager::MT_10, kTabs[i].imageId, juce::translate(kTabs[i].caption), CPID_Header_ButtonFg,
            CPID_Header_ButtonBkg, CPID_Header_DownButtonFg, CPID_Header_DownButtonBkg, 0));
        button->getProperties().set(TabIndexProperty, i);
        button->addListener(this);
        addAndMakeVisible(button);
    }
    // Three panels stand against four buttons. The panels' order must match the first three tab
    // indexes, as SelectTab() uses one index for both arrays.
    m_Panels = { &m_PanelNews, &m_PanelMyProducts, &m_PanelMyFirmwares };
    for (auto* panel : m_Panels)
        addChildComponent(panel);

    addAndMakeVisible(m_Header);
    addAndMakeVisible(m_RefreshButton);
    m_RefreshButton.addListener(this);
    addChildComponent(m_HelpProvider);
    addChildComponent(m_MainMenu);
    addChildComponent(m_ProgressOverlay);

    // The panels were added hidden, so this call makes the first one visible.
    SelectTab(Tab_Apps);
    if (m_pSync != nullptr)
        m_pSync->Sync();
}

MainComponent::~MainComponent()
{
    for (auto* button : m_TabButtons)
        button->removeListener(this);
}

void MainComponent::paint(juce::Graphics& g)
{
    g.fillAll(findColour(juce::ResizableWindow::backgroundColourId));
}

void MainComponent::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    if (auto* layout = KLayoutManager::GetDefault())
    {
        // Must come before HeaderHeight() is read below, or the children would be placed with the
        // numbers of the previous size.
        layout->m_LayoutWidth = w;
        layout->m_LayoutHeight = h;
        layout->_CalcLayout();
        layout->_UpdateFonts();
    }
    const int headerHeight = HeaderHeight();
    m_Header.setBounds(0, 0, w, headerHeight);
    m_RefreshButton.setBounds((w - headerHeight) / 2, 0, headerHeight, headerHeight);

    int visible = 0;
    for (auto* button : m_TabButtons)
        visible += button->isVisible() ? 1 : 0;
    if (visible > 0)
    {
        // Hidden tabs give their room to the others. The + 2 returns the gap counted after the
        // last button. At width 450, three tabs get (450 - 6 - 14 + 2) / 3 = 144 pixels and end at
        // 443, exactly the margin; four get 107 and end at 441 through rounding.
        const int buttonWidth = (w - TabGap * visible - 2 * Margin + 2) / visible;
        int x = Margin;
        for (auto* button : m_TabButtons)
        {
            if (! button->isVisible())
                continue;
            button->setBounds(x, TabTop, buttonWidth, headerHeight);
            x += buttonWidth + TabGap;
        }
    }
    for (auto* panel : m_Panels)
        panel->setBounds(Margin, PanelTop, w - 2 * Margin, h - PanelTop - Margin);

    // Bounds are relative to the parent, so a layer that currently sits in another component, or
    // in none, is left alone.
    for (juce::Component* overlay : { (juce::Component*) &m_PopupManager.GetView(), (juce::Component*) &m_HelpProvider,
                                      (juce::Component*) &m_MainMenu, (juce::Component*) &m_ProgressOverlay })
        if (overlay->getParentComponent() == this)
            overlay->setBounds(getLocalBounds());
    // This also lifts the header over the menu's overlay, which is why ShowMainMenu() brings that
    // overlay to the front itself.
    m_Header.toFront(false);
    m_RefreshButton.toFront(false);
}

void MainComponent::SelectTab(int tab)
{
    // Tab_Support is 3 and there are three panels, so SUPPORT is refused here and the selection
    // stays as it was.
    if (! juce::isPositiveAndBelow(tab, m_Panels.size()))
        return;
    for (int j = 0; j < m_Panels.size(); ++j)
    {
        m_Panels[j]->setVisible(j == tab);
        m_TabButtons[j]->setToggleState(j == tab);
    }
    m_SelectedTab = tab;
}

void MainComponent::SetSupportTabVisible(bool visible)
{
    m_TabButtons[Tab_Support]->setVisible(visible);
    // A change of a button's visibility does not lay out its parent, so the widths are shared out
    // again here.
    resized();
}

void MainComponent::buttonClicked(KButtonBase* button)
{
    if (button == &m_RefreshButton)
    {
        if (m_pSync != nullptr)
            m_pSync->Sync();
        return;
    }
    const int index = (int) button->getProperties().getWithDefault(TabIndexProperty, 0);
    // The form is requested through the message queue, and the selected tab does not change.
    if (index == Tab_Support)
        MessageQueue::QueueMessage(new Msg_ShowSupportForm());
    else
        SelectTab(index);
}

void MainComponent::ShowMainMenu()
{
    // The overlay must be showing before the menu opens, because the menu is attached to the
    // overlay's own button and takes its minimum width from the overlay's title bar.
    m_MainMenu.setVisible(true);
    m_MainMenu.toFront(false);

    auto* monitor = WorkingModeMonitor::m_pInstance;
    const int mode = monitor != nullptr ? (int) monitor->GetWorkingMode() : 0;
    const int mask = monitor != nullptr ? monitor->GetPermittedMask() : 0;
    auto menu = MainMenu::BuildMenu(MainMenu::BuildRows(mode, mask));
    const auto& target = m_MainMenu.GetMenuButton();
    const int minimumWidth = m_MainMenu.GetTitleBar().getRight() - target.getX();
    // Blocks in a modal loop until a row is chosen, and gives 0 when the menu is dismissed.
    // OnMenuResult() must run for 0 too, since it hides the overlay.
    const int chosen = menu.showMenu(juce::PopupMenu::Options()
                                         .withMinimumWidth(minimumWidth)
                                         .withStandardItemHeight(kMenuItemHeight)
                                         .withTargetComponent(&m_MainMenu.GetMenuButton()));
    ReturnFocusAfterMenu(this);
    OnMenuResult(chosen);
}

void MainComponent::OnMenuResult(int itemId)
{
    // The ids 1 to 4 are the WorkingMode values themselves, so About and Quit need ids outside
    // this range.
    if (itemId >= 1 && itemId <= 4)
    {
        if (auto* monitor = WorkingModeMonitor::m_pInstance)
            monitor->SetWorkingMode((WorkingMode) itemId);
    }
    else if (itemId == MainMenu::ID_About)
    {
        ProgressOverlay::Show(AboutAnimation, GetAboutText(), -1.0f);
    }
    else if (itemId == MainMenu::ID_Quit)
    {
        NSLogger::Write(NSLogger::LevelInfo, "Menu", "Quit", {});
        // A handler that is set replaces the application's quit. Either way the code goes on
        // below, so the overlay is hidden and the closing callback runs.
        if (m_OnQuit)
            m_OnQuit();
        else
            juce::JUCEApplicationBase::quit();
    }
    m_MainMenu.setVisible(false);
    if (m_OnMenuClosed)
        m_OnMenuClosed();
}
