/*
 * Collects the devices of one system and gives each a fixed address within the chosen range.
 * UpdateDeviceArray finds the devices, the setters keep the page's text values and the toolbar's
 * editors equal, and CalcTempDeviceIPAddress reads the editors to keep or replace the address
 * stored under each device's name. Used addresses are pinged, and the answers come back as change
 * messages that make the rows check themselves again. Device lookup, sorting and pings go through
 * _Env, so m_pEnvironment can take the model's place. The system name must be set before the
 * devices are collected.
 */
#include "tool/pages/advnet/PopupAdvancedNetworkSettings_PageDevices_Devices.h"

#include "network/NetworkModel.h"
#include "tool/pages/advnet/PopupAdvancedNetworkSettings.h"
#include "tool/pages/advnet/PopupAdvancedNetworkSettings_DeviceItem.h"
#include "tool/pages/advnet/PopupAdvancedNetworkSettings_PageDevices.h"
#include "widgets/lists/StackableListContainer.h"

#include <memory>

using DevicesPage = PopupAdvancedNetworkSettings_PageDevices;

namespace
{
constexpr int kDevicesHelpManualMode = 8001;

/** Device addresses share the text map with the network values: a prefix keeps a device that announces the
    name of one of them from overwriting it. */
juce::String DeviceKey(const juce::String& name)
{
    return "Device:" + name;
}

juce::uint32 ToIP32(const juce::String& text)
{
    KIP ip;
    ip.SetFromString(text);
    return ip.GetIP32();
}
} // namespace

//==============================================================================
juce::Array<CNM::InstanceID>
PopupAdvancedNetworkSettings_PageDevices_Devices::ModelEnvironment::GetActiveNetworkDevices()
{
    // Without a model there are no devices, and the list is simply empty.
    auto* model = NetworkModel::m_pInstance;
    if (model == nullptr)
        return {};
    auto& networks = model->GetPhysicalNetworks();
    return networks.GetDeviceInstancesForPhysicalNetworkSignature(networks.GetActivePhysicalNetworkSignature());
}

NetworkModelDevice::Ptr
PopupAdvancedNetworkSettings_PageDevices_Devices::ModelEnvironment::FindDevice(const CNM::InstanceID& id)
{
    // May give null, so callers must test the result; UpdateDeviceArray skips such ids.
    auto* model = NetworkModel::m_pInstance;
    return model != nullptr ? model->GetDevices().FindDevice(id) : nullptr;
}

void PopupAdvancedNetworkSettings_PageDevices_Devices::ModelEnvironment::SortDevices(
    juce::ReferenceCountedArray<NetworkModelDevice>& devices)
{
    if (auto* model = NetworkModel::m_pInstance)
        model->GetDevices().SortDevices(devices);
}

void PopupAdvancedNetworkSettings_PageDevices_Devices::ModelEnvironment::Ping(const juce::String& address)
{
    m_Task.Ping(address);
}

// Hosts are compared as text, so an address must be spelled as it was when pinged. One that was
// not pinged, or has not answered yet, counts as not answered.
bool PopupAdvancedNetworkSettings_PageDevices_Devices::ModelEnvironment::IsAnswered(const juce::String& address)
{
    for (const auto& host : m_Task.GetHosts())
        if (host.host == address)
            return host.result == NetworkModelPingTask::Result_Answered;
    return false;
}

//==============================================================================
PopupAdvancedNetworkSettings_PageDevices_Devices::PopupAdvancedNetworkSettings_PageDevices_Devices(
    PopupAdvancedNetworkSettings_PageDevices& page, bool toBeAdded)
    : StackableList("PopupAdvancedNetworkSettings_PageDevices_Devices"), m_Page(page), m_bToBeAdded(toBeAdded),
      m_Toolbar(*this)
{
    m_TitleBar.m_OpenCloseButton.setVisible(false);
    // Only the normal list gets the switch for fixed addresses. The list of devices to be added
    // shows the toolbar disabled, so its network values can be seen there but not edited.
    if (! m_bToBeAdded)
    {
        m_TitleBar.m_Title = DevicesPage::Texts::Title;
        m_TitleBar.addListener(this);
        m_TitleBar.AddOnOffButton(ManualModeButtonId, juce::translate(DevicesPage::Texts::ManualMode),
                                  juce::translate(DevicesPage::Texts::On), juce::translate(DevicesPage::Texts::Off),
                                  kDevicesHelpManualMode);
    }
    else
    {
        m_TitleBar.m_Title = juce::translate(DevicesPage::Texts::TitleToBeAdded);
        m_Toolbar.setEnabled(false);
    }

    m_ListBox.m_Model = this;
    m_Header = &m_Toolbar;
    // Added without being shown: SetManualIPMode makes the toolbar visible when fixed addresses
    // are on.
    addChildComponent(m_Toolbar);
    m_PingTask.addChangeListener(this);
    m_Page.m_ListContainer.AddList(this);
}

