#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

#include "foundation/MessageHandler.h"
#include "network/NetworkModelDevice.h"
#include "protocol/CNMNetworkInterface.h"
#include "widgets/lists/VariableHeightItemListBox.h"

/** The left column of the "Devices" tab: one tile per device the network model knows, in display order (daisy
    chains of beltpacks in chain order). A click on a tile selects its device for every panel of the window.
    Rebuilt from the model when the tab starts monitoring and at every topology change; emptied by the first
    topology change after monitoring stopped. Message thread only. */
class Diag_DeviceList : public VariableHeightItemListBox, public VariableHeightItemListBoxModel, public MessageHandler
{
public:
    /** Tells every panel of the window that a device was chosen (null: none). */
    using SelectionCallback = std::function<void(NetworkModelDevice::Ptr)>;

    explicit Diag_DeviceList(SelectionCallback onSelected);
    ~Diag_DeviceList() override;

    void SetMonitoring(bool monitoring) noexcept { m_Monitoring = monitoring; }
    bool IsMonitoring() const noexcept { return m_Monitoring; }

    /** Reloads the devices from the model (none while not monitoring) and refreshes every row. */
    void _RebuildLayout();

    /** Highlights the device's row (none when it is not listed) and offers the device to every panel. */
    void OnSelected(NetworkModelDevice::Ptr device, int unused = 0);

    int GetNumRows() override { return m_Devices.size(); }
    VariableHeightItemBase* RefreshComponentForRow(int row, bool selected, VariableHeightItemBase* existing) override;

    void OnMessage(MessageBaseClass* message) override;

    const juce::ReferenceCountedArray<NetworkModelDevice>& GetDevices() const noexcept { return m_Devices; }

    /** The devices in display order; the model's, sorted, unless a test hands in its own. */
    virtual juce::ReferenceCountedArray<NetworkModelDevice> _GetSortedDevices();
    /** The host's interfaces as the model last read them; a test gives its own. */
    virtual CNM::NetworkInterfaceList _GetHostInterfaces();
    /** The full names of the host adapters the device was discovered through; a test gives its own. */
    virtual juce::StringArray _GetDiscoveryAdapterNames(const CNM::InstanceID& device);

private:
    SelectionCallback m_OnSelected;
    juce::ReferenceCountedArray<NetworkModelDevice> m_Devices;
    bool m_Monitoring = false;

    JUCE_DECLARE_NON_COPYABLE(Diag_DeviceList)
};
