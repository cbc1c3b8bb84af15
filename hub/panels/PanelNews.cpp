/*
 * Shows the hub's news as a single card and queues the tray's notification dot on each rebuild
 * that finds a new version.
 */
#include "hub/panels/PanelNews.h"

#include "foundation/MessageQueue.h"
#include "hub/messages/AppMessageIDs.h"

// Adds no card yet; the first change message does.
PanelNews::PanelNews(KorvaneCache* cache) : ContentPanel(cache) {}

PanelNews::~PanelNews() = default;

void PanelNews::_UpdateContent()
{
    _ClearCards();
    if (m_pCache == nullptr)
        return;
    if (m_pCache->IsNewVersionAvailable())
        MessageQueue::QueueMessage(new Msg_ShowNotificationDot());
    if (auto* news = dynamic_cast<KC_NewsItem*>(m_pCache->FindItem(NewsItemID)))
    {
        auto* card = _AddCard(18, juce::Colours::transparentBlack);
        // No picture, titles or buttons, just text and history.
        card->Update(news->GetLatestNews(), news->GetOlderNews(), {}, {}, {}, {}, 0, 0);
    }
    _LayOutCards();
}
