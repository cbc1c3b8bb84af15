/*
 * Records the messages that pass through the engine's network interfaces and shows them as a live
 * table with pause, clear and two filters. While monitoring, the panel is set as monitor on the
 * interfaces; their callbacks work out a device name, apply the filters, append an Event to
 * m_Events and wake m_Relay. The relay renews the name tables when they are old and asks the
 * throttled updater to redraw. m_LogLock guards the events, the hidden lists and the name tables,
 * and must not be held while calling into the model or the interfaces.
 */
#include "tool/diagnostics/Diag_NetworkSpy_MsgLog.h"

#include "network/NetworkModelDevice.h"
#include <algorithm>

#include "document/KHelpers.h"
#include "foundation/MessageBaseClass.h"
#include "foundation/TarvikSettings.h"
#include "network/CNMMsgLookup.h"
#include "network/NetworkModel.h"
#include "network/NetworkModelMessageTypes.h"
#include "protocol/CNMMessageType.h"
#include "protocol/CNMMessages.h"
#include "protocol/CNMMsgDiscovery.h"
#include "protocol/CNMRemoteApp.h"
#include "tool/diagnostics/Diag_TableColumn.h"
#include "widgets/base/MenuFocus.h"
#include "widgets/look/ColourPalette.h"

// _MessageLog compares this text with the names from CNMMsgLookup, so it hides discovery traffic
// only while it is spelled exactly as in that table.
const char* const Diag_NetworkSpy_MsgLog::DiscoveryName = "MT_Discovery";

namespace
{
// Listed in display order, since the constructor appends them one by one. The last three figures
// are width, minimum and maximum: Time is fixed at 80 because all three agree, and a maximum of -1
// means no upper limit.
const Diag_TableColumn kLogColumns[] = {
    { Diag_NetworkSpy_MsgLog::CID_Time, "Time", 80, 80, 80 },
    { Diag_NetworkSpy_MsgLog::CID_Type, "Type", 40, 30, -1 },
    { Diag_NetworkSpy_MsgLog::CID_Size, "Size", 40, 30, -1 },
    { Diag_NetworkSpy_MsgLog::CID_Interface, "Itf", 60, 30, -1 },
    { Diag_NetworkSpy_MsgLog::CID_Message, "Message", 100, 30, -1 },
    { Diag_NetworkSpy_MsgLog::CID_Device, "Device", 80, 30, -1 },
    { Diag_NetworkSpy_MsgLog::CID_Description, "Description", 400, 30, -1 },
};
constexpr int kLogHeaderHeight = 20;
constexpr int kLogBarHeight = 20;
constexpr int kGap = 10;

namespace Texts
{
const char* const unknownDevice = "?";
const char* const messageFilter = "Msg Filter (";
const char* const deviceFilter = "Dev Filter (";
const char* const missingDevices = "Missing devices";
} // namespace Texts

// Null when no settings object exists; callers then work with empty hidden lists and store
// nothing.
juce::PropertiesFile* Settings()
{
    return TarvikSettings::m_pInstance != nullptr ? TarvikSettings::m_pInstance->getUserSettings() : nullptr;
}

juce::String IdName(juce::uint32 stringId)
{
    return CNMMsgLookup::GetGeneralPurposeStringName((int) stringId);
}

juce::String Bracketed(juce::uint32 stringId)
{
    return "[" + IdName(stringId) + "]";
}

juce::String BracketedIndexed(juce::uint32 stringId, juce::uint32 index)
{
    return "[" + IdName(stringId) + "(" + juce::String(index) + ")]";
}

/** Removes every entry of the name, or appends it when absent. */
void Toggle(juce::StringArray& list, const juce::String& name)
{
    // StringArray compares case-sensitively by default, so names that differ only in case are
    // separate entries.
    if (list.contains(name))
        list.removeString(name);
    else
        list.add(name);
}
} // namespace

