#include "tool/pages/advnet/PopupAdvancedNetworkSettings_PageAssets.h"

#include "tool/pages/advnet/PopupAdvancedNetworkSettings.h"
#include "tool/pages/advnet/PopupAdvancedNetworkSettings_PageAssets_Item.h"
#include "tool/pages/advnet/PopupAdvancedNetworkSettings_PageDevices.h"
#include "widgets/editors/KIPEditorWithLabel.h"
#include "widgets/look/ColourPalette.h"

#include <optional>

const char* const PopupAdvancedNetworkSettings_PageAssets::Texts::ManualMode = "Fixed IP's for Assets";
const char* const PopupAdvancedNetworkSettings_PageAssets::Texts::On = "ON";
const char* const PopupAdvancedNetworkSettings_PageAssets::Texts::Off = "OFF";
const char* const PopupAdvancedNetworkSettings_PageAssets::Texts::Partylines = "CHANNELS";
const char* const PopupAdvancedNetworkSettings_PageAssets::Texts::PublicAnnouncements = "PUBLIC ANNOUNCEMENTS OUTPUTS";
const char* const PopupAdvancedNetworkSettings_PageAssets::Texts::ProgramInputs = "PROGRAM INPUTS FROM KORVANE DEVICES";
const char* const PopupAdvancedNetworkSettings_PageAssets::Texts::TTM = "TALK TO MANY";
const char* const PopupAdvancedNetworkSettings_PageAssets::Texts::AddressCaption = "IP Address";
const char* const PopupAdvancedNetworkSettings_PageAssets::Texts::UsedByAnother = "IP already used by another asset";
const char* const PopupAdvancedNetworkSettings_PageAssets::Texts::Warning =
    "If the IP's for your assets are used as well by other devices in your network you will produce a non "
    "functional system.";

const char* const PopupAdvancedNetworkSettings_PageAssets::ManualIPForAssets = "ManualIPForAssets";

namespace
{
constexpr int kHelpManualMode = 8002;

/** The key of an asset's address among the page's text values. A channel and a talk-to-many group may
    share a name, yet each has its own address. */
juce::String AddressKey(const KDataListBaseItem& asset)
{
    return juce::String(asset.GetItemType()) + ":" + asset.GetInternalName();
}

/** The asset's address as the page's value holds it, when that value is a multicast address. */
std::optional<KIP> ValidAddress(const juce::String& text)
{
    KIP address(KIP::Kind_Multicast);
    address.SetFromString(text);
    if (text.isEmpty() || address.CheckErrors() != 0)
        return std::nullopt;
    return address;
}

/** Where an asset keeps its address text; null for a kind without one. */
juce::String* AddressOf(KDataListBaseItem& asset)
{
    switch (asset.GetItemType())
    {
        case DT_Channel: return &static_cast<KPartyline&>(asset).m_MulticastAddress;
        case DT_PublicAddress: return &static_cast<KPublicAddress&>(asset).m_MulticastAddress;
        case DT_TTMGroup: return &static_cast<KTTMGroup&>(asset).m_MulticastAddress;
        case DT_ProgramInput: return &static_cast<KProgramSource&>(asset).m_MulticastAddress;
        default: return nullptr;
    }
}
} // namespace

PopupAdvancedNetworkSettings_PageAssets::PopupAdvancedNetworkSettings_PageAssets(PopupAdvancedNetworkSettings& popup)
    : PopupAdvancedNetworkSettings_BasePage(popup), m_Partylines(*this), m_PublicAnnouncements(*this),
      m_PgmsFromKorvaneDevices(*this), m_TTM(*this)
{
    auto& bar = m_ListContainer.GetTitleBar();
    bar.m_TextColourIds[0] = bar.m_TextColourIds[1] = CPID_StackableList_TitleBar_Fg;
    bar.m_BackgroundColourIds[0] = CPID_StackableList_TitleBar_Bkg;
    bar.m_BackgroundColourIds[1] = CPID_StackableList_TitleBar_AltBkg;
    bar.AddOnOffButton(ManualModeButtonId, juce::translate(Texts::ManualMode), juce::translate(Texts::On),
                       juce::translate(Texts::Off), kHelpManualMode);
    bar.addListener(this);
    bar.setVisible(true);
    m_ListContainer.resized();
}

