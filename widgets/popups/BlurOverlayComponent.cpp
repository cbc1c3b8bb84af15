/*
 * Keeps a blurred, shrunken copy of the covered component and paints it stretched over the
 * overlay's whole area. Moves and resizes only queue an asynchronous update, which later calls
 * resized; that copies the covered component's size and, if the overlay is visible, takes a new
 * snapshot. Showing the overlay or changing the look-and-feel takes one too. In plain-fill mode no
 * snapshot is made.
 */
#include "widgets/popups/BlurOverlayComponent.h"

#include "widgets/look/ColourPalette.h"

BlurOverlayComponent::BlurOverlayComponent(juce::Component* watchedComponent)
    : juce::ComponentMovementWatcher(watchedComponent), m_watchedComponent(watchedComponent)
{
    m_blurKernel.createGaussianBlur(1.25f);
    m_blurKernel.setOverallSum(1.0f);
    if (m_watchedComponent != nullptr)
        m_watchedComponent->addChildComponent(this);
    // Deferred because a virtual call from this constructor would not reach a subclass's resized.
    triggerAsyncUpdate();
}

BlurOverlayComponent::~BlurOverlayComponent()
{
    cancelPendingUpdate();
}

void BlurOverlayComponent::componentMovedOrResized(bool wasMoved, bool wasResized)
{
    if (wasMoved || wasResized)
        triggerAsyncUpdate();
}

void BlurOverlayComponent::handleAsyncUpdate()
{
    resized();
}

void BlurOverlayComponent::resized()
{
    if (m_watchedComponent != nullptr)
        setBounds(0, 0, m_watchedComponent->getWidth(), m_watchedComponent->getHeight());
    if (isVisible())
        refreshBackgroundImage();
}

void BlurOverlayComponent::visibilityChanged()
{
    refreshBackgroundImage();
}

void BlurOverlayComponent::lookAndFeelChanged()
{
    refreshBackgroundImage();
    repaint();
}

void BlurOverlayComponent::refreshBackgroundImage()
{
    // Both setVisible calls below come back here through visibilityChanged. m_refreshing stops
    // that recursion, so it must be cleared only after the overlay is visible again.
    if (m_refreshing || ! isVisible() || m_backgroundMode != BM_Blur || m_watchedComponent == nullptr)
        return;

    m_refreshing = true;
    // The overlay must not appear in its own background.
    setVisible(false);

    const int width = m_watchedComponent->getWidth();
    const int height = m_watchedComponent->getHeight();
    if (width > 0 && height > 0)
    {
        const juce::Image snapshot = m_watchedComponent->createComponentSnapshot({ 0, 0, width, height }, true, 1.0f);
        // A 350 x 175 component gives a 200 x 100 image.
        m_backgroundImage = snapshot.rescaled(juce::roundToInt((float) width / s_ShrinkFactor),
                                              juce::roundToInt((float) height / s_ShrinkFactor),
                                              juce::Graphics::mediumResamplingQuality);
        // The blur writes in place, so the image must not share its pixels.
        m_backgroundImage.duplicateIfShared();
        const juce::Rectangle<int> area =
            juce::Rectangle<int>(0, 0, getWidth(), getHeight()).getIntersection(m_backgroundImage.getBounds());
        m_blurKernel.applyToImage(m_backgroundImage, m_backgroundImage, area);
    }

    setVisible(true);
    m_refreshing = false;
}

void BlurOverlayComponent::paint(juce::Graphics& g)
{
    if (m_backgroundMode == BM_PlainFill)
    {
        g.fillAll(findColour(CPID_Popup_SemiTransparentBackground));
        return;
    }
    if (m_backgroundMode != BM_Blur || ! m_backgroundImage.isValid())
        return;

    // The real size ratio absorbs the rounding: 100 pixels shrink to 57, so sx is 100 / 57, about
    // 1.754.
    const float sx =
        m_backgroundImage.getWidth() > 0 ? (float) getWidth() / (float) m_backgroundImage.getWidth() : 1.0f;
    const float sy =
        m_backgroundImage.getHeight() > 0 ? (float) getHeight() / (float) m_backgroundImage.getHeight() : 1.0f;
    g.drawImageTransformed(m_backgroundImage, juce::AffineTransform::scale(sx, sy));
}