Diag_NetworkSpy_MsgLog::Diag_NetworkSpy_MsgLog()
    : ThrottledUpdater("Diag_NetworkSpy_MsgLog", TTS_500ms),
      MessageHandler({ NetworkModelMessageTypes::OnConnect, NetworkModelMessageTypes::OnDisconnect,
                       NetworkModelMessageTypes::NetworkAdapterChangeDetectorOnChange })
{
    auto& header = m_Table.getHeader();
    for (const auto& c : kLogColumns)
        header.addColumn(c.header, c.id, c.width, c.minimum, c.maximum);
    // The resizable columns share the width of the table, so the widths above act as proportions
    // rather than as final sizes.
    header.setStretchToFitActive(true);
    m_Table.setHeaderHeight(kLogHeaderHeight);
    addAndMakeVisible(m_Table);

    for (auto* button : { &m_PauseButton, &m_ClearButton, &m_MessageFilterButton, &m_DeviceFilterButton })
    {
        button->addListener(this);
        addAndMakeVisible(button);
    }
    m_CountLabel.setText("0", juce::dontSendNotification);
    addAndMakeVisible(m_CountLabel);
    _UpdateButtonText();
}

Diag_NetworkSpy_MsgLog::~Diag_NetworkSpy_MsgLog()
{
    _SetClosing();
    // Detaching comes before the cancel: a callback that still ran afterwards could trigger the
    // relay again, and its handler would then reach into a destroyed owner.
    StopMonitoring();
    m_Relay.cancelPendingUpdate();
    for (auto* button : { &m_PauseButton, &m_ClearButton, &m_MessageFilterButton, &m_DeviceFilterButton })
        button->removeListener(this);
    CNM::ScopedLock l(m_LogLock);
    m_Events.clear();
}

//==============================================================================
void Diag_NetworkSpy_MsgLog::_Attach(bool attach)
{
    // Without a model there are no interfaces to visit, so attaching and detaching both do
    // nothing.
    auto* model = NetworkModel::m_pInstance;
    if (model == nullptr)
        return;
    auto& interfaces = model->GetEngine().GetInterfaces();
    for (int i = 0; i < interfaces.GetInterfaceCount(); ++i)
    {
        auto* itf = interfaces.GetInterface(i);
        // SetMonitor takes g_NWItfCS, under which every call is made: none is running once it returns.
        if (attach)
            itf->SetMonitor(this);
        else if (itf->GetMonitor() == this)
            itf->SetMonitor(nullptr);
    }
}

// Loads names and filters before attaching, because callbacks may arrive from the moment
// SetMonitor returns. The lock scope ends before _Attach on purpose: SetMonitor waits for
// g_NWItfCS, while a callback already holding g_NWItfCS may be waiting for m_LogLock, so holding
// both here would deadlock.
void Diag_NetworkSpy_MsgLog::StartMonitoring()
{
    RefreshNameTable();
    {
        CNM::ScopedLock l(m_LogLock);
        auto* settings = Settings();
        // Replaces the list instead of adding to it, so a filter change that could not be stored
        // is lost at the next start.
        m_HiddenMessages = SplitHiddenList(
            settings != nullptr ? settings->getValue(TarvikSettings::Keys::DiagnosticsHiddenMessages) : juce::String());
        // Hidden again at every start, but only when absent, so that it does not pile up at each start and save.
        if (! m_HiddenMessages.contains(DiscoveryName))
            m_HiddenMessages.add(DiscoveryName);
        m_HiddenDevices = SplitHiddenList(
            settings != nullptr ? settings->getValue(TarvikSettings::Keys::DiagnosticsHiddenDevices) : juce::String());
    }
    _UpdateButtonText();
    _Attach(true);
    m_Monitoring = true;
}

void Diag_NetworkSpy_MsgLog::StopMonitoring()
{
    // A second call leaves the interfaces alone, so the destructor can call this whether or not
    // monitoring is on.
    if (m_Monitoring)
        _Attach(false);
    m_Monitoring = false;
}

void Diag_NetworkSpy_MsgLog::OnMessage(MessageBaseClass* message)
{
    switch (message->GetTypeId())
    {
        case NetworkModelMessageTypes::OnConnect:
        case NetworkModelMessageTypes::OnDisconnect:
        case NetworkModelMessageTypes::NetworkAdapterChangeDetectorOnChange:
            // The set of interfaces may have changed, so the panel detaches and attaches anew to
            // reach the current ones. The restart also reloads both filters, which means that
            // discovery messages the user had made visible are hidden again. A panel that is not
            // monitoring stays that way.
            if (m_Monitoring)
            {
                StopMonitoring();
                StartMonitoring();
            }
            break;
        default: break;
    }
}

