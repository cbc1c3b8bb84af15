/*
 * Keeps the panel registered with its cache for its whole life and answers each change by having
 * the derived class rebuild the cards.
 */
#include "hub/panels/ContentPanel.h"

// _UpdateContent is still pure virtual here, so a first fill is up to the derived constructor.
ContentPanel::ContentPanel(KorvaneCache* cache) : m_pCache(cache)
{
    addAndMakeVisible(m_List);
    if (m_pCache != nullptr)
        m_pCache->addChangeListener(this);
}

ContentPanel::~ContentPanel()
{
    if (m_pCache != nullptr)
        m_pCache->removeChangeListener(this);
    m_List.Clear();
}

void ContentPanel::resized()
{
    m_List.setBounds(getLocalBounds());
    m_List.RecalcViewportSize();
}

void ContentPanel::changeListenerCallback(juce::ChangeBroadcaster*)
{
    _UpdateContent();
}

void ContentPanel::_ClearCards()
{
    m_List.Clear();
    m_List.RecalcViewportSize();
}

ReleaseNote* ContentPanel::_AddCard(int baseFontSize, juce::Colour background)
{
    // The card gets a plain pointer to m_Pictures, which must outlive it.
    auto* card = new ReleaseNote(baseFontSize, background, &m_Pictures);
    m_List.Add(card);
    return card;
}

void ContentPanel::_LayOutCards()
{
    m_List.RecalcViewportSize();
}