PopupAdvancedNetworkSettings_PageDevices_Devices::~PopupAdvancedNetworkSettings_PageDevices_Devices()
{
    // The ping task's destructor stops and joins its thread; no answer reaches the list after this.
    m_PingTask.removeChangeListener(this);
    m_TitleBar.removeListener(this);
    m_ListBox.m_Model = nullptr;
    m_ListBox.Clear();
    // The base class still holds this pointer after m_Toolbar, a member of this class, has been
    // destroyed.
    m_Header = nullptr;
}

PopupAdvancedNetworkSettings_PageDevices_Devices::Environment& PopupAdvancedNetworkSettings_PageDevices_Devices::_Env()
{
    return m_pEnvironment != nullptr ? *m_pEnvironment : m_ModelEnvironment;
}

//==============================================================================
void PopupAdvancedNetworkSettings_PageDevices_Devices::UpdateDeviceArray(bool update)
{
    // Fills two arrays. m_DeviceArray holds the devices that take part in handing out addresses,
    // m_RowArray those that are shown. They are equal in the normal list. When C is to be added to
    // a system with A and B, the only row is C, but the device array is A, B, C, so that C cannot
    // get an address of A or B.
    auto& environment = _Env();
    juce::ReferenceCountedArray<NetworkModelDevice> devices;
    for (const auto& id : environment.GetActiveNetworkDevices())
        if (auto device = environment.FindDevice(id); device != nullptr && device->GetSystemName() == m_SystemName)
            devices.add(device);
    // The order matters beyond the display, since free addresses are handed out in the order of
    // m_DeviceArray.
    environment.SortDevices(devices);
    m_DeviceArray = devices;

    if (! m_bToBeAdded)
        m_RowArray = devices;
    else
    {
        juce::ReferenceCountedArray<NetworkModelDevice> added;
        // These devices are not filtered by system name, unlike the ones above. An id given twice
        // still makes one row.
        for (const auto& id : m_Page.m_pPopup->GetDevicesToBeAdded())
            if (auto device = environment.FindDevice(id))
                added.addIfNotAlreadyThere(device);
        environment.SortDevices(added);
        m_RowArray = added;
        for (auto* device : added)
            m_DeviceArray.addIfNotAlreadyThere(device);
    }

    // A caller that passes false still has values to load and must call UpdateContent itself
    // afterwards.
    if (! update)
        return;
    m_ListBox.UpdateContent();
    m_EmptyListLabel.setVisible(m_RowArray.isEmpty() && m_EmptyListLabel.text.isNotEmpty());
    if (auto* container = findParentComponentOfClass<StackableListContainer>())
        container->TrigRecalcLayout();
    repaint();
}

juce::String PopupAdvancedNetworkSettings_PageDevices_Devices::GetStoredAddress(const juce::String& name) const
{
    return m_Page.GetTempStringValue(DeviceKey(name));
}

// The announced name is the only key, so devices with the same name overwrite each other's
// address. GetSharedNames finds such names.
void PopupAdvancedNetworkSettings_PageDevices_Devices::StoreAddress(const juce::String& name,
                                                                    const juce::String& address)
{
    m_Page.SetTempStringValue(DeviceKey(name), address);
}

void PopupAdvancedNetworkSettings_PageDevices_Devices::Ping(const juce::String& address)
{
    _Env().Ping(address);
}

