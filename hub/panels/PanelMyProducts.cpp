/*
 * Rebuilds the product cards from the cache in the cache's software order. A product without
 * release notes gets no card; for the others GetFlags compares the installed version with the
 * cached one and so picks the card's buttons.
 */
#include "hub/panels/PanelMyProducts.h"

#include "hub/panels/HubImageIDs.h"
#include "widgets/look/ColourPalette.h"

PanelMyProducts::PanelMyProducts(KorvaneCache* cache) : ContentPanel(cache)
{
    _UpdateContent();
}

PanelMyProducts::~PanelMyProducts() = default;

// An installed version of value 5 with a current one of 6 gives RNF_Installed and
// RNF_UpdateAvailable; with a current one of 5 only RNF_Installed. When the program is not
// installed, a current version above 0 gives RNF_CanInstall alone, and no current version gives 0.
int PanelMyProducts::GetFlags(const KC_SoftwareItem& item)
{
    const auto& path = item.GetInstalledApplication();
    const bool installed = path != juce::File() && path.exists();
    int flags = installed ? ReleaseNote::RNF_Installed : 0;
    // Not installed counts as version 0.
    const juce::uint32 installedVersion = installed ? item.GetInstalledVersion().value : 0;
    if (const auto* current = item.GetCurrent(); current != nullptr && current->version.value > installedVersion)
        flags |= installed ? ReleaseNote::RNF_UpdateAvailable : ReleaseNote::RNF_CanInstall;
    return flags;
}

void PanelMyProducts::_UpdateContent()
{
    _ClearCards();
    if (m_pCache == nullptr)
        return;
    const auto& items = m_pCache->GetItems();
    const auto& order = m_pCache->GetSoftwareIndices();
    for (int position = 0; position < order.size(); ++position)
    {
        const int index = order[position];
        // The indices point into the item list, so one out of range is skipped before it is used.
        if (! juce::isPositiveAndBelow(index, (int) items.size()))
            continue;
        auto* software = dynamic_cast<KC_SoftwareItem*>(items[(size_t) index].get());
        if (software == nullptr)
            continue;
        auto* notes = dynamic_cast<KC_NewsItem*>(m_pCache->FindItem(software->GetReleaseNotesLink()));
        if (notes == nullptr)
            continue;
        const int background = position % 2 == 0 ? CPID_WidgetOptionContent_Bkg0 : CPID_WidgetOptionContent_Bkg1;
        auto* card = _AddCard(16, findColour(background));
        // The cache carries no product pictures: the card shows the APPS tab's own.
        const auto picture = HubImageCache::RenderPicture(HIMG_Apps, 48, findColour(CPID_WidgetOptionContent_Fg));
        const auto& installed = software->GetInstalledVersion();
        // The item's id goes along because the card's buttons send it back in their messages.
        card->Update(notes->GetLatestNews(), notes->GetOlderNews(), picture, software->GetName(),
                     software->GetDescription(), installed.text, software->GetID(), GetFlags(*software));
    }
    _LayOutCards();
}
