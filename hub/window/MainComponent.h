#pragma once

#include "hub/panels/PanelMyFirmwares.h"
#include "hub/panels/PanelMyProducts.h"
#include "hub/panels/PanelNews.h"
#include "hub/window/HeaderComponent.h"
#include "hub/window/MainMenu.h"
#include "widgets/buttons/SVGButton.h"
#include "widgets/help/HelpProvider.h"
#include "widgets/popups/PopupManager.h"
#include "widgets/popups/ProgressOverlay.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class KorvaneCache;
class ServerSync;
class SysTray;

/** The hub window's content: the header with the menu, the refresh button, the tab buttons NEWS, APPS,
    FIRMWARE and SUPPORT and the three content panels, over which lie the popup layer, the progress overlay,
    the help layer and the menu's overlay. Message thread only. */
class MainComponent : public juce::Component, public KButtonBase::Listener
{
public:
    /** The tab indexes: NEWS, APPS, FIRMWARE, SUPPORT. */
    enum Tab
    {
        Tab_News = 0,
        Tab_Apps = 1,
        Tab_Firmware = 2,
        Tab_Support = 3
    };

    static const juce::Identifier TabIndexProperty;
    static constexpr int TabGap = 2;
    static constexpr int TabTop = 49;
    static constexpr int Margin = 7;
    static constexpr int PanelTop = 98;
    static constexpr int AboutAnimation = 3;

    /** The cache and the synchronisation are the tray's; either may be null (nothing to show, nothing to
        start). The construction selects APPS and starts a pass. */
    MainComponent(SysTray* tray, KorvaneCache* cache, ServerSync* sync);
    ~MainComponent() override;

    void resized() override;
    void buttonClicked(KButtonBase* button) override;
    void paint(juce::Graphics& g) override;

    /** Runs the menu (modal) and acts on the chosen row. */
    void ShowMainMenu();
    /** What a menu result does: a working mode, About, Quit; 0 nothing. */
    void OnMenuResult(int itemId);

    void SelectTab(int tab);
    int GetSelectedTab() const noexcept { return m_SelectedTab; }

    void SetSupportTabVisible(bool visible);
    bool IsSupportTabVisible() const noexcept { return m_TabButtons[Tab_Support]->isVisible(); }

    /** The text About shows. */
    static juce::String GetAboutText();

    HeaderComponent& GetHeader() noexcept { return m_Header; }
    MainMenu& GetMainMenu() noexcept { return m_MainMenu; }
    ProgressOverlay& GetProgressOverlay() noexcept { return m_ProgressOverlay; }
    PopupManager& GetPopupManager() noexcept { return m_PopupManager; }
    SVGButton& GetRefreshButton() noexcept { return m_RefreshButton; }
    SVGButton& GetTabButton(int tab) const { return *m_TabButtons[tab]; }
    ContentPanel& GetPanel(int tab) const { return *m_Panels[tab]; }
    PanelNews& GetPanelNews() noexcept { return m_PanelNews; }
    PanelMyProducts& GetPanelMyProducts() noexcept { return m_PanelMyProducts; }
    PanelMyFirmwares& GetPanelMyFirmwares() noexcept { return m_PanelMyFirmwares; }

    /** Called after the menu closed (the tray refreshes its icon); tests watch the quit. */
    std::function<void()> m_OnMenuClosed;
    std::function<void()> m_OnQuit;

private:
    ServerSync* const m_pSync;
    juce::TooltipWindow m_TooltipWindow;
    PopupManager m_PopupManager { this };
    ProgressOverlay m_ProgressOverlay { this };
    MainMenu m_MainMenu;
    HelpProvider m_HelpProvider;
    HeaderComponent m_Header { this };
    PanelNews m_PanelNews;
    PanelMyProducts m_PanelMyProducts;
    PanelMyFirmwares m_PanelMyFirmwares;
    SVGButton m_RefreshButton;
    juce::OwnedArray<SVGButton> m_TabButtons;
    juce::Array<ContentPanel*> m_Panels;
    int m_SelectedTab = -1;

    JUCE_DECLARE_NON_COPYABLE(MainComponent)
};
