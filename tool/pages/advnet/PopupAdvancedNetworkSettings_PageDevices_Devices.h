#pragma once

#include "foundation/KDropdownListItem.h"
#include "foundation/KIP.h"
#include "network/NetworkModelDevice.h"
#include "network/NetworkModelPingTask.h"
#include "protocol/CNMInstanceID.h"
#include "widgets/base/EditionCallback.h"
#include "widgets/base/ShadowedComponent.h"
#include "widgets/editors/KDropdownList.h"
#include "widgets/editors/KIPEditorWithLabel.h"
#include "widgets/lists/StackableList.h"
#include "widgets/lists/VariableHeightItemListBoxModel.h"

class PopupAdvancedNetworkSettings_PageDevices;
class PopupAdvancedNetworkSettings_DeviceItem;

/** The device list of the devices page: the system's devices online in the active physical network (or, for
    devices about to join, those devices), the network toolbar over them and the ping task that asks whether
    another host holds an address. It proposes a fixed address for every device and keeps the page's temporary
    values. Message thread; only the ping task has a thread of its own. */
class PopupAdvancedNetworkSettings_PageDevices_Devices : public StackableList,
                                                         public KTitleBar::Listener,
                                                         public VariableHeightItemListBoxModel,
                                                         public juce::ChangeListener
{
public:
    /** Where the list finds its devices and asks about addresses. The default one reads the network model and
        pings through the list's ping task; tests hand in their own, so that nothing leaves the host. */
    class Environment
    {
    public:
        virtual ~Environment() = default;
        /** The instance ids of the devices of the active physical network. */
        virtual juce::Array<CNM::InstanceID> GetActiveNetworkDevices() = 0;
        virtual NetworkModelDevice::Ptr FindDevice(const CNM::InstanceID& id) = 0;
        virtual void SortDevices(juce::ReferenceCountedArray<NetworkModelDevice>& devices) = 0;
        virtual void Ping(const juce::String& address) = 0;
        /** True when a host answered the last ping of the address. */
        virtual bool IsAnswered(const juce::String& address) = 0;
    };

    /** The network of the system, over the rows; shown while fixed addresses are on. */
    class SecondToolbar : public ShadowedComponent, public EditionCallback
    {
    public:
        explicit SecondToolbar(PopupAdvancedNetworkSettings_PageDevices_Devices& list);
        ~SecondToolbar() override;

        /** Checks the network, rebuilds the prefix list, sets the error flag and label and sizes the bar. */
        void ValidateFields();
        void OnChange(EditionCallbackSource* source) override;

        /** Shows the range-exhausted text and makes room for it. */
        void ShowRangeTooShort();

        void resized() override;
        void paint(juce::Graphics& g) override;
        void paintOverChildren(juce::Graphics& g) override;

        /** The x of the address column within the toolbar: the network mask's inner editor. */
        int GetAddressColumnX() const;

        static constexpr int Height = 70;
        static constexpr int HeightWithError = 105;

        PopupAdvancedNetworkSettings_PageDevices_Devices& m_List;
        KIPEditorWithLabel m_NetworkAddress;
        KDropdownList m_Prefix;
        KIPEditorWithLabel m_NetworkMask;
        KIPEditorWithLabel m_Gateway;
        KIPEditorWithLabel m_RangeStart;
        KIPEditorWithLabel m_RangeEnd;
        KDropdownListItemCollection::Ptr m_PrefixItems;
        int m_CurrentPrefix = -1;
        bool m_bError = false;
        bool m_bPrefixMarked = false;
        juce::Label m_ErrorLabel;

    private:
        void _SetHeight(int height);
        void _Mark(KIPEditorWithLabel& field);

        JUCE_DECLARE_NON_COPYABLE(SecondToolbar)
    };

    PopupAdvancedNetworkSettings_PageDevices_Devices(PopupAdvancedNetworkSettings_PageDevices& page, bool toBeAdded);
    ~PopupAdvancedNetworkSettings_PageDevices_Devices() override;

    /** Replaces where devices come from and how addresses are pinged (null: the network model and the ping
        task). Borrowed; must outlive the list. */
    void SetEnvironment(Environment* environment) { m_pEnvironment = environment; }

    void UpdateDeviceArray(bool update);
    void CalcTempDeviceIPAddress(bool fromDevices, bool assign);
    bool _IsAnotherDeviceUsedFixedIP(const juce::String& address, const juce::String& name) const;
    bool GetIPPresenceFromPingResult(const KIP& kip);

    void SetNetworkAddress(const KIP& kip);
    void SetSubnetMask(const KIP& kip);
    void SetGatewayIP(const KIP& kip);
    void SetIPRangeStart(const KIP& kip);
    void SetIPRangeEnd(const KIP& kip);
    void SetManualIPMode(bool on);
    bool IsManualIPModeActive() const;
    KIP GetNetworkAddress() const;
    KIP GetSubnetMask() const;

    /** The instance names that more than one device of the device array announces. */
    juce::StringArray GetSharedNames() const;
    /** The names of the document's device entries that no device of the device array announces. */
    juce::StringArray GetUnlistedNames() const;
    /** Remembers the document's device entries, whose addresses count as taken while their devices are away. */
    void SetDocumentEntryNames(const juce::StringArray& names) { m_DocumentEntryNames = names; }

    /** The address stored for a device name (the page's temporary value), "" when none. */
    juce::String GetStoredAddress(const juce::String& name) const;
    void StoreAddress(const juce::String& name, const juce::String& address);

    void Ping(const juce::String& address);
    /** Re-checks every row (a duplicate shows on both rows). */
    void UpdateAllRows();

    int GetNumRows() override;
    VariableHeightItemBase* RefreshComponentForRow(int row, bool selected, VariableHeightItemBase* existing) override;
    void OnTitleBar_ButtonClick(int buttonId) override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    void resized() override;

    int GetAddressColumnX() const;
    int GetAddressEditorWidth() const;
    bool AnyRowInError() const;
    PopupAdvancedNetworkSettings_DeviceItem* GetRow(int row) const;

    static constexpr int ManualModeButtonId = 1;

    PopupAdvancedNetworkSettings_PageDevices& m_Page;
    juce::String m_SystemName;
    const bool m_bToBeAdded;
    juce::ReferenceCountedArray<NetworkModelDevice> m_DeviceArray;
    juce::ReferenceCountedArray<NetworkModelDevice> m_RowArray;
    NetworkModelPingTask m_PingTask;
    SecondToolbar m_Toolbar;

private:
    Environment& _Env();

    /** Reads the network model and pings through the list's task. */
    class ModelEnvironment : public Environment
    {
    public:
        explicit ModelEnvironment(NetworkModelPingTask& task) : m_Task(task) {}
        juce::Array<CNM::InstanceID> GetActiveNetworkDevices() override;
        NetworkModelDevice::Ptr FindDevice(const CNM::InstanceID& id) override;
        void SortDevices(juce::ReferenceCountedArray<NetworkModelDevice>& devices) override;
        void Ping(const juce::String& address) override;
        bool IsAnswered(const juce::String& address) override;

    private:
        NetworkModelPingTask& m_Task;
    };

    ModelEnvironment m_ModelEnvironment { m_PingTask };
    Environment* m_pEnvironment = nullptr;
    juce::StringArray m_DocumentEntryNames;

    JUCE_DECLARE_NON_COPYABLE(PopupAdvancedNetworkSettings_PageDevices_Devices)
};
