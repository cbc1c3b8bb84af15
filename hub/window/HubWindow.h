#pragma once

#include "hub/settings/HubWindowPlacement.h"
#include "hub/window/MainComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

class KorvaneCache;
class ServerSync;
class SysTray;

/** The hub's small borderless window "Dovrel", 450 by 600, always on top, created hidden by the tray and
    toggled by its icon and the bus messages; it hides itself when it loses activation. Message thread only. */
class HubWindow : public juce::TopLevelWindow
{
public:
    using DisplayArea = HubWindowPlacement::DisplayArea;

    /** The cache and the synchronisation are the tray's (see MainComponent). */
    HubWindow(SysTray* tray, KorvaneCache* cache, ServerSync* sync);
    ~HubWindow() override;

    /** Places the window by the system's tray rule (HubWindowPlacement), selects the tab of the id (0 NEWS, 0x1000
        APPS, 0x1001 FIRMWARE; other ids only toggle) and toggles its visibility. */
    void Show(int appMessageId);
    /** Closes every popup of the window's popup layer, then hides the window. */
    void Hide();
    /** Whether the window hides itself when it loses activation (it does while a tray icon can bring it back). */
    void SetHidesWhenInactive(bool hides) noexcept { m_bHidesWhenInactive = hides; }

    /** Where the window goes for a mouse position: on the display that contains the mouse (else the one whose
        centre is nearest, the later one on a tie), at the top of its user area, at most 10 pixels inside its
        right edge. */
    static juce::Point<int> GetPlacement(const juce::Array<DisplayArea>& displays, juce::Point<int> mouse,
                                         juce::Point<int> size);

    void paint(juce::Graphics& g) override;
    void resized() override;
    void activeWindowStatusChanged() override;
    int getDesktopWindowStyleFlags() const override;

    MainComponent& GetMainComponent() noexcept { return m_MainComponent; }

private:
    MainComponent m_MainComponent;
    bool m_bHidesWhenInactive = true;

    JUCE_DECLARE_NON_COPYABLE(HubWindow)
};