//==============================================================================
void Diag_NetworkSpy_MsgLog::RefreshNameTable()
{
    std::map<CNM::InstanceID, juce::String> byId;
    std::vector<std::pair<KIP, juce::String>> byServerIP;
    const bool hasModel = NetworkModel::m_pInstance != nullptr;
    // Read outside the log lock: the model takes its collection's lock.
    for (auto* device : NetworkModel::GetAllDevices())
    {
        const auto name = device->GetInstanceName();
        // emplace keeps the first entry, so if two devices report the same instance ID, the
        // earlier one in the model's order gives the name.
        byId.emplace(device->GetInstanceID(), name);
        byServerIP.emplace_back(device->GetRemoteServerIP(), name);
    }
    m_NamesRefreshedMs = juce::Time::getMillisecondCounter();
    CNM::ScopedLock l(m_LogLock);
    // Lets _NameOfSender tell "no model at all", shown as an empty cell, from "model present but
    // sender unknown", shown as "?".
    m_HasModel = hasModel;
    m_NamesById = std::move(byId);
    m_NamesByServerIP = std::move(byServerIP);
}

juce::String Diag_NetworkSpy_MsgLog::_NameOfSender(const CNM::InstanceID& sender) const
{
    CNM::ScopedLock l(m_LogLock);
    if (! m_HasModel)
        return {};
    const auto found = m_NamesById.find(sender);
    return found != m_NamesById.end() ? found->second : juce::String(Texts::unknownDevice);
}

// Finds the name in one of two ways. A multicast destination does not identify one device, so the
// target ID inside the message is looked up instead; a unicast destination is parsed as an address
// and compared with the server addresses. Unlike an unknown sender, an unknown destination gives
// an empty name, not "?".
juce::String Diag_NetworkSpy_MsgLog::_NameOfDestination(const CNM::BaseMsg& msg, bool multicast,
                                                        const CNM::String& destination) const
{
    CNM::ScopedLock l(m_LogLock);
    if (multicast)
    {
        const auto found = m_NamesById.find(msg.m_Target);
        return found != m_NamesById.end() ? found->second : juce::String();
    }
    KIP address;
    address.SetFromString(NetworkModelDevice::TextFromDevice(destination));
    // The first match wins: devices that share a server address are all logged under the name of
    // the first in the model's order.
    for (const auto& entry : m_NamesByServerIP)
        if (entry.first.CompareFields(address))
            return entry.second;
    return {};
}

//==============================================================================
void Diag_NetworkSpy_MsgLog::NetworkInterfaceMonitoring_Log(const CNM::NetworkInterface*, const CNM::String&) {}

void Diag_NetworkSpy_MsgLog::NetworkInterfaceMonitoring_UDPReceived(const CNM::NetworkInterface* itf, CNM::BaseMsg* msg,
                                                                    const CNM::InstanceID& sender)
{
    // While paused, the callback returns before any lookup or lock, so the message is not recorded
    // and cannot be recovered on resuming.
    if (m_Capture.load())
        _MessageLog(true, true, false, itf, msg, _NameOfSender(sender));
}

void Diag_NetworkSpy_MsgLog::NetworkInterfaceMonitoring_UDPSent(const CNM::NetworkInterface* itf, CNM::BaseMsg* msg,
                                                                bool multicast, const CNM::String& destination)
{
    // The null test has to be here, as _NameOfDestination takes the message by reference before
    // _MessageLog could check it.
    if (m_Capture.load() && msg != nullptr)
        _MessageLog(false, true, multicast, itf, msg, _NameOfDestination(*msg, multicast, destination));
}

void Diag_NetworkSpy_MsgLog::NetworkInterfaceMonitoring_TCPReceived(const CNM::NetworkInterface* itf,
                                                                    CNM::BaseRemoteApp* app, CNM::BaseMsg* msg)
{
    // A TCP peer carries its own identity, so the name tables are not consulted; without a peer
    // the device stays empty.
    if (m_Capture.load())
        _MessageLog(true, false, false, itf, msg,
                    app != nullptr ? NetworkModelDevice::TextFromDevice(app->GetIdentity().InstanceName) : "");
}

void Diag_NetworkSpy_MsgLog::NetworkInterfaceMonitoring_TCPSend(const CNM::NetworkInterface* itf,
                                                                CNM::BaseRemoteApp* app, CNM::BaseMsg* msg)
{
    if (m_Capture.load())
        _MessageLog(false, false, false, itf, msg,
                    app != nullptr ? NetworkModelDevice::TextFromDevice(app->GetIdentity().InstanceName) : "");
}

