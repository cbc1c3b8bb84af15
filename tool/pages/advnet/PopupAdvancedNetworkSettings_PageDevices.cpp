/*
 * Moves the network settings and device addresses between the document and a set of temporary text
 * values. ResetFromSystemConfigData loads the document into these values and into the toolbar's
 * editors, then lets m_Devices hand out addresses. ApplyChanges goes the other way and rebuilds
 * the document's device entries. In between, a device's address is found by its instance name.
 * Network messages refresh the list meanwhile, and an error in the toolbar or in a row keeps the
 * user from switching away.
 */
#include "tool/pages/advnet/PopupAdvancedNetworkSettings_PageDevices.h"

#include "model/config/KDeviceInstance.h"
#include "network/NetworkModelMessageTypes.h"
#include "network/NetworkModelMessages.h"
#include "tool/pages/advnet/PopupAdvancedNetworkSettings.h"

// Several of these are passed to juce::translate, for which the English text is the lookup key.
// Changing such a text here cuts it off from its translation.
const char* const PopupAdvancedNetworkSettings_PageDevices::Texts::Title = "DEVICES";
const char* const PopupAdvancedNetworkSettings_PageDevices::Texts::TitleToBeAdded = "DEVICES TO BE ADDED";
const char* const PopupAdvancedNetworkSettings_PageDevices::Texts::ManualMode = "Fixed IP's for Devices";
const char* const PopupAdvancedNetworkSettings_PageDevices::Texts::On = "ON";
const char* const PopupAdvancedNetworkSettings_PageDevices::Texts::Off = "OFF";
const char* const PopupAdvancedNetworkSettings_PageDevices::Texts::Warning =
    "You will have to manually change your computer network interface configuration & IP range to match the "
    "settings applied to the devices in order to connect to them again.";
const char* const PopupAdvancedNetworkSettings_PageDevices::Texts::AddressCaption = "IP Address";
const char* const PopupAdvancedNetworkSettings_PageDevices::Texts::NotMatching =
    "Not matching the network configuration";
const char* const PopupAdvancedNetworkSettings_PageDevices::Texts::UsedByAnother =
    "IP already used by another device on the network";
const char* const PopupAdvancedNetworkSettings_PageDevices::Texts::InUse = "This IP is in use";
const char* const PopupAdvancedNetworkSettings_PageDevices::Texts::SharedName = "Two devices announce the name";
const char* const PopupAdvancedNetworkSettings_PageDevices::Texts::RangeTooShort = "IP range too short";

// The list's setters store under these names and ApplyChanges reads some of them back directly, so
// both sides must use the same constants.
const char* const PopupAdvancedNetworkSettings_PageDevices::ManualIPMode = "ManualIPMode";
const char* const PopupAdvancedNetworkSettings_PageDevices::NetworkAddress = "NetworkAddress";
const char* const PopupAdvancedNetworkSettings_PageDevices::SubnetMask = "SubnetMask";
const char* const PopupAdvancedNetworkSettings_PageDevices::GatewayIP = "GatewayIP";
const char* const PopupAdvancedNetworkSettings_PageDevices::IPRangeStart = "IPRangeStart";
const char* const PopupAdvancedNetworkSettings_PageDevices::IPRangeEnd = "IPRangeEnd";

namespace
{
/** Replaces the document's address when the fields differ; true when it did. */
bool ApplyAddress(KIP& stored, const KIP& value)
{
    // CompareFields is true for equal fields. The result lets ApplyChanges flag the document only
    // for a real difference.
    if (stored.CompareFields(value))
        return false;
    stored.fields = value.fields; // the document's address kind stays
    return true;
}

KIP Parse(const juce::String& text, int kind)
{
    KIP ip(kind);
    ip.SetFromString(text);
    return ip;
}
} // namespace

//==============================================================================
PopupAdvancedNetworkSettings_PageDevices::PopupAdvancedNetworkSettings_PageDevices(PopupAdvancedNetworkSettings& popup)
    : PopupAdvancedNetworkSettings_BasePage(popup), MessageHandler({ NetworkModelMessageTypes::OnNetworkTopologyChange,
                                                                     NetworkModelMessageTypes::OnDeviceStatusChange }),
      m_Devices(*this, ! popup.GetDevicesToBeAdded().isEmpty())
{
    // m_Devices is a member and therefore complete by now. A virtual call made in a constructor
    // runs this class's own version.
    ResetFromSystemConfigData();
}

PopupAdvancedNetworkSettings_PageDevices::~PopupAdvancedNetworkSettings_PageDevices()
{
    // The container belongs to the base class and outlives m_Devices, so it has to let go of the
    // list before that member is destroyed.
    m_ListContainer.RemoveAllLists();
}

void PopupAdvancedNetworkSettings_PageDevices::RestartEvaluation()
{
    m_pPopup->RestartEvaluation();
}

