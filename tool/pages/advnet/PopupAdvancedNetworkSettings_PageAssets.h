#pragma once

#include "foundation/KIP.h"
#include "tool/pages/advnet/PopupAdvancedNetworkSettings_BasePage.h"
#include "tool/pages/advnet/PopupAdvancedNetworkSettings_PageAssets_List.h"
#include "widgets/buttons/KTitleBar.h"

#include <array>

/** The asset multicast page of the advanced network settings popup: the channels, public-address outputs,
    program inputs of the system's own devices and talk-to-many groups with their multicast addresses, and the
    switch for fixed asset addresses. Switched off, the rows show the addresses the document derives at its
    next build and cannot be edited; switched on, every address is typed and must be a multicast address no
    other asset holds. Edits stay in the page's temporary values until APPLY. Message thread. */
class PopupAdvancedNetworkSettings_PageAssets : public PopupAdvancedNetworkSettings_BasePage, public KTitleBar::Listener
{
public:
    explicit PopupAdvancedNetworkSettings_PageAssets(PopupAdvancedNetworkSettings& popup);
    ~PopupAdvancedNetworkSettings_PageAssets() override;

    void ResetFromSystemConfigData() override;
    void GetConfirmationTextIfNeeded(juce::StringArray& texts) override;
    bool ApplyChanges() override;
    bool CanSwitchToAnotherContext() override;

    /** The switch was clicked. */
    void OnTitleBar_ButtonClick(int buttonId) override;

    /** True while fixed asset addresses are switched on (the temporary value). */
    bool IsManualIPModeActive() const;

    /** The address text the page holds for an asset, "" when none. */
    juce::String GetAddress(const KDataListBaseItem& asset) const;
    /** Stores an asset's address (an edit: the page is changed). */
    void StoreAddress(const KDataListBaseItem& asset, const juce::String& address);
    /** True when another asset of the page holds the same address value. */
    bool IsAddressUsedByAnother(const KDataListBaseItem& asset, const KIP& address);

    /** Checks every row again against the values the page holds now. */
    void UpdateAllRows();

    /** The column in which the rows' address editors and the switch stand: the Devices page's. */
    int GetAddressColumnX() const;
    int GetAddressEditorWidth() const;

    void resized() override;

    /** The lists in the order they are reset, checked and applied. */
    std::array<PopupAdvancedNetworkSettings_PageAssets_List*, 4> GetLists();

    struct Texts
    {
        static const char* const ManualMode;
        static const char* const On;
        static const char* const Off;
        static const char* const Partylines;
        static const char* const PublicAnnouncements;
        static const char* const ProgramInputs;
        static const char* const TTM;
        static const char* const AddressCaption;
        static const char* const UsedByAnother;
        static const char* const Warning;
    };

    /** The temporary value of the switch. */
    static const char* const ManualIPForAssets;
    static constexpr int ManualModeButtonId = 1;

    PopupAdvancedNetworkSettings_PageAssets_Partylines m_Partylines;
    PopupAdvancedNetworkSettings_PageAssets_PublicAnnouncements m_PublicAnnouncements;
    PopupAdvancedNetworkSettings_PageAssets_PgmsFromKorvaneDevices m_PgmsFromKorvaneDevices;
    PopupAdvancedNetworkSettings_PageAssets_TTM m_TTM;

private:
    /** Refreshes every shown row (mode, help, checks) and lays the lists out. */
    void _UpdateAllLists();

    JUCE_DECLARE_NON_COPYABLE(PopupAdvancedNetworkSettings_PageAssets)
};