// Common end of the four callbacks: filters, builds the event without holding the lock, then
// appends it. The filters act on capture, not on display, so a hidden message is never stored:
// showing its type again brings back no past rows, and hiding a type leaves its existing rows in
// the log.
void Diag_NetworkSpy_MsgLog::_MessageLog(bool received, bool udp, bool multicast, const CNM::NetworkInterface* itf,
                                         CNM::BaseMsg* msg, const juce::String& device)
{
    if (msg == nullptr)
        return;
    const auto name = CNMMsgLookup::GetMsgTypeName(msg->m_TypeWord);
    {
        CNM::ScopedLock l(m_LogLock);
        // A type without a known name cannot be hidden by the message filter, but the device
        // filter still applies to it.
        if ((name.isNotEmpty() && m_HiddenMessages.contains(name)) || m_HiddenDevices.contains(device))
            return;
    }

    auto event = std::make_unique<Event>();
    event->m_Received = received;
    event->m_Time = juce::Time::currentTimeMillis();
    event->m_UDP = udp;
    event->m_Multicast = multicast;
    event->m_Interface =
        itf != nullptr ? NetworkModelDevice::TextFromDevice(itf->GetAdapterFullName()) : juce::String();
    event->m_Message = name;
    // A received message brings its length from the wire; for a sent one the size is computed from
    // its encoding.
    event->m_Size = received ? msg->m_WireLength : msg->GetCodedSize();
    event->m_Device = device;
    event->m_Description = GetDescription(*msg, received);
    {
        CNM::ScopedLock l(m_LogLock);
        // The array takes ownership here and deletes the events it drops. With MaxEvents already
        // stored, the new one makes MaxEvents + 1 and the loop removes index 0, the oldest.
        m_Events.add(event.release());
        while (m_Events.size() > MaxEvents)
            m_Events.remove(0);
    }
    // Callbacks do not touch the table themselves; the async update moves the work to the message
    // thread, and several triggers before it runs merge into one.
    m_Relay.triggerAsyncUpdate();
}

// Picks the detail worth showing for a message type. The dynamic_cast guards against an object
// whose class does not fit its type value; such a message, like a type not listed here, gets an
// empty description.
juce::String Diag_NetworkSpy_MsgLog::GetDescription(CNM::BaseMsg& msg, bool received)
{
    using namespace CNM;
    switch (msg.GetType())
    {
        case MsgType::Discovery:
            // The identity is shown only for incoming discovery messages; for the ones sent from
            // here the description stays empty.
            if (auto* m = dynamic_cast<MsgDiscovery*>(&msg); m != nullptr && received)
                return NetworkModelDevice::TextFromDevice(m->m_Identity.InstanceName);
            return {};
        case MsgType::QueryFileChunk:
            // The offset is printed in hexadecimal: 4096 gives "Offs: 0x1000".
            if (auto* m = dynamic_cast<MsgQueryFileChunk*>(&msg))
                return "Offs: 0x" + juce::String::toHexString((juce::int64) m->m_Offset);
            return {};
        case MsgType::VersionInfoReply:
            if (auto* m = dynamic_cast<MsgVersionInfoReply*>(&msg); m != nullptr && received)
                return "HW " + KHelpers::FormatVersion((juce::uint32)(m->m_VersionInfo >> 32)) + " SW "
                       + KHelpers::FormatVersion((juce::uint32) m->m_VersionInfo);
            return {};
        case MsgType::QueryGeneralPurposeString:
            if (auto* m = dynamic_cast<MsgQueryGeneralPurposeString*>(&msg))
                return Bracketed(m->m_StringID);
            return {};
        case MsgType::GeneralPurposeString:
            if (auto* m = dynamic_cast<MsgGeneralPurposeString*>(&msg))
                return Bracketed(m->m_StringID) + " " + NetworkModelDevice::TextFromDevice(m->m_Text);
            return {};
        case MsgType::GeneralPurposeStringReply:
            if (auto* m = dynamic_cast<MsgGeneralPurposeStringReply*>(&msg))
                return Bracketed(m->m_StringID) + " " + NetworkModelDevice::TextFromDevice(m->m_Text);
            return {};
        case MsgType::QueryIndexedGeneralPurposeString:
            if (auto* m = dynamic_cast<MsgQueryIndexedGeneralPurposeString*>(&msg))
                return BracketedIndexed(m->m_StringID, m->m_Index);
            return {};
        case MsgType::IndexedGeneralPurposeString:
            if (auto* m = dynamic_cast<MsgIndexedGeneralPurposeString*>(&msg))
                return BracketedIndexed(m->m_StringID, m->m_Index) + " "
                       + NetworkModelDevice::TextFromDevice(m->m_Text);
            return {};
        case MsgType::IndexedGeneralPurposeStringReply:
            if (auto* m = dynamic_cast<MsgIndexedGeneralPurposeStringReply*>(&msg))
                return BracketedIndexed(m->m_StringID, m->m_Index) + " "
                       + NetworkModelDevice::TextFromDevice(m->m_Text);
            return {};
        default: return {};
    }
}