// Works in two independent steps. fromDevices overwrites the stored addresses with the ones the
// devices have now. assign then goes through the devices in order, keeps each stored address that
// is a free host address within the network and range, and replaces the others with the lowest
// free candidate.
void PopupAdvancedNetworkSettings_PageDevices_Devices::CalcTempDeviceIPAddress(bool fromDevices, bool assign)
{
    if (fromDevices)
        for (auto* device : m_DeviceArray)
            StoreAddress(device->GetInstanceName(), device->GetRemoteServerIP().ToString());

    // A network in error hands out nothing: the rows keep their addresses until it is valid again.
    if (assign && IsManualIPModeActive() && ! m_Toolbar.m_bError)
    {
        const juce::uint32 network = m_Toolbar.m_NetworkAddress.editor.GetIP().GetIP32();
        const juce::uint32 mask = m_Toolbar.m_NetworkMask.editor.GetIP().GetIP32();
        const KIP networkKip = KIP::FromIP32(network);
        const KIP maskKip = KIP::FromIP32(mask);
        // Sets all the host bits: for a network ending in .0 with a mask ending in .0, the
        // broadcast address ends in .255.
        const juce::uint32 broadcast = network | ~mask;
        const juce::uint32 start = m_Toolbar.m_RangeStart.editor.GetIP().GetIP32();
        const juce::uint32 end = m_Toolbar.m_RangeEnd.editor.GetIP().GetIP32();
        // Neither the network's own address nor its broadcast address can be a device's.
        auto isHostOfNetwork = [&](juce::uint32 value) {
            return (value & mask) == network && value != network && value != broadcast;
        };

        // 64 bits wide, because a range may end at the highest 32-bit address. A 32-bit counter
        // would wrap to zero there and never exceed the end. The counter is shared by all the
        // devices and only goes up, so a candidate is tried once. For a range .10 to .12 where A
        // holds .11 and B, C and D lie outside, A keeps .11, B gets .10, C gets .12, and D finds
        // the range too short.
        juce::uint64 candidate = start;
        for (auto* device : m_DeviceArray)
        {
            const auto name = device->GetInstanceName();
            KIP stored(KIP::Kind_Plain);
            stored.SetFromString(GetStoredAddress(name));
            const juce::uint32 value = stored.GetIP32();
            // When two devices hold the same address, the first in order sees the conflict and
            // moves. The second then finds the address free and keeps it.
            if (KIP::IsIPMatchingNetworkConfig(stored, networkKip, maskKip) && isHostOfNetwork(value)
                && ! _IsAnotherDeviceUsedFixedIP(stored.ToString(), name) && start <= value && value <= end)
            {
                Ping(stored.ToString());
                continue;
            }
            for (;;)
            {
                // Also catches a range whose start lies above its end. Addresses handed out so far
                // stay stored, and the remaining devices keep what they had.
                if (candidate > end)
                {
                    m_Toolbar.ShowRangeTooShort();
                    return;
                }
                const auto text = juce::IPAddress((juce::uint32) candidate).toString();
                const bool usable = isHostOfNetwork((juce::uint32) candidate);
                // Advanced before the test, so that a refused candidate is not tried again.
                ++candidate;
                if (! usable || _IsAnotherDeviceUsedFixedIP(text, name))
                    continue;
                StoreAddress(name, text);
                Ping(text);
                break;
            }
        }
    }
    m_Page.RestartEvaluation();
}

// Tells whether an address is unavailable to the named device, which covers more than other
// devices. An empty address counts as taken, so a device without one cannot keep it and is given a
// new one.
bool PopupAdvancedNetworkSettings_PageDevices_Devices::_IsAnotherDeviceUsedFixedIP(const juce::String& address,
                                                                                   const juce::String& name) const
{
    if (address.isEmpty())
        return true;
    // Compared as numbers: "192.168.1.010" is the same host as "192.168.1.10".
    const juce::uint32 value = ToIP32(address);
    // The gateway's address is reserved as well, even though no device in the list holds it.
    if (value == m_Toolbar.m_Gateway.editor.GetIP().GetIP32())
        return true;
    // Skips by name, so devices that share a name, and with it one stored address, do not conflict
    // with each other.
    auto holds = [&](const juce::String& other) {
        if (other == name)
            return false;
        const auto stored = GetStoredAddress(other);
        return stored.isNotEmpty() && ToIP32(stored) == value;
    };
    for (auto* device : m_DeviceArray)
        if (holds(device->GetInstanceName()))
            return true;
    // Devices that are away still hold their addresses from the document, so these are not handed
    // out again.
    for (auto& other : GetUnlistedNames())
        if (holds(other))
            return true;
    return false;
}

