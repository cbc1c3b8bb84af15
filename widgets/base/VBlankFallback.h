#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** Paints the windows' pending repaints from a timer where the toolkit's display-refresh signal never comes (a
    system whose display driver lacks it: the toolkit queues every repaint for that signal, so such windows would
    keep their first picture). Until the first refresh signal reaches any window, every window's pending repaints
    are painted about 60 times a second, and a window whose place or size changed is painted whole once it has
    settled (there the system's own paint request can leave parts of it never drawn); from then on the toolkit
    does it and this stays idle for good. Owned by a program's application object; message thread only. */
class VBlankFallback : private juce::Timer, private juce::ComponentPeer::VBlankListener
{
public:
    VBlankFallback();
    ~VBlankFallback() override;

    /** True while no refresh signal has come, so the timer paints. */
    bool IsPainting() const noexcept { return ! m_VBlankSeen; }

    static constexpr int PaintIntervalMs = 16;
    /** The interval while there is no window to paint. */
    static constexpr int IdleIntervalMs = 250;

private:
    void timerCallback() override;
    void onVBlank() override;
    void _StopListening();

    struct Watched
    {
        juce::ComponentPeer* peer; // checked for validity before each use
        juce::Rectangle<int> bounds;
        bool settled;
    };
    std::vector<Watched> m_Listened; // the peers this listens to
    bool m_VBlankSeen = false;

    JUCE_DECLARE_NON_COPYABLE(VBlankFallback)
};
