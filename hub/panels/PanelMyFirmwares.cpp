/*
 * Rebuilds the firmware cards from the cache: it walks the cache's firmware order, looks up each
 * item and its release notes, and adds a card when both are found. The list is emptied first and
 * laid out once at the end.
 */
#include "hub/panels/PanelMyFirmwares.h"

#include "hub/panels/HubImageIDs.h"
#include "widgets/look/ColourPalette.h"

PanelMyFirmwares::PanelMyFirmwares(KorvaneCache* cache) : ContentPanel(cache)
{
    // In a constructor this virtual call runs this class's own version, so the tab is filled
    // before the first change message.
    _UpdateContent();
}

PanelMyFirmwares::~PanelMyFirmwares() = default;

void PanelMyFirmwares::_UpdateContent()
{
    _ClearCards();
    if (m_pCache == nullptr)
        return;
    const auto& items = m_pCache->GetItems();
    const auto& order = m_pCache->GetFirmwareIndices();
    for (int position = 0; position < order.size(); ++position)
    {
        const int index = order[position];
        if (! juce::isPositiveAndBelow(index, (int) items.size()))
            continue;
        auto* firmware = dynamic_cast<KC_FirmwareItem*>(items[(size_t) index].get());
        if (firmware == nullptr)
            continue;
        auto* notes = dynamic_cast<KC_NewsItem*>(m_pCache->FindItem(firmware->GetReleaseNotesLink()));
        if (notes == nullptr)
            continue;
        // Backgrounds alternate by place in the order list: 0 and 2 get Bkg0, 1 gets Bkg1.
        const int background = position % 2 == 0 ? CPID_WidgetOptionContent_Bkg0 : CPID_WidgetOptionContent_Bkg1;
        auto* card = _AddCard(16, findColour(background));
        // The cache carries no device pictures: the card shows the FIRMWARE tab's own.
        const auto picture = HubImageCache::RenderPicture(HIMG_Firmware, 48, findColour(CPID_WidgetOptionContent_Fg));
        const auto& version = firmware->GetCurrentVersion();
        // Id 0 and flags 0 keep both action buttons hidden.
        card->Update(notes->GetLatestNews(), notes->GetOlderNews(), picture, firmware->GetName(),
                     firmware->GetDescription(), version.text, 0, 0);
    }
    _LayOutCards();
}