bool PopupAdvancedNetworkSettings_PageDevices_Devices::GetIPPresenceFromPingResult(const KIP& kip)
{
    return _Env().IsAnswered(kip.ToString());
}

// A name found three times is reported once.
juce::StringArray PopupAdvancedNetworkSettings_PageDevices_Devices::GetSharedNames() const
{
    juce::StringArray seen, shared;
    for (auto* device : m_DeviceArray)
    {
        const auto name = device->GetInstanceName();
        if (seen.contains(name))
            shared.addIfNotAlreadyThere(name);
        seen.add(name);
    }
    return shared;
}

// Gives the document's entries that have no device in the list: with entries A, B, C and devices A
// and C it returns B. It depends on SetDocumentEntryNames having been called after the document
// was loaded.
juce::StringArray PopupAdvancedNetworkSettings_PageDevices_Devices::GetUnlistedNames() const
{
    juce::StringArray names = m_DocumentEntryNames;
    for (auto* device : m_DeviceArray)
        names.removeString(device->GetInstanceName());
    return names;
}

//==============================================================================
void PopupAdvancedNetworkSettings_PageDevices_Devices::SetNetworkAddress(const KIP& kip)
{
    // This setter and the four below write both copies of a value. The address calculation reads
    // the editors while ApplyChanges relies on the text values, so updating only one would make
    // the two disagree.
    m_Page.SetTempStringValue(DevicesPage::NetworkAddress, kip.ToString());
    m_Toolbar.m_NetworkAddress.editor.SetIP(kip);
}

void PopupAdvancedNetworkSettings_PageDevices_Devices::SetSubnetMask(const KIP& kip)
{
    m_Page.SetTempStringValue(DevicesPage::SubnetMask, kip.ToString());
    m_Toolbar.m_NetworkMask.editor.SetIP(kip);
}

void PopupAdvancedNetworkSettings_PageDevices_Devices::SetGatewayIP(const KIP& kip)
{
    m_Page.SetTempStringValue(DevicesPage::GatewayIP, kip.ToString());
    m_Toolbar.m_Gateway.editor.SetIP(kip);
}

void PopupAdvancedNetworkSettings_PageDevices_Devices::SetIPRangeStart(const KIP& kip)
{
    m_Page.SetTempStringValue(DevicesPage::IPRangeStart, kip.ToString());
    m_Toolbar.m_RangeStart.editor.SetIP(kip);
}

void PopupAdvancedNetworkSettings_PageDevices_Devices::SetIPRangeEnd(const KIP& kip)
{
    m_Page.SetTempStringValue(DevicesPage::IPRangeEnd, kip.ToString());
    m_Toolbar.m_RangeEnd.editor.SetIP(kip);
}

// The value is stored first because the visibility of the toolbar and the calculation below both
// read it back through IsManualIPModeActive. Switching on hands out addresses at once, starting
// from those already stored in the page and not from the devices. Switching off leaves the stored
// addresses alone, so switching on again starts from them.
void PopupAdvancedNetworkSettings_PageDevices_Devices::SetManualIPMode(bool on)
{
    m_Page.SetTempBoolValue(DevicesPage::ManualIPMode, on);
    // The list of devices to be added has no such button.
    if (! m_bToBeAdded)
        m_TitleBar.SetButtonToggleState(ManualModeButtonId, on);
    m_Toolbar.setVisible(IsManualIPModeActive());
    // The toolbar takes up height, so the container must lay out its lists again. There is no
    // container until the list has been placed in one.
    if (auto* container = findParentComponentOfClass<StackableListContainer>())
        container->TrigRecalcLayout();
    if (on)
        CalcTempDeviceIPAddress(false, true);
    UpdateContent();
    m_Toolbar.ValidateFields();
}

bool PopupAdvancedNetworkSettings_PageDevices_Devices::IsManualIPModeActive() const
{
    return m_Page.GetTempBoolValue(DevicesPage::ManualIPMode);
}

