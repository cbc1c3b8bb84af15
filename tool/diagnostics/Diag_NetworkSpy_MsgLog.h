#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <map>
#include <vector>

#include "foundation/KIP.h"
#include "foundation/MessageHandler.h"
#include "foundation/ThrottledUpdater.h"
#include "protocol/CNMCriticalSection.h"
#include "protocol/CNMNetworkInterface.h"

/** The lower panel of "Network": the protocol messages sent and received on the engine's interfaces, the last
    100, with time, transport, size, interface, type, peer device and a short description. Message types and
    devices can be hidden; both lists live in the user settings.
    The engine calls the monitoring operations on its sending and receiving threads while it holds g_NWItfCS, so
    they take only the log lock and never reach into the network model: device names come from a name table
    that the message thread copies from the model. Everything else runs on the message thread. */
class Diag_NetworkSpy_MsgLog : public juce::Component,
                               public CNM::NetworkInterface::MonitoringListener,
                               public ThrottledUpdater,
                               public juce::TableListBoxModel,
                               public juce::Button::Listener,
                               public MessageHandler
{
public:
    enum ColumnIds
    {
        CID_Time = 1,
        CID_Type,
        CID_Size,
        CID_Interface,
        CID_Message,
        CID_Device,
        CID_Description
    };

    static constexpr int MaxEvents = 100;
    static constexpr juce::uint32 NameRefreshMs = 500;
    /** Always hidden again at each start: the discovery chatter would drown everything else. */
    static const char* const DiscoveryName;

    struct Event
    {
        bool m_Received = false;
        juce::int64 m_Time = 0; // wall clock, milliseconds since the epoch
        bool m_UDP = false;
        bool m_Multicast = false;
        juce::String m_Interface;
        juce::String m_Message;
        juce::int32 m_Size = 0;
        juce::String m_Device;
        juce::String m_Description;
    };

    Diag_NetworkSpy_MsgLog();
    ~Diag_NetworkSpy_MsgLog() override;

    /** Loads the hidden lists from the settings and attaches to every interface of the engine. */
    void StartMonitoring();
    /** Detaches from every interface of the engine; the events stay. */
    void StopMonitoring();
    bool IsMonitoring() const noexcept { return m_Monitoring; }
    bool IsCapturing() const noexcept { return m_Capture.load(); }

    // CNM::NetworkInterface::MonitoringListener: engine threads, g_NWItfCS held
    void NetworkInterfaceMonitoring_Log(const CNM::NetworkInterface* itf, const CNM::String& text) override;
    void NetworkInterfaceMonitoring_UDPReceived(const CNM::NetworkInterface* itf, CNM::BaseMsg* msg,
                                                const CNM::InstanceID& sender) override;
    void NetworkInterfaceMonitoring_UDPSent(const CNM::NetworkInterface* itf, CNM::BaseMsg* msg, bool multicast,
                                            const CNM::String& destination) override;
    void NetworkInterfaceMonitoring_TCPReceived(const CNM::NetworkInterface* itf, CNM::BaseRemoteApp* app,
                                                CNM::BaseMsg* msg) override;
    void NetworkInterfaceMonitoring_TCPSend(const CNM::NetworkInterface* itf, CNM::BaseRemoteApp* app,
                                            CNM::BaseMsg* msg) override;

    void HandleThrottleUpdater() override;
    void buttonClicked(juce::Button* button) override;
    void OnMessage(MessageBaseClass* message) override;

    int getNumRows() override;
    void paintRowBackground(juce::Graphics& g, int rowNumber, int width, int height, bool rowIsSelected) override;
    void paintCell(juce::Graphics& g, int rowNumber, int columnId, int width, int height, bool rowIsSelected) override;
    juce::Component* refreshComponentForCell(int, int, bool, juce::Component*) override { return nullptr; }

    void resized() override;

    /** The description of a message by its type; `received` tells the direction. */
    static juce::String GetDescription(CNM::BaseMsg& msg, bool received);
    /** A cell's text. */
    static juce::String GetCellText(const Event& event, int columnId);

    /** A copy of the events, oldest first. */
    std::vector<Event> GetEvents() const;
    juce::StringArray GetHiddenMessages() const;
    juce::StringArray GetHiddenDevices() const;

    /** The filter menus' choices: hides a shown name or shows a hidden one (every entry of it), updates the
        button and stores the list. */
    void ToggleHiddenMessage(const juce::String& name);
    void ToggleHiddenDevice(const juce::String& name);
    /** The message-type menu: one item per known type, ticked while shown. */
    juce::PopupMenu BuildMessageFilterMenu() const;
    /** The device menu: the devices of the model, then the hidden names of devices not online. `names` receives
        the name of each item id - 1. */
    juce::PopupMenu BuildDeviceFilterMenu(juce::StringArray& names) const;

    /** The settings text of a hidden list and back; a name holding "," or "%" survives the round trip. */
    static juce::String JoinHiddenList(const juce::StringArray& names);
    static juce::StringArray SplitHiddenList(const juce::String& text);

    /** Copies the device names from the network model; the monitoring operations read only this copy. Done at
        each start and, while messages come, at most every NameRefreshMs. */
    void RefreshNameTable();

    juce::TableListBox& GetTable() noexcept { return m_Table; }
    juce::TextButton& GetPauseButton() noexcept { return m_PauseButton; }
    juce::TextButton& GetClearButton() noexcept { return m_ClearButton; }
    juce::TextButton& GetMessageFilterButton() noexcept { return m_MessageFilterButton; }
    juce::TextButton& GetDeviceFilterButton() noexcept { return m_DeviceFilterButton; }
    juce::Label& GetCountLabel() noexcept { return m_CountLabel; }

private:
    void _MessageLog(bool received, bool udp, bool multicast, const CNM::NetworkInterface* itf, CNM::BaseMsg* msg,
                     const juce::String& device);
    void _UpdateButtonText();
    void _Attach(bool attach);
    void _StoreHiddenList(const char* key, const juce::StringArray& names);

    juce::String _NameOfSender(const CNM::InstanceID& sender) const;
    juce::String _NameOfDestination(const CNM::BaseMsg& msg, bool multicast, const CNM::String& destination) const;

    juce::TableListBox m_Table { {}, this };
    juce::TextButton m_PauseButton { "Pause" }, m_ClearButton { "Clear" };
    juce::TextButton m_MessageFilterButton, m_DeviceFilterButton;
    juce::Label m_CountLabel;

    mutable CNM::CriticalSection m_LogLock; // guards m_Events, both hidden lists and the name table
    juce::OwnedArray<Event> m_Events;       // oldest first
    juce::StringArray m_HiddenMessages, m_HiddenDevices;

    // The name table: the model's devices as the message thread last saw them.
    bool m_HasModel = false;
    std::map<CNM::InstanceID, juce::String> m_NamesById;
    std::vector<std::pair<KIP, juce::String>> m_NamesByServerIP; // the model's order

    /** Hands a logged message to the message thread, which then triggers the throttled refresh: the throttle's
        registry lock is never taken under g_NWItfCS, where the message thread could wait the other way round. */
    class Relay : public juce::AsyncUpdater
    {
    public:
        explicit Relay(Diag_NetworkSpy_MsgLog& owner) : m_Owner(owner) {}
        ~Relay() override { cancelPendingUpdate(); }
        void handleAsyncUpdate() override;

    private:
        Diag_NetworkSpy_MsgLog& m_Owner;
    };

    Relay m_Relay { *this };
    juce::uint32 m_NamesRefreshedMs = 0;  // millisecond counter of the last name-table copy; message thread
    bool m_Monitoring = false;            // message thread
    std::atomic<bool> m_Capture { true }; // written on the message thread, read by the engine's threads

    JUCE_DECLARE_NON_COPYABLE(Diag_NetworkSpy_MsgLog)
};
