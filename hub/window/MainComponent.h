#pragma once

#include "widgets/popups/ProgressOverlay.h"

#include <juce_gui_basics/juce_gui_basics.h>

class SysTray;

/** The hub window's content: the selected tab, the SUPPORT tab's visibility and the progress overlay that
    shows the tray's notices. The header, the tab buttons and the panels come with the window's own work.
    Message thread only. */
class MainComponent : public juce::Component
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

    explicit MainComponent(SysTray* tray);
    ~MainComponent() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    void SelectTab(int tab);
    int GetSelectedTab() const noexcept { return m_SelectedTab; }

    void SetSupportTabVisible(bool visible);
    bool IsSupportTabVisible() const noexcept { return m_SupportTabVisible; }

    ProgressOverlay& GetProgressOverlay() noexcept { return m_ProgressOverlay; }

private:
    SysTray* const m_pTray;
    ProgressOverlay m_ProgressOverlay { this };
    int m_SelectedTab = -1;
    bool m_SupportTabVisible = true;

    JUCE_DECLARE_NON_COPYABLE(MainComponent)
};