//==============================================================================
juce::String Diag_NetworkSpy_MsgLog::GetCellText(const Event& event, int columnId)
{
    switch (columnId)
    {
        case CID_Time:
        {
            // The event keeps milliseconds since 1970; juce::Time converts them to the local time
            // zone here.
            const juce::Time time(event.m_Time);
            return juce::String(time.getHours()) + ":" + juce::String(time.getMinutes()).paddedLeft('0', 2) + ":"
                   + juce::String(time.getSeconds()).paddedLeft('0', 2) + "." + juce::String(time.getMilliseconds());
        }
        case CID_Type:
            // Gives for example "R TCP" or "S UDP(M)". The "(M)" appears only on sent messages,
            // because the receive callback passes false for multicast.
            return juce::String(event.m_Received ? "R " : "S ")
                   + (event.m_UDP ? (event.m_Multicast ? "UDP(M)" : "UDP") : "TCP");
        case CID_Size: return juce::String(event.m_Size);
        case CID_Interface: return event.m_Interface;
        case CID_Message: return event.m_Message;
        case CID_Device: return event.m_Device;
        case CID_Description: return event.m_Description;
        default: return {};
    }
}

// The count can be outdated as soon as the lock is released, since callbacks go on adding and
// trimming; paintCell therefore checks its row again.
int Diag_NetworkSpy_MsgLog::getNumRows()
{
    CNM::ScopedLock l(m_LogLock);
    return m_Events.size();
}

void Diag_NetworkSpy_MsgLog::paintRowBackground(juce::Graphics& g, int rowNumber, int, int, bool rowIsSelected)
{
    g.fillAll(findColour(rowIsSelected        ? CPID_SelectedWidgetOptionContent_Bkg
                         : rowNumber % 2 == 0 ? CPID_WidgetOptionContent_Bkg0
                                              : CPID_WidgetOptionContent_Bkg1));
}

void Diag_NetworkSpy_MsgLog::paintCell(juce::Graphics& g, int rowNumber, int columnId, int width, int height,
                                       bool rowIsSelected)
{
    // Held for the whole paint, so that a callback trimming the log cannot delete the event while
    // its text is being drawn.
    CNM::ScopedLock l(m_LogLock);
    // OwnedArray returns null for an index out of range, which happens when the log was cleared
    // after the table last counted its rows.
    const auto* event = m_Events[rowNumber];
    if (event == nullptr)
        return;
    auto colour = findColour(rowIsSelected ? CPID_SelectedWidgetOptionContent_Fg : CPID_WidgetOptionContent_Fg);
    if (columnId == CID_Type)
        colour = event->m_Received ? (event->m_UDP ? juce::Colours::green : juce::Colours::lightgreen)
                                   : (event->m_UDP ? juce::Colours::red : juce::Colours::orange);
    g.setColour(colour);
    g.drawText(GetCellText(*event, columnId), 2, 0, width - 4, height, juce::Justification::centredLeft, true);
}

void Diag_NetworkSpy_MsgLog::Relay::handleAsyncUpdate()
{
    // Outside every throttle pass: the model's collection lock is taken here, never under the throttle's lock.
    const auto now = juce::Time::getMillisecondCounter();
    // Limits how often the model is walked: under heavy traffic the relay fires often, but the
    // names are renewed only once NameRefreshMs has passed.
    if (now - m_Owner.m_NamesRefreshedMs >= NameRefreshMs)
        m_Owner.RefreshNameTable();
    m_Owner.TriggerUpdate();
}

