/*
 * Keeps a sorted snapshot of the network model's devices and acts as the row model of its own list
 * box, handing out one tile per device. A topology message reloads the snapshot through
 * _RebuildLayout, while the other subscribed messages only repaint. A click travels from a tile to
 * OnSelected, which moves the highlight first and then runs the selection callback.
 */
#include "tool/diagnostics/Diag_DeviceList.h"

#include "network/NetworkModel.h"
#include "network/NetworkModelMessageTypes.h"
#include "tool/diagnostics/Diag_DeviceList_Device.h"

using Types = NetworkModelMessageTypes::TypeId;

Diag_DeviceList::Diag_DeviceList(SelectionCallback onSelected)
    : VariableHeightItemListBox("Diag_DeviceList"),
      MessageHandler({ Types::OnNetworkTopologyChange, Types::OnDeviceStatusChange, Types::Reserved400A }),
      m_OnSelected(std::move(onSelected))
{
    m_Model = this;
}

Diag_DeviceList::~Diag_DeviceList()
{
    // The tiles go with the list box; they must not call back into a model that is half gone.
    m_Model = nullptr;
    Clear();
}

juce::ReferenceCountedArray<NetworkModelDevice> Diag_DeviceList::_GetSortedDevices()
{
    auto devices = NetworkModel::GetAllDevices();
    if (auto* model = NetworkModel::m_pInstance)
        model->GetDevices().SortDevices(devices);
    return devices;
}

CNM::NetworkInterfaceList Diag_DeviceList::_GetHostInterfaces()
{
    if (auto* model = NetworkModel::m_pInstance)
        return model->GetPhysicalNetworks().GetHostInterfaces();
    return {};
}

juce::StringArray Diag_DeviceList::_GetDiscoveryAdapterNames(const CNM::InstanceID& device)
{
    if (auto* model = NetworkModel::m_pInstance)
        return model->GetPhysicalNetworks().GetAdapterNamesForDevice(device);
    return {};
}

void Diag_DeviceList::_RebuildLayout()
{
    if (m_Monitoring)
        m_Devices = _GetSortedDevices();
    else
        m_Devices.clear();
    // The selected row number stays: after a rebuild it may show another device than the panels hold.
    UpdateContent();
}

void Diag_DeviceList::OnSelected(NetworkModelDevice::Ptr device, int)
{
    // An unlisted device gives -1, which becomes the selected row: the old highlight goes, no new
    // one is set, and the callback still runs.
    const int row = m_Devices.indexOf(device.get());
    // The stored row can lie past the end after a rebuild with fewer devices, hence the check
    // against the current count.
    if (m_SelectedRow >= 0 && m_SelectedRow < GetNumRows())
        _UpdateRowComponent(m_SelectedRow, false);
    m_SelectedRow = row;
    if (row >= 0 && row < GetNumRows())
        _UpdateRowComponent(row, true);
    if (m_OnSelected)
        m_OnSelected(device);
}

VariableHeightItemBase* Diag_DeviceList::RefreshComponentForRow(int row, bool selected,
                                                                VariableHeightItemBase* existing)
{
    auto* tile = dynamic_cast<Diag_DeviceList_Device*>(existing);
    if (tile == nullptr)
    {
        // The component handed in is this method's to dispose of: one of another class is deleted
        // before a tile replaces it, and null is harmless here.
        delete existing;
        tile = new Diag_DeviceList_Device(*this);
    }
    tile->Refresh(row < m_Devices.size() ? NetworkModelDevice::Ptr(m_Devices[row]) : nullptr, row, selected);
    return tile;
}

void Diag_DeviceList::OnMessage(MessageBaseClass* message)
{
    if (message->GetTypeId() == Types::OnNetworkTopologyChange)
        _RebuildLayout();
    else
        repaint();
}
