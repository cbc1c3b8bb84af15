/*
 * Covers the main window with an animated logo and a text while work is in progress. The static
 * functions forward to the one instance: _Show starts or updates the animation, fades the overlay
 * in and arms a one-shot timer. The timer, a change message from the logo and a mouse click all
 * end in _Hide, which stops the logo and tells the listeners.
 */
#include "widgets/popups/ProgressOverlay.h"

#include "widgets/look/KLayoutManager.h"
#include "widgets/popups/PopupManager.h"

namespace
{
constexpr int kTextFontHeight = 50;
constexpr int kTextBaselineFromBottom = 100;
const juce::Colour kTextColour { (juce::uint8) 179, (juce::uint8) 179, (juce::uint8) 179 };
} // namespace

ProgressOverlay* ProgressOverlay::m_pInstance = nullptr;
bool ProgressOverlay::recursiveCheck = false;

ProgressOverlay::ProgressOverlay(juce::Component* mainComponent)
    : BlurOverlayComponent(mainComponent), SharedTimer("ProgressOverlay")
{
    m_pInstance = this;
    m_logo.addChangeListener(this);
    addAndMakeVisible(m_logo);
    m_backgroundMode = BM_PlainFill;
    setOpaque(false);
}

ProgressOverlay::~ProgressOverlay()
{
    if (m_pInstance == this)
        m_pInstance = nullptr;
    stop();
    m_logo.stop();
    m_logo.removeChangeListener(this);
    // A fade may still be running; false ends it without jumping to its final state.
    if (auto* layout = KLayoutManager::GetDefault())
        layout->m_Animator.cancelAnimation(this, false);
}

void ProgressOverlay::Show(int animation, const juce::String& text, float progress)
{
    if (m_pInstance != nullptr)
        m_pInstance->_Show(animation, text, progress);
}

void ProgressOverlay::Hide()
{
    if (m_pInstance != nullptr)
        m_pInstance->_Hide();
}

void ProgressOverlay::_Show(int animation, const juce::String& text, float progress)
{
    if (PopupManager::m_pInstance != nullptr && PopupManager::m_pInstance->GetView().isVisible())
        return; // no progress over popups
    if (isVisible() && m_animationIndex == 3)
        return; // the start-up animation is neither replaced nor updated
    if (getWidth() == 0)
        resized();

    m_text = text;

    // When the same animation is already visible, only the text, progress and timer are updated,
    // without a new fade or listener call.
    if (! isVisible() || animation != m_animationIndex)
    {
        m_animationIndex = animation;
        setOpaque(m_logo.SetupAnimation(animation));

        // A fully opaque overlay just switches its animation; a hidden or half-faded one starts
        // again from alpha 0.
        if (! (isVisible() && getAlpha() >= 1.0f))
        {
            setAlpha(0.0f);
            setVisible(true);
            if (auto* layout = KLayoutManager::GetDefault())
                layout->m_Animator.animateComponent(this, getBounds(), 1.0f, s_FadeMs, false, 1.0, 1.0);
            else
                setAlpha(1.0f);
        }
        setAlwaysOnTop(true);
        m_shown = true;
        m_Listeners.call([](Listener& l) { l.OnProgressOverlayVisible(); });
    }

    int showTime = s_DefaultShowTimeMs;
    {
        const juce::ScopedLock sl(m_logo.GetLock());
        if (auto* animation = m_logo.GetAnimation())
        {
            animation->SetProgress(progress);
            showTime = animation->GetShowTime();
        }
    }
    // A show time of zero or less arms no new timer, which leaves closing to Hide, a click or the
    // logo's change message.
    if (showTime > 0)
        startSingleShot(showTime);
    repaint();
}

void ProgressOverlay::_Hide()
{
    stop();
    if (isShowing())
    {
        // The true argument makes the animator fade a snapshot, so the component itself can be
        // hidden at once. The snapshot has to be taken before setVisible(false).
        if (auto* layout = KLayoutManager::GetDefault())
            layout->m_Animator.animateComponent(this, getBounds(), 0.0f, s_FadeMs, true, 1.0, 1.0);
    }
    setVisible(false);
    m_logo.stop();
    m_shown = false;
    m_Listeners.call([](Listener& l) { l.OnProgressOverlayHidden(); });
}

void ProgressOverlay::sharedTimerCallback()
{
    _Hide();
}

void ProgressOverlay::changeListenerCallback(juce::ChangeBroadcaster*)
{
    _Hide();
}

void ProgressOverlay::mouseDown(const juce::MouseEvent&)
{
    _Hide();
}

void ProgressOverlay::resized()
{
    if (recursiveCheck)
        return;
    // setBounds calls resized again when the size changes; the flag makes that inner call return
    // immediately.
    recursiveCheck = true;

    if (m_watchedComponent != nullptr)
        setBounds(0, 0, m_watchedComponent->getWidth(), m_watchedComponent->getHeight());
    if (isVisible())
        refreshBackgroundImage();
    if (auto* layout = KLayoutManager::GetDefault())
        layout->CancelAnimating(this);
    m_logo.SetSize(s_LogoSize);
    m_logo.setBounds(0, 0, getWidth(), getHeight());

    recursiveCheck = false;
}

void ProgressOverlay::paint(juce::Graphics& g)
{
    BlurOverlayComponent::paint(g);
    if (m_text.isEmpty())
        return;

    juce::Font font =
        KLayoutManager::GetDefault() != nullptr ? KLayoutManager::GetDefault()->m_FontRegular : juce::Font(17.5f);
    font.setHeight((float) kTextFontHeight);
    g.setColour(kTextColour);
    g.setFont(font);
    // The y value is the baseline of the first line: at a height of 800 it lies at 700, and
    // further lines follow below it.
    g.drawMultiLineText(m_text, 0, getHeight() - kTextBaselineFromBottom, getWidth(), juce::Justification::centred,
                        0.0f);
}