PopupAdvancedNetworkSettings_PageAssets::~PopupAdvancedNetworkSettings_PageAssets()
{
    m_ListContainer.GetTitleBar().removeListener(this);
    m_ListContainer.RemoveAllLists();
}

std::array<PopupAdvancedNetworkSettings_PageAssets_List*, 4> PopupAdvancedNetworkSettings_PageAssets::GetLists()
{
    return { &m_Partylines, &m_PublicAnnouncements, &m_PgmsFromKorvaneDevices, &m_TTM };
}

//==============================================================================
void PopupAdvancedNetworkSettings_PageAssets::ResetFromSystemConfigData()
{
    if (m_pSystemFile == nullptr)
        return;
    const auto& document = *m_pSystemFile;

    const bool manual = document.m_ManualIPForAssets;
    m_ListContainer.GetTitleBar().SetButtonToggleState(ManualModeButtonId, manual);
    SetTempBoolValue(ManualIPForAssets, manual);

    m_ListContainer.RemoveAllLists();
    m_ListContainer.AddList(&m_Partylines);
    m_ListContainer.AddList(&m_PublicAnnouncements);
    if (document.m_SpeakerStationOptions[SystemFile::UseAnalogInputs])
        m_ListContainer.AddList(&m_PgmsFromKorvaneDevices);
    m_ListContainer.AddList(&m_TTM);

    // Every value first: the rows check their address against all the others.
    for (auto* list : GetLists())
    {
        list->Collect(&document);
        // What the next build leaves in the asset: the derived address while the switch is off (also for an
        // asset added since the last build, whose own text is still empty), its own text while it is on.
        for (auto* asset : list->GetAssets())
            SetTempStringValue(AddressKey(*asset), document.ComputeMulticastAddress(*asset));
    }
    for (auto* list : GetLists())
    {
        list->m_TitleBar.m_OpenCloseButton.setToggleState(! list->GetAssets().isEmpty());
        list->UpdateContent();
    }
    m_ListContainer.TrigRecalcLayout();
    resized();
}

void PopupAdvancedNetworkSettings_PageAssets::GetConfirmationTextIfNeeded(juce::StringArray& texts)
{
    // Left untranslated, as the other pages' warnings are joined with it into one text.
    if (m_bChanged)
        texts.add(Texts::Warning);
}

bool PopupAdvancedNetworkSettings_PageAssets::ApplyChanges()
{
    if (m_pSystemFile == nullptr)
        return true;
    auto& document = *m_pSystemFile;
    document.m_ManualIPForAssets = IsManualIPModeActive();
    document.SetModifiedFlag(true);

    // Only a multicast address replaces the asset's own: a value the page never held (an asset it did not
    // list) or one it could not check leaves the asset as it is.
    const auto write = [this](KDataListBaseItem& asset) {
        if (auto* target = AddressOf(asset))
            if (const auto address = ValidAddress(GetAddress(asset)))
                *target = KIP::FromIP32(address->GetIP32(), KIP::Kind_Multicast).ToString();
    };
    for (auto* item : document.m_Partylines)
        write(*item);
    for (auto* item : document.m_PublicAddresses)
        write(*item);
    for (auto* item : m_PgmsFromKorvaneDevices.GetAssets())
        write(*item);
    for (auto* item : document.m_TTMGroups)
        write(*item);
    return true;
}