KIP PopupAdvancedNetworkSettings_PageDevices_Devices::GetNetworkAddress() const
{
    KIP ip(KIP::Kind_Plain);
    ip.SetFromString(m_Page.GetTempStringValue(DevicesPage::NetworkAddress));
    return ip;
}

KIP PopupAdvancedNetworkSettings_PageDevices_Devices::GetSubnetMask() const
{
    KIP ip(KIP::Kind_Plain);
    ip.SetFromString(m_Page.GetTempStringValue(DevicesPage::SubnetMask));
    return ip;
}

//==============================================================================
int PopupAdvancedNetworkSettings_PageDevices_Devices::GetNumRows()
{
    return m_RowArray.size();
}

VariableHeightItemBase*
PopupAdvancedNetworkSettings_PageDevices_Devices::RefreshComponentForRow(int row, bool,
                                                                         VariableHeightItemBase* existing)
{
    auto* item = dynamic_cast<PopupAdvancedNetworkSettings_DeviceItem*>(existing);
    if (item == nullptr)
    {
        // Deletes a component that is not a device row. The new row gets this list, through which
        // it reaches the addresses and the toolbar.
        std::unique_ptr<VariableHeightItemBase> previous(existing);
        item = new PopupAdvancedNetworkSettings_DeviceItem(*this);
    }
    // Uses the row array, not the device array: the two have different indexes when devices are to
    // be added.
    item->SetDevice(m_RowArray[row], row);
    return item;
}

PopupAdvancedNetworkSettings_DeviceItem* PopupAdvancedNetworkSettings_PageDevices_Devices::GetRow(int row) const
{
    return dynamic_cast<PopupAdvancedNetworkSettings_DeviceItem*>(m_ListBox.GetRowComponent(row));
}

// A change to one address can create or end a conflict in another row, so the rows are checked
// together.
void PopupAdvancedNetworkSettings_PageDevices_Devices::UpdateAllRows()
{
    for (int i = 0; i < m_ListBox.GetNumRowComponents(); ++i)
        if (auto* row = GetRow(i))
            row->UpdateOutlineAndErrorLabel();
}

// Only devices with a row count. Those already in the system are not shown when devices are to be
// added, so they cannot hold anything back.
bool PopupAdvancedNetworkSettings_PageDevices_Devices::AnyRowInError() const
{
    for (int i = 0; i < m_ListBox.GetNumRowComponents(); ++i)
        if (auto* row = GetRow(i); row != nullptr && row->HasError())
            return true;
    return false;
}

void PopupAdvancedNetworkSettings_PageDevices_Devices::OnTitleBar_ButtonClick(int)
{
    // The id is ignored because the title bar is given a single button here. The new state comes
    // from the stored value, and SetManualIPMode then sets the button to match.
    SetManualIPMode(! IsManualIPModeActive());
}

// The ping task is the only broadcaster this list registers with. JUCE delivers the call on the
// message thread, so the rows can be updated directly.
void PopupAdvancedNetworkSettings_PageDevices_Devices::changeListenerCallback(juce::ChangeBroadcaster*)
{
    UpdateAllRows();
}

int PopupAdvancedNetworkSettings_PageDevices_Devices::GetAddressColumnX() const
{
    return m_Toolbar.GetAddressColumnX();
}

int PopupAdvancedNetworkSettings_PageDevices_Devices::GetAddressEditorWidth() const
{
    return m_Toolbar.m_NetworkMask.editor.getWidth();
}

void PopupAdvancedNetworkSettings_PageDevices_Devices::resized()
{
    // While the list has no height there is nothing to lay out.
    if (getHeight() > 0)
    {
        // The base layout runs first, since the column values used below are read from the
        // toolbar.
        StackableList::resized();
        // Centres the switch over the address column: with the column at 400 and an editor 120
        // wide, the centre is at 460.
        if (! m_bToBeAdded)
            m_TitleBar.SetButtonCenterX(ManualModeButtonId, GetAddressColumnX() + GetAddressEditorWidth() / 2);
        // Rows align on the toolbar's address column, which moves with the width.
        for (int i = 0; i < m_ListBox.GetNumRowComponents(); ++i)
            if (auto* row = GetRow(i))
                row->resized();
    }
    repaint();
}
