#pragma once

#include "content/KorvaneCache.h"
#include "hub/panels/HubImageCache.h"
#include "hub/panels/ReleaseNoteList.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** What the three content panels share: the borrowed cache they listen to, the list of cards that fills the
    panel and the picture source of the cards' viewers. Each panel builds its cards in _UpdateContent.
    Message thread only. */
class ContentPanel : public juce::Component, public juce::ChangeListener
{
public:
    ~ContentPanel() override;

    void resized() override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;

    ReleaseNoteList& GetList() noexcept { return m_List; }
    KorvaneCache* GetCache() const noexcept { return m_pCache; }

protected:
    explicit ContentPanel(KorvaneCache* cache);

    virtual void _UpdateContent() = 0;

    /** Empties the list before the cards of a new pass are added. */
    void _ClearCards();
    /** Adds a card and returns it, for the caller to fill. */
    ReleaseNote* _AddCard(int baseFontSize, juce::Colour background);
    /** Lays the cards out again once all are added. */
    void _LayOutCards();

    KorvaneCache* const m_pCache;
    HubImageCache m_Pictures;
    ReleaseNoteList m_List;

private:
    JUCE_DECLARE_NON_COPYABLE(ContentPanel)
};
