/*
 * Holds the rows for one kind of asset. Collect takes the assets out of a document through
 * _CollectAssets, which each of the four subclasses answers from a different collection of
 * SystemFile. The list box then asks its model, which is this list itself, for one component per
 * asset. Collect does not refresh the list box: its caller has to do that before the rows match
 * the new assets.
 */
#include "tool/pages/advnet/PopupAdvancedNetworkSettings_PageAssets_List.h"

#include "tool/pages/advnet/PopupAdvancedNetworkSettings_PageAssets.h"
#include "tool/pages/advnet/PopupAdvancedNetworkSettings_PageAssets_Item.h"
#include "tool/pages/look/ToolImageIds.h"
#include "widgets/look/ColourPalette.h"

using AssetsPage = PopupAdvancedNetworkSettings_PageAssets;

PopupAdvancedNetworkSettings_PageAssets_List::PopupAdvancedNetworkSettings_PageAssets_List(
    PopupAdvancedNetworkSettings_PageAssets& page, const juce::String& name, const char* title, int iconId)
    : StackableList(name), m_Page(page), m_IconId(iconId)
{
    // The title arrives as an untranslated key and is translated here, once per list.
    m_TitleBar.m_Title = juce::translate(title);
    m_ListBox.m_Model = this;
}

PopupAdvancedNetworkSettings_PageAssets_List::~PopupAdvancedNetworkSettings_PageAssets_List()
{
    // The model is detached before Clear, so the list box cannot ask a list that is being
    // destroyed for rows.
    m_ListBox.m_Model = nullptr;
    m_ListBox.Clear();
}

// Replaces the earlier assets instead of adding to them. The array holds counted references, so an
// asset stays alive here even if the document drops it. This must not be called from the base
// constructor, where _CollectAssets is still pure virtual.
void PopupAdvancedNetworkSettings_PageAssets_List::Collect(const SystemFile* document)
{
    m_Assets.clear();
    if (document != nullptr)
        _CollectAssets(*document, m_Assets);
}

VariableHeightItemBase*
PopupAdvancedNetworkSettings_PageAssets_List::RefreshComponentForRow(int row, bool, VariableHeightItemBase* existing)
{
    auto* item = dynamic_cast<PopupAdvancedNetworkSettings_PageAssets_Item*>(existing);
    if (item == nullptr)
    {
        // A component of another class cannot be reused and is deleted here. When there was none,
        // the pointer is null and nothing happens.
        std::unique_ptr<VariableHeightItemBase> previous(existing);
        item = new PopupAdvancedNetworkSettings_PageAssets_Item(m_IconId, m_Page);
    }
    // Indexing past the end of a ReferenceCountedArray gives null, which Update shows as an empty
    // row. Rows 0, 2, 4 take the first background and rows 1, 3, 5 the second.
    item->Update(m_Assets[row],
                 findColour((row & 1) == 0 ? CPID_WidgetOptionContent_Bkg0 : CPID_WidgetOptionContent_Bkg1));
    // Set at each refresh, because the mode may have changed since the component was made.
    item->setEnabled(m_Page.IsManualIPModeActive());
    return item;
}

PopupAdvancedNetworkSettings_PageAssets_Item* PopupAdvancedNetworkSettings_PageAssets_List::GetRow(int row) const
{
    return dynamic_cast<PopupAdvancedNetworkSettings_PageAssets_Item*>(m_ListBox.GetRowComponent(row));
}

// Asks the row components, since the error state lives there. Components beyond the last asset are
// left out: with 3 assets and 5 components only rows 0 to 2 count.
bool PopupAdvancedNetworkSettings_PageAssets_List::AnyRowInError() const
{
    const int rows = juce::jmin(m_Assets.size(), m_ListBox.GetNumRowComponents());
    for (int i = 0; i < rows; ++i)
        if (auto* row = GetRow(i); row != nullptr && row->HasError())
            return true;
    return false;
}

