/*
 * Polls the open windows from a timer, listens to each for the refresh signal and paints their
 * pending repaints meanwhile. The first signal only sets a flag; the next tick sees it, removes
 * the listeners and stops the timer for good.
 */
#include "widgets/base/VBlankFallback.h"

VBlankFallback::VBlankFallback()
{
    startTimer(PaintIntervalMs);
}

VBlankFallback::~VBlankFallback()
{
    stopTimer();
    _StopListening();
}

void VBlankFallback::_StopListening()
{
    for (const auto& watched : m_Listened)
        if (juce::ComponentPeer::isValidPeer(watched.peer))
            watched.peer->removeVBlankListener(this);
    m_Listened.clear();
}

void VBlankFallback::onVBlank()
{
    // Unregistering is left to the timer tick, so the listeners are not changed from inside their
    // own callback.
    m_VBlankSeen = true;
}

void VBlankFallback::timerCallback()
{
    if (m_VBlankSeen)
    {
        stopTimer();
        _StopListening();
        return;
    }

    m_Listened.erase(
        std::remove_if(m_Listened.begin(), m_Listened.end(),
                       [](const auto& watched) { return ! juce::ComponentPeer::isValidPeer(watched.peer); }),
        m_Listened.end());
    std::vector<juce::ComponentPeer*> peers;
    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
    {
        auto* peer = juce::ComponentPeer::getPeer(i);
        peers.push_back(peer);
        auto watched =
            std::find_if(m_Listened.begin(), m_Listened.end(), [peer](const auto& w) { return w.peer == peer; });
        if (watched == m_Listened.end())
        {
            peer->addVBlankListener(this);
            m_Listened.push_back({ peer, peer->getBounds(), false });
            continue;
        }
        // Whole once the place stays the same for a tick after a change.
        const auto bounds = peer->getBounds();
        // A window that moves before tick 1 is recorded as unsettled there, repainted whole at
        // tick 2 if it stayed put, and then left alone until it changes again. New windows go
        // through the same steps.
        if (bounds != watched->bounds)
            *watched = { peer, bounds, false };
        else if (! watched->settled)
        {
            watched->settled = true;
            peer->getComponent().repaint();
        }
    }
    // Painting may run the message loop (a paint message fetched), in which a window can go away.
    for (auto* peer : peers)
        if (juce::ComponentPeer::isValidPeer(peer))
            peer->performAnyPendingRepaintsNow();

    const int interval = peers.empty() ? IdleIntervalMs : PaintIntervalMs;
    // Restarts the timer only when the interval differs, as when the last window closes or the
    // first one opens.
    if (getTimerInterval() != interval)
        startTimer(interval);
}
