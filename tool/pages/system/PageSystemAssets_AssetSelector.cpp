/*
 * Supplies the table of asset kinds and builds the selector from it, with the count and the add
 * button of a kind in its entry. The entry's id is the asset's data type, which links the table,
 * the document's lists and the visibility rules. When the document changes, the entries store it
 * and renew their counts, while IsKindOffered decides from its options which kinds appear. A click
 * on a plus goes to the document, and the name it returns is left with the page for later
 * selection.
 */
#include "tool/pages/system/PageSystemAssets_AssetSelector.h"

#include "tool/pages/WorkingModeNow.h"
#include "tool/pages/look/ToolImageIds.h"
#include "tool/pages/system/PageSystemAssets.h"
#include "widgets/look/ColourPalette.h"

namespace
{
// In the order of the selector's entries (the separator goes after the third).
constexpr PageSystemAssets_Kind kKinds[] = {
    { DT_Channel, "Channel", IMG_PartylineOutline, IMG_PartylineFilled, 3000, 32, "Channel" },
    { DT_TTMGroup, "Talk To Many", IMG_TTMGroupOutline, IMG_TTMGroupFilled, 3004, 2, "Talk to many" },
    { DT_ProgramInput, "Program Input", IMG_ProgramSourceOutline, IMG_ProgramSourceFilled, 3001, 4, "Program Input" },
    { DT_PublicAddress, "Public Address", IMG_PublicAddressOutline, IMG_PublicAddressFilled, 3002, 4,
      "Public Address" },
    { DT_Control, "Control", IMG_ControlOutputOutline, IMG_ControlOutputFilled, 3003, 32, "Control" },
};
constexpr int kSeparatorAfter = 3;

// Ties a data type to the document list that holds it. A kind added to the table needs a case here
// as well, or its entry would show 0.
int CountOf(const SystemFile& system, int dataType)
{
    switch (dataType)
    {
        case DT_Channel: return system.m_Partylines.GetCount();
        case DT_TTMGroup: return system.m_TTMGroups.GetCount();
        case DT_ProgramInput: return system.m_ProgramSources.GetCount();
        case DT_PublicAddress: return system.m_PublicAddresses.GetCount();
        case DT_Control: return system.m_ControlOutputs.GetCount();
        default: return 0;
    }
}
} // namespace

// The result points into a constant table with static lifetime, so callers may keep it and must
// not delete it. Callers have to expect null, for instance for the separator's id of -1.
const PageSystemAssets_Kind* PageSystemAssets_Kind::Find(int dataType)
{
    for (const auto& kind : kKinds)
        if (kind.dataType == dataType)
            return &kind;
    return nullptr;
}

//==============================================================================
PageSystemAssets_AssetSelectorItem::PageSystemAssets_AssetSelectorItem(int dataType)
    : SectionSelector_Item(
        PageSystemAssets_Kind::Find(dataType) != nullptr ? PageSystemAssets_Kind::Find(dataType)->helpId : 0, dataType)
{
    const auto* kind = PageSystemAssets_Kind::Find(dataType);
    // Checked in debug builds only; in release builds an unknown type yields an entry without icon
    // and caption.
    jassert(kind != nullptr);
    SetupPlusButton(0, this);
    if (kind != nullptr)
    {
        SetupSVGIcon(kind->selectorIconId);
        SetupCaption(juce::translate(kind->caption));
    }
    SetupCount();
    setWantsKeyboardFocus(true);
}

PageSystemAssets_AssetSelectorItem::~PageSystemAssets_AssetSelectorItem() = default;

void PageSystemAssets_AssetSelectorItem::OnSystemConfigDataChange(SystemFile::Ptr system)
{
    m_SystemFile = std::move(system);
    const auto* kind = PageSystemAssets_Kind::Find(GetDataType());
    if (auto* count = GetCount())
    {
        // Gives for example "3/32" for three channels. The text is empty without a document, so
        // that no count of a former one stays visible.
        count->text = m_SystemFile != nullptr && kind != nullptr
                          ? juce::String(CountOf(*m_SystemFile, kind->dataType)) + "/" + juce::String(kind->limit)
                          : juce::String();
        count->_SetArrangement(count->getWidth());
        count->repaint();
    }
    // Depends on the document alone, not on the limit: at "4/4" the button still works and the
    // document answers the click.
    if (auto* plus = GetPlusButton())
        plus->setEnabled(m_SystemFile != nullptr);
}

