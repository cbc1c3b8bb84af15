#pragma once

#include "foundation/SharedTimer.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** Embedded in a component to show a special mouse cursor while the pointer is over a hot zone of it (the
    device tiles show a dragging hand over their draggable part). With auto-revert the cursor is withdrawn
    once the pointer has rested for five 100 ms ticks. The owner writes the zone, the cursor kind and the
    flag directly. Message thread. */
class ComponentEnhancer : public juce::MouseListener, public SharedTimer
{
public:
    enum CursorKind
    {
        CK_Default = 0,
        CK_DraggingHand = 1,
        CK_CustomImage = 2,
    };

    explicit ComponentEnhancer(juce::Component* watched);
    ~ComponentEnhancer() override;

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void sharedTimerCallback() override;

    int m_ZoneX = 0;
    int m_ZoneY = 0;
    int m_ZoneWidth = 0;
    int m_ZoneHeight = 0;
    int m_CursorKind = CK_Default;
    bool m_AutoRevert = true;

    int GetCountdown() const { return m_Countdown; }

private:
    void _RefreshCursor();

    juce::Component* m_Watched;
    juce::Image m_CustomImage;
    juce::MouseCursor m_CustomCursor;
    int m_Countdown = 0;

    JUCE_DECLARE_NON_COPYABLE(ComponentEnhancer)
};
