#pragma once

#include "foundation/SharedTimer.h"
#include "widgets/popups/BlurOverlayComponent.h"
#include "widgets/logo/KorvaneK.h"

/** The busy and progress display: a full-window layer over the main component showing the animated logo with
    a line of text below it. Index 3 plays the recorded start-up animation (until it ends), 4 the progress bar
    (until hidden), anything else the spinner (hidden 2000 ms after the last Show). No overlay over popups.
    The main component owns the one overlay (m_pInstance). Message thread only. */
class ProgressOverlay : public BlurOverlayComponent, public SharedTimer, public juce::ChangeListener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void OnProgressOverlayVisible() = 0;
        virtual void OnProgressOverlayHidden() = 0;
    };

    explicit ProgressOverlay(juce::Component* mainComponent);
    ~ProgressOverlay() override;

    /** Shows the overlay with the animation, or updates it; a progress below 0 means none. */
    static void Show(int animation, const juce::String& text, float progress);

    /** Fades the overlay out and tells the listeners (also when it was hidden already). */
    static void Hide();

    void mouseDown(const juce::MouseEvent& event) override;
    void paint(juce::Graphics& g) override;
    void resized() override;
    void sharedTimerCallback() override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;

    void AddListener(Listener* listener) { m_Listeners.add(listener); }
    void RemoveListener(Listener* listener) { m_Listeners.remove(listener); }

    KorvaneK& GetLogo() { return m_logo; }
    const juce::String& GetText() const { return m_text; }
    int GetAnimationIndex() const { return m_animationIndex; }
    bool IsShown() const { return m_shown; }

    static constexpr int s_FadeMs = 200;
    static constexpr int s_DefaultShowTimeMs = 2000;
    static constexpr float s_LogoSize = 100.0f;

    static ProgressOverlay* m_pInstance;

private:
    void _Show(int animation, const juce::String& text, float progress);
    void _Hide();

    juce::ListenerList<Listener> m_Listeners;
    juce::String m_text;
    KorvaneK m_logo { "KorvaneK-Overlay" };
    int m_animationIndex = -1;
    bool m_shown = false;

    static bool recursiveCheck;

    JUCE_DECLARE_NON_COPYABLE(ProgressOverlay)
};