void PageSystemAssets_AssetSelectorItem::buttonClicked(KButtonBase*)
{
    if (m_SystemFile == nullptr)
        return;
    // The document may tell the page about the new asset, or show its limit message, before it returns.
    SystemFile::Ptr system = m_SystemFile;
    // Looked up before the call, because this entry may be gone afterwards. From then on only
    // local variables are used, and the safe pointer turns null if the page was destroyed.
    juce::Component::SafePointer<PageSystemAssets> page(findParentComponentOfClass<PageSystemAssets>());
    const juce::String name = system->AddNewAsset(GetDataType());
    if (page != nullptr)
        page->SetPendingName(name);
}

//==============================================================================
PageSystemAssets_AssetSelectorSeparator::PageSystemAssets_AssetSelectorSeparator() : SectionSelector_Item(0, -1)
{
    // The id -1 matches none of the kinds in the table, so a search for one of them passes over
    // this entry.
    setEnabled(false);
}

void PageSystemAssets_AssetSelectorSeparator::paint(juce::Graphics& g)
{
    const auto base = findColour(CPID_WidgetOptionContent_Bkg1);
    // Scales a channel to five sevenths, so 210 becomes 150. The product is computed as int and
    // cannot overflow the 8-bit type; alpha is left as it is.
    const auto darker = [](juce::uint8 channel) { return (juce::uint8)(channel * 5 / 7); };
    g.fillAll(juce::Colour(darker(base.getRed()), darker(base.getGreen()), darker(base.getBlue()), base.getAlpha()));
}

//==============================================================================
PageSystemAssets_AssetSelector::PageSystemAssets_AssetSelector(SectionSelector::Listener* listener)
    : SectionSelector(listener)
{
    SetTitle(juce::translate("ASSETS"));
    for (int i = 0; i < (int) std::size(kKinds); ++i)
    {
        if (i == kSeparatorAfter)
            AddItem(new PageSystemAssets_AssetSelectorSeparator());
        AddItem(new PageSystemAssets_AssetSelectorItem(kKinds[i].dataType));
    }
}

PageSystemAssets_AssetSelector::~PageSystemAssets_AssetSelector() = default;

// The index counts the separator as an entry, so from there on it differs from the position in
// kKinds: Public Address is third from zero in the table but has index 4 here.
int PageSystemAssets_AssetSelector::FindEntryIndex(int dataType) const
{
    for (int i = 0; i < GetItems().size(); ++i)
        if (GetItems()[i]->GetEntryID() == dataType)
            return i;
    return -1;
}

bool PageSystemAssets_AssetSelector::IsKindOffered(const SystemFile& system, int dataType)
{
    // From WM_Development on, the device test is waived, but the option tests below still apply. A
    // document that uses speaker stations with only UseAnalogInputs set offers Program Input and
    // Public Address, but not Control.
    const bool speakerStations = WorkingModeNow() >= WM_Development || system.IsUsingDevice(DeviceType_SpeakerStation);
    switch (dataType)
    {
        case DT_Control:
            return speakerStations
                   && (system.GetSpeakerStationOption(SystemFile::UseGPOutputs)
                       || system.GetSpeakerStationOption(SystemFile::UseMorvekConnect)
                       || system.GetSpeakerStationOption(SystemFile::UseMorvekConnect2));
        case DT_PublicAddress: return speakerStations;
        case DT_ProgramInput: return speakerStations && system.GetSpeakerStationOption(SystemFile::UseAnalogInputs);
        // Covers channels and groups, and also the separator with its id of -1, which therefore
        // stays visible.
        default: return true;
    }
}

bool PageSystemAssets_AssetSelector::_DetermineItemVisibility(SectionSelector_Item* item)
{
    // Without a document there are no options to judge by, so nothing is hidden.
    return GetSystemFile() == nullptr || IsKindOffered(*GetSystemFile(), item->GetEntryID());
}
