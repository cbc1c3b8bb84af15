#pragma once

#include "foundation/MessageHandler.h"
#include "tool/pages/advnet/PopupAdvancedNetworkSettings_BasePage.h"
#include "tool/pages/advnet/PopupAdvancedNetworkSettings_DeviceAddresses.h"
#include "tool/pages/advnet/PopupAdvancedNetworkSettings_PageDevices_Devices.h"

/** The devices page of the advanced network settings popup: the system's online devices with their addresses,
    the switch for fixed addresses and the network they are handed out from. Edits stay in the page's temporary
    values until APPLY writes the network and one device entry per device into the document. Message thread. */
class PopupAdvancedNetworkSettings_PageDevices : public PopupAdvancedNetworkSettings_BasePage,
                                                 public MessageHandler,
                                                 public PopupAdvancedNetworkSettings_DeviceAddresses
{
public:
    explicit PopupAdvancedNetworkSettings_PageDevices(PopupAdvancedNetworkSettings& popup);
    ~PopupAdvancedNetworkSettings_PageDevices() override;

    void ResetFromSystemConfigData() override;
    void GetConfirmationTextIfNeeded(juce::StringArray& texts) override;
    bool ApplyChanges() override;
    bool CanSwitchToAnotherContext() override;
    void OnMessage(MessageBaseClass* message) override;

    bool IsManualIPModeActive() const override { return m_Devices.IsManualIPModeActive(); }
    KIP GetNetworkAddress() const override { return m_Devices.GetNetworkAddress(); }

    void resized() override;

    /** Restarts the popup's evaluation of APPLY. */
    void RestartEvaluation();

    PopupAdvancedNetworkSettings_PageDevices_Devices& GetDevices() { return m_Devices; }

    struct Texts
    {
        static const char* const Title;
        static const char* const TitleToBeAdded;
        static const char* const ManualMode;
        static const char* const On;
        static const char* const Off;
        static const char* const Warning;
        static const char* const AddressCaption;
        static const char* const NotMatching;
        static const char* const UsedByAnother;
        static const char* const InUse;
        static const char* const SharedName;
        static const char* const RangeTooShort;
    };

    /** The temporary values' names. */
    static const char* const ManualIPMode;
    static const char* const NetworkAddress;
    static const char* const SubnetMask;
    static const char* const GatewayIP;
    static const char* const IPRangeStart;
    static const char* const IPRangeEnd;

private:
    PopupAdvancedNetworkSettings_PageDevices_Devices m_Devices;

    JUCE_DECLARE_NON_COPYABLE(PopupAdvancedNetworkSettings_PageDevices)
};