void Diag_NetworkSpy_MsgLog::HandleThrottleUpdater()
{
    // updateContent calls back into getNumRows, which takes m_LogLock again on the same thread, so
    // this lock has to be recursive.
    CNM::ScopedLock l(m_LogLock);
    m_Table.updateContent();
    // Keeps the newest message in view; the test avoids asking for row -1 when the log is empty.
    if (m_Events.size() > 0)
        m_Table.scrollToEnsureRowIsOnscreen(m_Events.size() - 1);
    m_CountLabel.setText(juce::String(m_Events.size()), juce::dontSendNotification);
    // In a full log the row count stays the same while the events move up a row, so the visible
    // cells need repainting even though the size did not change.
    repaint();
}

// Returns copies, so the caller can read them without the lock while logging goes on.
std::vector<Diag_NetworkSpy_MsgLog::Event> Diag_NetworkSpy_MsgLog::GetEvents() const
{
    CNM::ScopedLock l(m_LogLock);
    std::vector<Event> events;
    for (const auto* event : m_Events)
        events.push_back(*event);
    return events;
}

juce::StringArray Diag_NetworkSpy_MsgLog::GetHiddenMessages() const
{
    CNM::ScopedLock l(m_LogLock);
    return m_HiddenMessages;
}

juce::StringArray Diag_NetworkSpy_MsgLog::GetHiddenDevices() const
{
    CNM::ScopedLock l(m_LogLock);
    return m_HiddenDevices;
}

//==============================================================================
void Diag_NetworkSpy_MsgLog::_UpdateButtonText()
{
    // The figures count hidden names, not dropped messages: with only discovery hidden the button
    // reads "Msg Filter (1)". They are copied under the lock and the buttons are set after it is
    // released.
    int messages, devices;
    {
        CNM::ScopedLock l(m_LogLock);
        messages = m_HiddenMessages.size();
        devices = m_HiddenDevices.size();
    }
    m_MessageFilterButton.setButtonText(Texts::messageFilter + juce::String(messages) + ")");
    m_DeviceFilterButton.setButtonText(Texts::deviceFilter + juce::String(devices) + ")");
}

// Makes one settings string in which a comma can only be a separator. The percent sign must be
// escaped first: "a,b" becomes "a%2Cb", whereas the reverse order would escape the new percent
// sign as well and give "a%252Cb".
juce::String Diag_NetworkSpy_MsgLog::JoinHiddenList(const juce::StringArray& names)
{
    juce::StringArray escaped;
    for (const auto& name : names)
        escaped.add(name.replace("%", "%25").replace(",", "%2C"));
    return escaped.joinIntoString(",");
}

juce::StringArray Diag_NetworkSpy_MsgLog::SplitHiddenList(const juce::String& text)
{
    juce::StringArray names;
    if (text.isEmpty())
        return names;
    // Undoes the escapes in reverse order. A name "50%2C" is stored as "50%252C"; replacing "%2C"
    // first finds nothing and "%25" then restores "50%2C". The other way round would end in "50,".
    for (const auto& token : juce::StringArray::fromTokens(text, ",", ""))
        names.add(token.replace("%2C", ",").replace("%25", "%"));
    return names;
}

void Diag_NetworkSpy_MsgLog::_StoreHiddenList(const char* key, const juce::StringArray& names)
{
    if (auto* settings = Settings())
    {
        settings->setValue(key, JoinHiddenList(names));
        settings->saveIfNeeded();
    }
}

void Diag_NetworkSpy_MsgLog::ToggleHiddenMessage(const juce::String& name)
{
    // The list is copied under the lock and saved after it, so the callbacks do not have to wait
    // for the settings file to be written.
    juce::StringArray hidden;
    {
        CNM::ScopedLock l(m_LogLock);
        Toggle(m_HiddenMessages, name);
        hidden = m_HiddenMessages;
    }
    _UpdateButtonText();
    _StoreHiddenList(TarvikSettings::Keys::DiagnosticsHiddenMessages, hidden);
}

void Diag_NetworkSpy_MsgLog::ToggleHiddenDevice(const juce::String& name)
{
    juce::StringArray hidden;
    {
        CNM::ScopedLock l(m_LogLock);
        Toggle(m_HiddenDevices, name);
        hidden = m_HiddenDevices;
    }
    _UpdateButtonText();
    _StoreHiddenList(TarvikSettings::Keys::DiagnosticsHiddenDevices, hidden);
}

