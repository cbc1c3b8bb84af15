/*
 * Keeps a manual-IP flag and a network address as temp values under the keys "Manual" and
 * "Network": they are loaded from the system file on reset, changed by Edit, read by the address
 * getters and written back only by ApplyChanges.
 */
#pragma once

#include "tool/pages/advnet/PopupAdvancedNetworkSettings_BasePage.h"
#include "tool/pages/advnet/PopupAdvancedNetworkSettings_DeviceAddresses.h"

namespace advnettest
{
/** Stands for the device page: its own address and mode, a value that may be made invalid, and a text. */
class StandInDevicesPage : public PopupAdvancedNetworkSettings_BasePage,
                           public PopupAdvancedNetworkSettings_DeviceAddresses
{
public:
    using PopupAdvancedNetworkSettings_BasePage::PopupAdvancedNetworkSettings_BasePage;

    void ResetFromSystemConfigData() override
    {
        // With no system file the temp values stay as they were.
        if (m_pSystemFile == nullptr)
            return;
        SetTempBoolValue("Manual", m_pSystemFile->m_ManualIPForDevices);
        SetTempStringValue("Network", m_pSystemFile->m_NetworkAddress.ToString());
    }
    void GetConfirmationTextIfNeeded(juce::StringArray& texts) override
    {
        if (m_bChanged)
            texts.add("DEVICES TEXT");
    }
    bool ApplyChanges() override
    {
        m_pSystemFile->m_ManualIPForDevices = GetTempBoolValue("Manual");
        m_pSystemFile->m_NetworkAddress.SetFromString(GetTempStringValue("Network"));
        // Set on every apply, even when both values equal the stored ones.
        m_pSystemFile->SetModifiedFlag(true);
        return true;
    }
    bool CanSwitchToAnotherContext() override { return m_Valid; }
    // Answers from the temp value, so an edit shows here before ApplyChanges has stored it.
    bool IsManualIPModeActive() const override { return GetTempBoolValue("Manual"); }
    KIP GetNetworkAddress() const override
    {
        KIP address;
        address.SetFromString(GetTempStringValue("Network"));
        return address;
    }

    /** The user sets fixed addresses in a network. */
    void Edit(const juce::String& network)
    {
        SetTempBoolValue("Manual", true);
        SetTempStringValue("Network", network);
    }

    // Set to false to make CanSwitchToAnotherContext refuse; ApplyChanges does not consult it.
    bool m_Valid = true;
};
} // namespace advnettest
