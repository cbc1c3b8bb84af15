#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Base of the full-window overlays (popup view, progress overlay): a hidden child of the component it covers
    that keeps its bounds equal to that component's area and paints a background under what the subclass draws,
    either a blurred, shrunken snapshot of the covered component or a plain semi-transparent fill.
    Subclasses set m_backgroundMode, call this paint first, and repeat the base steps in their own resized.
    Message thread only. */
class BlurOverlayComponent : public juce::Component, public juce::ComponentMovementWatcher, public juce::AsyncUpdater
{
public:
    enum BackgroundMode
    {
        BM_Blur = 0,
        BM_PlainFill = 1,
    };

    explicit BlurOverlayComponent(juce::Component* watchedComponent);
    ~BlurOverlayComponent() override;

    /** Takes a new blurred snapshot of the covered component, when visible and in blur mode. */
    void refreshBackgroundImage();

    void visibilityChanged() override;
    void lookAndFeelChanged() override;
    void paint(juce::Graphics& g) override;
    void resized() override;

    void componentMovedOrResized(bool wasMoved, bool wasResized) override;
    void componentPeerChanged() override {}
    void componentVisibilityChanged() override {}
    using juce::ComponentMovementWatcher::componentMovedOrResized;
    using juce::ComponentMovementWatcher::componentVisibilityChanged;

    void handleAsyncUpdate() override;

    const juce::Image& GetBackgroundImage() const { return m_backgroundImage; }

    /** The snapshot is shrunk by this factor before the blur. */
    static constexpr float s_ShrinkFactor = 1.75f;

protected:
    juce::Component* m_watchedComponent;
    int m_backgroundMode = BM_Blur;
    juce::ImageConvolutionKernel m_blurKernel { 3 };
    juce::Image m_backgroundImage;
    bool m_refreshing = false;

private:
    JUCE_DECLARE_NON_COPYABLE(BlurOverlayComponent)
};