// Loads the document in an order that later steps rely on. The system name comes first because
// UpdateDeviceArray filters by it. The network values come before the mode, because switching
// fixed addresses on hands out addresses from the toolbar's editors at once. Without a document
// the page stays as it is.
void PopupAdvancedNetworkSettings_PageDevices::ResetFromSystemConfigData()
{
    if (m_pSystemFile == nullptr)
        return;
    const auto& document = *m_pSystemFile;
    m_Devices.m_SystemName = document.m_SystemName;
    m_Devices.UpdateDeviceArray(false);

    m_Devices.SetNetworkAddress(document.m_NetworkAddress);
    m_Devices.SetSubnetMask(document.m_NetworkMask);
    m_Devices.SetGatewayIP(document.m_Gateway);
    m_Devices.SetIPRangeStart(document.m_IPRangeStart);
    m_Devices.SetIPRangeEnd(document.m_IPRangeEnd);
    m_Devices.SetManualIPMode(document.m_ManualIPForDevices);
    m_Devices.m_Toolbar.ValidateFields();

    juce::StringArray entryNames;
    for (int i = 0; i < document.m_DeviceInstances.GetCount(); ++i)
        if (auto* entry = document.m_DeviceInstances.GetItem(i))
        {
            // For a listed device this value is soon replaced by the address the device has now.
            // The document's address therefore lasts only for devices that are away.
            m_Devices.StoreAddress(entry->GetInternalName(), entry->m_Address.ToString());
            entryNames.add(entry->GetInternalName());
        }
    // Needed before the calculation below, which treats the addresses of entries without a listed
    // device as taken.
    m_Devices.SetDocumentEntryNames(entryNames);

    // Starts from the addresses in use: a device that is at .5 while its entry says .9 begins with
    // .5, and keeps it if it fits the network and range and is free.
    m_Devices.CalcTempDeviceIPAddress(true, true);
    m_Devices.UpdateContent();
}

void PopupAdvancedNetworkSettings_PageDevices::GetConfirmationTextIfNeeded(juce::StringArray& texts)
{
    if (m_bChanged)
        texts.add(Texts::Warning); // shown as it stands, untranslated
}

// Writes the temporary values into the document. The modified flag is set only when the mode or
// one of the five addresses differs, so applying unchanged settings does not raise it. Each path
// returns true.
bool PopupAdvancedNetworkSettings_PageDevices::ApplyChanges()
{
    if (m_pSystemFile == nullptr)
        return true;
    auto& document = *m_pSystemFile;

    const bool manual = IsManualIPModeActive();
    if (document.m_ManualIPForDevices != manual)
    {
        document.m_ManualIPForDevices = manual;
        document.SetNetworkSettingsModifiedFlag();
    }
    // The two arrays are matched by position, so a new value must be added at the same place in
    // both. The gateway and the range ends are parsed as Kind_NullAllowed, the network address and
    // mask as Kind_Plain.
    const KIP values[] = { m_Devices.GetNetworkAddress(), m_Devices.GetSubnetMask(),
                           Parse(GetTempStringValue(GatewayIP), KIP::Kind_NullAllowed),
                           Parse(GetTempStringValue(IPRangeStart), KIP::Kind_NullAllowed),
                           Parse(GetTempStringValue(IPRangeEnd), KIP::Kind_NullAllowed) };
    KIP* stored[] = { &document.m_NetworkAddress, &document.m_NetworkMask, &document.m_Gateway,
                      &document.m_IPRangeStart, &document.m_IPRangeEnd };
    for (size_t i = 0; i < std::size(values); ++i)
        if (ApplyAddress(*stored[i], values[i]))
            document.SetNetworkSettingsModifiedFlag();

    // The entries of devices that are away now are written back too: their fixed addresses stay reserved.
    const auto unlisted = m_Devices.GetUnlistedNames();
    // The entries are rebuilt from nothing. With automatic addresses the list stays empty, as
    // there is nothing to reserve.
    document.m_DeviceInstances.Clear();
    if (! manual)
        return true;

    // Two devices that announce the same name share one stored address, so they get one entry.
    // Listed devices are written first, then those that are away.
    juce::StringArray written;
    auto append = [&](const juce::String& name) {
        if (written.contains(name))
            return;
        written.add(name);
        auto* entry = new KDeviceInstance(&document, name);
        entry->m_Address.SetFromString(m_Devices.GetStoredAddress(name));
        document.m_DeviceInstances.Add(entry);
    };
    for (auto* device : m_Devices.m_DeviceArray)
        append(device->GetInstanceName());
    for (auto& name : unlisted)
        append(name);
    return true;
}

bool PopupAdvancedNetworkSettings_PageDevices::CanSwitchToAnotherContext()
{
    return ! m_Devices.m_Toolbar.m_bError && ! m_Devices.AnyRowInError();
}

void PopupAdvancedNetworkSettings_PageDevices::OnMessage(MessageBaseClass* message)
{
    if (message == nullptr)
        return;
    switch (message->GetTypeId())
    {
        case NetworkModelMessageTypes::OnDeviceStatusChange:
            // The status of a device outside the list changes nothing here and is ignored. For a
            // listed one the rows are refreshed, but the set of devices stays.
            if (auto* change = dynamic_cast<NetworkModelMessages_OnDeviceStatusChange*>(message);
                change != nullptr && m_Devices.m_DeviceArray.contains(change->m_pDevice.get()))
            {
                m_Devices.UpdateContent();
                m_ListContainer.resized();
            }
            break;
        case NetworkModelMessageTypes::OnNetworkTopologyChange:
            // Devices may have come or gone, so the arrays are collected anew. Rows in error may
            // have gone with them, hence the new evaluation of APPLY.
            m_Devices.UpdateDeviceArray(true);
            m_ListContainer.resized();
            RestartEvaluation();
            break;
        default: break;
    }
}

void PopupAdvancedNetworkSettings_PageDevices::resized()
{
    m_ListContainer.setBounds(getLocalBounds());
}