juce::PopupMenu Diag_NetworkSpy_MsgLog::BuildMessageFilterMenu() const
{
    // The order the developers know from the menu: ids by their slot modulo 101, the later id first in a slot.
    std::vector<std::pair<int, juce::String>> entries(CNMMsgLookup::GetMsgLookupTable().begin(),
                                                      CNMMsgLookup::GetMsgLookupTable().end());
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        // For example 3, 104 and 205 all fall into slot 3 and appear as 205, 104, 3, ahead of id 4
        // in slot 4.
        return a.first % 101 != b.first % 101 ? a.first % 101 < b.first % 101 : a.first > b.first;
    });
    juce::PopupMenu menu;
    CNM::ScopedLock l(m_LogLock);
    for (const auto& entry : entries)
        menu.addItem(entry.first, entry.second, true, ! m_HiddenMessages.contains(entry.second));
    return menu;
}

// Fills `names` in step with the menu: item id n stands for names[n - 1]. Ids start at 1 because a
// dismissed menu reports 0. The devices are read before the lock is taken, which keeps m_LogLock
// out of the model's own locking.
juce::PopupMenu Diag_NetworkSpy_MsgLog::BuildDeviceFilterMenu(juce::StringArray& names) const
{
    names.clear();
    for (auto* device : NetworkModel::GetAllDevices())
        names.add(device->GetInstanceName());
    const int online = names.size();

    juce::PopupMenu menu;
    CNM::ScopedLock l(m_LogLock);
    for (int i = 0; i < online; ++i)
        menu.addItem(i + 1, names[i], true, ! m_HiddenDevices.contains(names[i]));
    menu.addSeparator();
    menu.addSectionHeader(Texts::missingDevices);
    for (const auto& hidden : m_HiddenDevices)
        if (! names.contains(hidden))
        {
            names.add(hidden);
            menu.addItem(names.size(), hidden, true, false);
        }
    return menu;
}

void Diag_NetworkSpy_MsgLog::buttonClicked(juce::Button* button)
{
    if (button == &m_PauseButton)
    {
        const bool capture = ! m_Capture.load();
        m_Capture = capture;
        m_PauseButton.setToggleState(capture, juce::dontSendNotification);
    }
    else if (button == &m_ClearButton)
    {
        {
            CNM::ScopedLock l(m_LogLock);
            m_Events.clear();
        }
        TriggerUpdate();
    }
    else if (button == &m_MessageFilterButton)
    {
        // The menu is asynchronous and the panel may be gone before a choice is made; the
        // SafePointer then turns null.
        juce::Component::SafePointer<Diag_NetworkSpy_MsgLog> self(this);
        BuildMessageFilterMenu().showMenuAsync(juce::PopupMenu::Options().withTargetComponent(button), [self](int id) {
            ReturnFocusAfterMenu(self);
            if (self != nullptr && id != 0)
                self->ToggleHiddenMessage(CNMMsgLookup::GetMsgTypeName(id));
        });
    }
    else if (button == &m_DeviceFilterButton)
    {
        juce::StringArray names;
        auto menu = BuildDeviceFilterMenu(names);
        juce::Component::SafePointer<Diag_NetworkSpy_MsgLog> self(this);
        // `names` is captured by value: this function has returned by the time the user chooses,
        // and the id must be resolved against the list the menu was built from.
        menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(button), [self, names](int id) {
            ReturnFocusAfterMenu(self);
            if (self != nullptr && id > 0 && id <= names.size())
                self->ToggleHiddenDevice(names[id - 1]);
        });
    }
}

void Diag_NetworkSpy_MsgLog::resized()
{
    int x = 0;
    // Places the controls from left to right with a gap after each, so the order of the calls is
    // the order on screen: they start at 0, 90, 180, 290 and 400.
    const auto place = [&x](juce::Component& c, int width) {
        c.setBounds(x, 0, width, kLogBarHeight);
        x += width + kGap;
    };
    place(m_PauseButton, 80);
    place(m_ClearButton, 80);
    place(m_MessageFilterButton, 100);
    place(m_DeviceFilterButton, 100);
    place(m_CountLabel, 100);
    // The clamp keeps the table height from going negative when the panel is lower than the button
    // bar.
    m_Table.setBounds(0, kLogBarHeight, getWidth(), juce::jmax(0, getHeight() - kLogBarHeight));
}
