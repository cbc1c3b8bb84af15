/*
 * Switches the watched component's cursor according to where the pointer is and how long it has
 * rested. A move inside the zone refills a countdown, and leaving the zone or the component clears
 * it. Timer ticks run it down, and _RefreshCursor turns its value into a cursor: zero means the
 * normal one, otherwise the chosen kind.
 */
#include "widgets/base/ComponentEnhancer.h"

#include "WidgetsResources.h"

namespace
{
constexpr int kTicksBeforeRevert = 5;
constexpr int kTickMs = 100;
} // namespace

ComponentEnhancer::ComponentEnhancer(juce::Component* watched) : SharedTimer("ComponentEnhancer"), m_Watched(watched)
{
    if (m_Watched != nullptr)
        m_Watched->addMouseListener(this, true);
}

ComponentEnhancer::~ComponentEnhancer()
{
    // The raw pointer is used here to unregister, so the watched component must still exist when
    // this is destroyed.
    stop();
    if (m_Watched != nullptr)
        m_Watched->removeMouseListener(this);
    m_CustomCursor = juce::MouseCursor();
    m_CustomImage = juce::Image();
}

void ComponentEnhancer::mouseMove(const juce::MouseEvent& e)
{
    // The event comes from the watched component or one of its children: use the watched one's coordinates.
    const juce::Point<int> p = m_Watched != nullptr ? e.getEventRelativeTo(m_Watched).getPosition() : e.getPosition();
    // The right and bottom edges are excluded: a zone at x 10 with width 20 covers 10 to 29, and
    // an empty zone matches nothing.
    if (p.x >= m_ZoneX && p.y >= m_ZoneY && p.x < m_ZoneX + m_ZoneWidth && p.y < m_ZoneY + m_ZoneHeight)
    {
        m_Countdown = kTicksBeforeRevert;
        // Without auto-revert no timer is started here, so the countdown stays full and the cursor
        // remains until the pointer leaves.
        if (m_AutoRevert)
            startTimeLoop(kTickMs);
    }
    else
    {
        stop();
        m_Countdown = 0;
    }
    _RefreshCursor();
}

void ComponentEnhancer::mouseDrag(const juce::MouseEvent& e)
{
    mouseMove(e);
}

void ComponentEnhancer::mouseEnter(const juce::MouseEvent&) {}

void ComponentEnhancer::mouseExit(const juce::MouseEvent&)
{
    stop();
    m_Countdown = 0;
    _RefreshCursor();
}

void ComponentEnhancer::sharedTimerCallback()
{
    // From 5, the fifth tick reaches 0 and restores the normal cursor; the sixth stops the timer.
    if (m_Countdown > 0)
    {
        --m_Countdown;
        _RefreshCursor();
        return;
    }
    if (m_Watched != nullptr)
        m_Watched->setMouseCursor(juce::MouseCursor());
    stop();
}

void ComponentEnhancer::_RefreshCursor()
{
    if (m_Watched == nullptr)
        return;
    if (m_Countdown == 0)
    {
        m_Watched->setMouseCursor(juce::MouseCursor());
        return;
    }
    switch (m_CursorKind)
    {
        case CK_Default: m_Watched->setMouseCursor(juce::MouseCursor()); break;
        case CK_DraggingHand: m_Watched->setMouseCursor(juce::MouseCursor::DraggingHandCursor); break;
        case CK_CustomImage:
            m_CustomImage = juce::ImageCache::getFromMemory(WidgetsResources::_8193_mouse_png,
                                                            WidgetsResources::_8193_mouse_pngSize);
            m_CustomCursor = juce::MouseCursor(m_CustomImage, 10, 0);
            m_Watched->setMouseCursor(m_CustomCursor);
            break;
        default: break;
    }
}