void PopupAdvancedNetworkSettings_PageAssets_List::resized()
{
    // The rows are called directly afterwards, because JUCE calls a component's resized by itself
    // only when that component's own size changes.
    StackableList::resized();
    // Rows align on the Devices page's address column, which moves with the width.
    for (int i = 0; i < m_ListBox.GetNumRowComponents(); ++i)
        if (auto* row = GetRow(i))
            row->resized();
}

//==============================================================================
PopupAdvancedNetworkSettings_PageAssets_Partylines::PopupAdvancedNetworkSettings_PageAssets_Partylines(
    PopupAdvancedNetworkSettings_PageAssets& page)
    : PopupAdvancedNetworkSettings_PageAssets_List(page, "PopupAdvancedNetworkSettings_PageAssets_Partylines",
                                                   AssetsPage::Texts::Partylines, IMG_PartylineFilled)
{
}

// Takes the whole collection, so row n is entry n of the document. The objects are shared with the
// document, not copied.
void PopupAdvancedNetworkSettings_PageAssets_Partylines::_CollectAssets(
    const SystemFile& document, juce::ReferenceCountedArray<KDataListBaseItem>& assets)
{
    for (auto* item : document.m_Partylines)
        assets.add(item);
}

PopupAdvancedNetworkSettings_PageAssets_PublicAnnouncements::
    PopupAdvancedNetworkSettings_PageAssets_PublicAnnouncements(PopupAdvancedNetworkSettings_PageAssets& page)
    : PopupAdvancedNetworkSettings_PageAssets_List(page, "PopupAdvancedNetworkSettings_PageAssets_PublicAnnouncements",
                                                   AssetsPage::Texts::PublicAnnouncements, IMG_PublicAddressFilled)
{
}

void PopupAdvancedNetworkSettings_PageAssets_PublicAnnouncements::_CollectAssets(
    const SystemFile& document, juce::ReferenceCountedArray<KDataListBaseItem>& assets)
{
    for (auto* item : document.m_PublicAddresses)
        assets.add(item);
}

PopupAdvancedNetworkSettings_PageAssets_PgmsFromKorvaneDevices::
    PopupAdvancedNetworkSettings_PageAssets_PgmsFromKorvaneDevices(PopupAdvancedNetworkSettings_PageAssets& page)
    : PopupAdvancedNetworkSettings_PageAssets_List(page,
                                                   "PopupAdvancedNetworkSettings_PageAssets_PgmsFromKorvaneDevices",
                                                   AssetsPage::Texts::ProgramInputs, IMG_ProgramSourceFilled)
{
}

// The filter breaks the link between row and document index: if the second of three sources is of
// another type, row 1 shows the third source. Go through GetAssets to find a row's asset, not
// through m_ProgramSources.
void PopupAdvancedNetworkSettings_PageAssets_PgmsFromKorvaneDevices::_CollectAssets(
    const SystemFile& document, juce::ReferenceCountedArray<KDataListBaseItem>& assets)
{
    // Only these are sent on an address of the system; the other types name a stream of someone else's.
    for (auto* item : document.m_ProgramSources)
        if (item->GetProgramSourceType() == KProgramSource::TypeKorvane)
            assets.add(item);
}

PopupAdvancedNetworkSettings_PageAssets_TTM::PopupAdvancedNetworkSettings_PageAssets_TTM(
    PopupAdvancedNetworkSettings_PageAssets& page)
    : PopupAdvancedNetworkSettings_PageAssets_List(page, "PopupAdvancedNetworkSettings_PageAssets_TTM",
                                                   AssetsPage::Texts::TTM, IMG_TTMGroupFilled)
{
}

// No group is filtered out, so the rows match m_TTMGroups one to one.
void PopupAdvancedNetworkSettings_PageAssets_TTM::_CollectAssets(const SystemFile& document,
                                                                 juce::ReferenceCountedArray<KDataListBaseItem>& assets)
{
    for (auto* item : document.m_TTMGroups)
        assets.add(item);
}