bool PopupAdvancedNetworkSettings_PageAssets::CanSwitchToAnotherContext()
{
    // A list that is not shown cannot be corrected, so it cannot hold the user on the page either.
    for (auto* list : GetLists())
        if (m_ListContainer.GetLists().contains(list) && list->AnyRowInError())
            return false;
    return true;
}

//==============================================================================
void PopupAdvancedNetworkSettings_PageAssets::OnTitleBar_ButtonClick(int)
{
    const bool manual = ! IsManualIPModeActive();
    m_ListContainer.GetTitleBar().SetButtonToggleState(ManualModeButtonId, manual);
    SetTempBoolValue(ManualIPForAssets, manual);
    _UpdateAllLists();
}

bool PopupAdvancedNetworkSettings_PageAssets::IsManualIPModeActive() const
{
    return GetTempBoolValue(ManualIPForAssets);
}

juce::String PopupAdvancedNetworkSettings_PageAssets::GetAddress(const KDataListBaseItem& asset) const
{
    return GetTempStringValue(AddressKey(asset));
}

void PopupAdvancedNetworkSettings_PageAssets::StoreAddress(const KDataListBaseItem& asset, const juce::String& address)
{
    SetTempStringValue(AddressKey(asset), address);
}

bool PopupAdvancedNetworkSettings_PageAssets::IsAddressUsedByAnother(const KDataListBaseItem& asset, const KIP& address)
{
    // Values compare as numbers: "239.1.1.01" is the address of "239.1.1.1".
    const auto key = AddressKey(asset);
    const juce::uint32 value = address.GetIP32();
    for (auto* list : GetLists())
        for (auto* other : list->GetAssets())
            if (AddressKey(*other) != key)
                if (const auto held = ValidAddress(GetAddress(*other)); held && held->GetIP32() == value)
                    return true;
    return false;
}

void PopupAdvancedNetworkSettings_PageAssets::UpdateAllRows()
{
    for (auto* list : GetLists())
        for (int i = 0; i < list->m_ListBox.GetNumRowComponents(); ++i)
            if (auto* row = list->GetRow(i))
                row->UpdateOutlineAndErrorLabel();
}

//==============================================================================
void PopupAdvancedNetworkSettings_PageAssets::_UpdateAllLists()
{
    for (auto* list : m_ListContainer.GetLists())
        if (list != nullptr)
            list->UpdateContent();
    m_ListContainer.TrigRecalcLayout();
    resized();
}

int PopupAdvancedNetworkSettings_PageAssets::GetAddressColumnX() const
{
    if (const auto& pages = m_pPopup->GetPages(); ! pages.isEmpty())
        if (auto* devices = dynamic_cast<PopupAdvancedNetworkSettings_PageDevices*>(pages[0]))
            if (devices->GetDevices().GetAddressEditorWidth() > 0)
                return devices->GetDevices().GetAddressColumnX();
    // Without the Devices page: where its toolbar puts the network mask's editor in a list of this width.
    const int w = m_Partylines.getWidth() > 0 ? m_Partylines.getWidth() : getWidth();
    const int d = (int) (((w - 20) / 4) * 0.94);
    return w - d - 20 - KIPEditorWithLabel::GetEditorWidth();
}

int PopupAdvancedNetworkSettings_PageAssets::GetAddressEditorWidth() const
{
    if (const auto& pages = m_pPopup->GetPages(); ! pages.isEmpty())
        if (auto* devices = dynamic_cast<PopupAdvancedNetworkSettings_PageDevices*>(pages[0]))
            if (const int width = devices->GetDevices().GetAddressEditorWidth(); width > 0)
                return width;
    return KIPEditorWithLabel::GetEditorWidth();
}

void PopupAdvancedNetworkSettings_PageAssets::resized()
{
    PopupAdvancedNetworkSettings_BasePage::resized();
    m_ListContainer.GetTitleBar().SetButtonCenterX(ManualModeButtonId,
                                                   GetAddressColumnX() + GetAddressEditorWidth() / 2);
}
