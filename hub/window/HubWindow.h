#pragma once

#include "hub/window/MainComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

class SysTray;

/** The hub's small borderless window "Dovrel", 450 by 600, always on top, created hidden by the tray and
    toggled by its icon and the bus messages. Message thread only. */
class HubWindow : public juce::TopLevelWindow
{
public:
    explicit HubWindow(SysTray* tray);
    ~HubWindow() override;

    /** Places the window at the lower right of the main display's user area, selects the tab of the id
        (0 NEWS, 0x1000 APPS, 0x1001 FIRMWARE; other ids only toggle) and toggles its visibility. */
    void Show(int appMessageId);
    void Hide();

    void paint(juce::Graphics& g) override;
    void resized() override;

    MainComponent& GetMainComponent() noexcept { return m_MainComponent; }

private:
    SysTray* const m_pTray;
    MainComponent m_MainComponent;

    JUCE_DECLARE_NON_COPYABLE(HubWindow)
};
