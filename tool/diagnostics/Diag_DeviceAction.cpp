/*
 * Turns the panel's choosers into one request to a remote device and logs what comes back.
 * Choosing a device moves the listener registration to it and rebuilds the command and id lists
 * for its type; choosing a command shows the matching id row, hint and payload editor. Send takes
 * a snapshot of the controls, checks it, asks for confirmation where the request needs one, then
 * stamps the time and queues the message. Replies from the engine are matched to the selected
 * device, timed against that stamp and appended to the log, while a message-thread timer reports a
 * missing answer.
 */
#include "tool/diagnostics/Diag_DeviceAction.h"

#include <array>
#include <initializer_list>
#include <iterator>
#include <utility>

#include "document/KHelpers.h"
#include "network/CNMMsgLookup.h"
#include "network/GeneralPurposeStringIds.h"
#include "foundation/KIP.h"
#include "network/NetworkModel.h"
#include "network/NetworkModelMessageTypes.h"
#include "protocol/CNMMessages.h"

namespace
{
namespace Texts
{
const char* const Device = "Device: ";
const char* const Command = "Command: ";
const char* const RefreshList = "Refresh device list";
const char* const RefreshTooltip = "The device list is not automatically updated since we need to keep the command "
                                   "panel even the device disappear.";
const char* const Send = "Send";
const char* const GeneralPurposeString = "General Purpose String: ";
const char* const MemberIndex = "Member index: ";
const char* const NetworkSettingsHint = "{0|1},{ip address},{subnet mask},{default gateway}";
const char* const NoData = "[No data needed]";
const char* const Timeout = "TIMEOUT";
// Completed with NetworkSettingsHint when a payload is refused, so the log line shows the expected
// format.
const char* const Refused = "Not sent: the network settings must read ";
const char* const ConfirmTitle = "Device Actions";
const char* const Cancel = "Cancel";
} // namespace Texts

/** One entry of an id list; listed for every device type when `types` holds none (zeros are unused slots). */
struct IdEntry
{
    // The name is only what the list displays; the id is what gets sent. They may differ, as for
    // GPSID_RLN_CurrentInterconnectPatch, which stands for GPSID_RLN_InterconnectPatch.
    const char* name;
    int id;
    // Fill from the first slot: a zero there marks the entry as unrestricted, whatever the later
    // slots hold. { 78 } becomes { 78, 0, 0, 0 } and matches type 78 alone.
    std::array<int, 4> types;
};

// Ids offered for a plain send. An entry that changes the device in a disruptive way also needs a
// case in _ConfirmationFor, otherwise it leaves without a question.
const IdEntry kSendIds[] = {
    { "GPSID_NetworkSettings", GPSID_NetworkSettings, {} },
    { "GPSID_RLN_Identify", GPSID_RLN_Identify, {} },
    { "GPSID_RLN_RestoreFactoryConfig", GPSID_RLN_RestoreFactoryConfig, {} },
    { "GPSID_RLN_CurrentRole", GPSID_RLN_CurrentRole, {} },
    { "GPSID_RLN_CurrentIOSetting", GPSID_RLN_CurrentIOSetting, {} },
    { "GPSID_RLN_CurrentAlternateIOSetting0", GPSID_RLN_CurrentAlternateIOSetting0, { 77, 79, 80, 84 } },
    { "GPSID_RLN_ResetLocalChanges", GPSID_RLN_ResetLocalChanges, {} },
    { "GPSID_RLN_CurrentInterconnectPatch", GPSID_RLN_InterconnectPatch, { 77, 84 } },
};

const IdEntry kQueryIds[] = {
    { "GPSID_DeviceName", GPSID_DeviceName, {} },
    { "GPSID_NetworkSettings", GPSID_NetworkSettings, {} },
    { "GPSID_RLN_CurrentRole", GPSID_RLN_CurrentRole, {} },
    { "GPSID_RLN_CurrentIOSetting", GPSID_RLN_CurrentIOSetting, {} },
    { "GPSID_RLN_CurrentAlternateIOSetting0", GPSID_RLN_CurrentAlternateIOSetting0, { 77, 79, 80, 84 } },
    { "GPSID_RLN_SupportData", GPSID_RLN_SupportData, {} },
    { "GPSID_RLN_DaisyChain", GPSID_RLN_DaisyChain, { 78 } },
    { "GPSID_RLN_CurrentInterconnectPatch", GPSID_RLN_InterconnectPatch, { 77, 84 } },
    { "GPSID_RLN_CurrentInterconnectState", GPSID_RLN_CurrentInterconnectState, { 77, 84 } },
    { "GPSID_RLN_UpTime", GPSID_RLN_UpTime, {} },
};

// The two indexed tables are loaded once, with device type 0, so an entry restricted to certain
// types would never be listed from here.
const IdEntry kIndexedSendIds[] = {
    { "GPSID_RLN_CurrentRole", GPSID_RLN_CurrentRole, {} },
    { "GPSID_RLN_CurrentIOSetting", GPSID_RLN_CurrentIOSetting, {} },
    { "GPSID_RLN_DisconnectUser", GPSID_RLN_DisconnectUser, {} },
};

const IdEntry kIndexedQueryIds[] = {
    { "GPSID_RLN_CurrentRole", GPSID_RLN_CurrentRole, {} },
    { "GPSID_RLN_CurrentIOSetting", GPSID_RLN_CurrentIOSetting, {} },
    { "GPSID_RLN_CurrentUser", GPSID_RLN_CurrentUser, {} },
    { "GPSID_RLN_CurrentClientName", GPSID_RLN_CurrentClientName, {} },
};

struct CommandEntry
{
    int id;
    const char* text;
    // Keeps the indexed commands away from other device types, for which the member chooser stays
    // empty.
    bool type79Only;
};

const CommandEntry kCommands[] = {
    { Diag_DeviceAction::Cmd_GetVersions, "Get versions", false },
    { Diag_DeviceAction::Cmd_Reset, "Reset", false },
    { Diag_DeviceAction::Cmd_SendGPS, "Send General Purpose String", false },
    { Diag_DeviceAction::Cmd_QueryGPS, "Query General Purpose String", false },
    { Diag_DeviceAction::Cmd_SendIndexedGPS, "Send Indexed General Purpose String", true },
    { Diag_DeviceAction::Cmd_QueryIndexedGPS, "Query Indexed General Purpose String", true },
};

struct HintEntry
{
    int id;
    const char* text;
};

// An id without an entry gets the "[No data needed]" hint, so a new sendable id that takes a
// payload needs a line here.
const HintEntry kHints[] = {
    { GPSID_NetworkSettings, Texts::NetworkSettingsHint },
    { GPSID_RLN_CurrentRole, "Role name" },
    { GPSID_RLN_CurrentIOSetting, "I/O Settings name" },
    { GPSID_RLN_InterconnectPatch, "Morvek Connect Patch name" },
    { GPSID_RLN_CurrentAlternateIOSetting0, "Sys I/O Settings name" },
};

// Indexed directly by the numeric presence status, so the order must follow the enum's values:
// status 2 reads "PS_Lost1st".
const char* const kPresenceNames[] = { "PS_PresenceRestored", "PS_Present", "PS_Lost1st", "PS_Lost",
                                       "PS_Dead1st",          "PS_Dead" };

constexpr int kDeviceType79 = 79;
constexpr int kMemberCount = 4;
// Added to a member number to get its string index: members 0 to 3 become 4 to 7.
constexpr int kMemberIndexOffset = 4;
constexpr int kRowHeight = 20;
constexpr int kLabelWidth = 150;
constexpr int kChooserWidth = 300;
constexpr int kButtonWidth = 100;

// Uses the string ids themselves as item ids, so getSelectedId() later yields the id to send, with
// 0 meaning that nothing is chosen. The old selection is dropped without a notification, so
// callers must refresh whatever depends on it.
void FillIdList(juce::ComboBox& box, const IdEntry* entries, size_t count, int deviceType)
{
    box.clear(juce::dontSendNotification);
    for (size_t i = 0; i < count; ++i)
    {
        const auto& e = entries[i];
        // With types { 77, 84 } the first slot is not zero, so the entry starts unlisted and is
        // added for device type 77 or 84 only.
        bool listed = e.types[0] == 0;
        for (int type : e.types)
            listed = listed || (type != 0 && type == deviceType);
        if (listed)
            box.addItem(e.name, e.id);
    }
}

void SetUpLabel(juce::Label& label, const juce::String& text)
{
    label.setText(text, juce::dontSendNotification);
    label.setJustificationType(juce::Justification::centredRight);
}
} // namespace

//==============================================================================
Diag_DeviceAction::ReplyLog::ReplyLog() : juce::ListBox("Diag_DeviceAction::ReplyLog")
{
    setModel(this);
    setRowHeight(18);
}

// The model and updater bases are destroyed before the ListBox base, so the list must let go of
// its model here, and no queued update may remain.
Diag_DeviceAction::ReplyLog::~ReplyLog()
{
    cancelPendingUpdate();
    setModel(nullptr);
}

void Diag_DeviceAction::ReplyLog::Add(const juce::String& text)
{
    {
        const CNM::ScopedLock sl(m_LogLock);
        m_Lines.add(text);
        // Trims from the front: with 1001 lines one is removed, and the newest 1000 stay in order.
        if (m_Lines.size() > MaxLines)
            m_Lines.removeRange(0, m_Lines.size() - MaxLines);
    }
    // Moves the list refresh to the message thread; several calls before it runs collapse into one
    // update.
    triggerAsyncUpdate();
}

void Diag_DeviceAction::ReplyLog::Clear()
{
    {
        const CNM::ScopedLock sl(m_LogLock);
        m_Lines.clear();
    }
    triggerAsyncUpdate();
}

// Returns a copy made under the lock, so the caller can read it while other threads go on adding
// lines.
juce::StringArray Diag_DeviceAction::ReplyLog::GetLines() const
{
    const CNM::ScopedLock sl(m_LogLock);
    return m_Lines;
}

int Diag_DeviceAction::ReplyLog::getNumRows()
{
    const CNM::ScopedLock sl(m_LogLock);
    return m_Lines.size();
}

void Diag_DeviceAction::ReplyLog::paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool)
{
    juce::String text;
    {
        // Holds the lock only for the copy, not for the drawing. If the log was cleared since the
        // list last counted its rows, the out-of-range index gives an empty string.
        const CNM::ScopedLock sl(m_LogLock);
        text = m_Lines[row];
    }
    g.setColour(juce::Colours::white);
    g.drawText(text, 10, 0, juce::jmax(0, width - 20), height, juce::Justification::centredLeft, true);
}

void Diag_DeviceAction::ReplyLog::handleAsyncUpdate()
{
    updateContent();
    scrollToEnsureRowIsOnscreen(getNumRows() - 1);
    // At MaxLines the row count no longer changes although the texts move up a row, so the visible
    // rows must be redrawn explicitly.
    repaint();
}

//==============================================================================
Diag_DeviceAction::Diag_DeviceAction() : MessageHandler({ NetworkModelMessageTypes::CNMRemoteAppVersionInfoReply })
{
    SetUpLabel(m_DeviceLabel, Texts::Device);
    SetUpLabel(m_CommandLabel, Texts::Command);
    for (auto* label : { &m_SendIdLabel, &m_QueryIdLabel, &m_IndexedSendIdLabel, &m_IndexedQueryIdLabel })
        SetUpLabel(*label, Texts::GeneralPurposeString);
    SetUpLabel(m_MemberLabel, Texts::MemberIndex);
    m_HintLabel.setJustificationType(juce::Justification::centredLeft);

    m_RefreshButton.setButtonText(Texts::RefreshList);
    m_RefreshButton.setTooltip(Texts::RefreshTooltip);
    m_SendButton.setButtonText(Texts::Send);

    // These lists do not depend on the device, unlike the plain send and query lists, which
    // _OnDeviceChosen refills for each chosen type.
    FillIdList(m_IndexedSendIdList, kIndexedSendIds, std::size(kIndexedSendIds), 0);
    FillIdList(m_IndexedQueryIdList, kIndexedQueryIds, std::size(kIndexedQueryIds), 0);

    for (auto* c :
         std::initializer_list<juce::Component*> { &m_DeviceLabel, &m_DeviceChooser, &m_RefreshButton, &m_CommandLabel,
                                                   &m_CommandChooser, &m_SendButton, &m_ReplyLog })
        addAndMakeVisible(c);
    // Added hidden: _OnCommandChosen and _UpdateHint show the ones that the chosen command needs.
    for (auto* c : std::initializer_list<juce::Component*> {
             &m_SendIdLabel, &m_SendIdList, &m_QueryIdLabel, &m_QueryIdList, &m_IndexedSendIdLabel,
             &m_IndexedSendIdList, &m_IndexedQueryIdLabel, &m_IndexedQueryIdList, &m_MemberLabel, &m_MemberChooser,
             &m_HintLabel, &m_PayloadEditor })
        addChildComponent(c);
    for (auto* box : { &m_DeviceChooser, &m_CommandChooser, &m_SendIdList, &m_QueryIdList, &m_IndexedSendIdList,
                       &m_IndexedQueryIdList, &m_MemberChooser })
        box->addListener(this);
    m_RefreshButton.addListener(this);
    m_SendButton.addListener(this);
    _UpdateSendButton();
}

Diag_DeviceAction::~Diag_DeviceAction()
{
    stopTimer();
    NetworkModelDevice::Ptr selected;
    {
        const CNM::ScopedLock sl(m_DeviceLock);
        // Emptying the selection first makes _LogResponse drop replies that still arrive before
        // the listener is removed.
        selected = std::move(m_pSelectedDevice);
        m_Devices.clear();
    }
    // Outside the device lock: the engine holds the application's listener lock while it calls us, and the
    // removal waits for such a call to end.
    if (selected != nullptr)
        selected->GetRemoteApp()->RemoveListener(this);
}

// Hands out a counted reference taken under the lock, so the device stays alive for the caller
// even if another one is chosen meanwhile.
NetworkModelDevice::Ptr Diag_DeviceAction::GetSelectedDevice() const
{
    const CNM::ScopedLock sl(m_DeviceLock);
    return m_pSelectedDevice;
}

void Diag_DeviceAction::StartMonitoring()
{
    _UpdateDeviceList();
}

// Releases the references taken by _UpdateDeviceList. The selected device has its own reference
// and keeps its listener until another choice or the destructor.
void Diag_DeviceAction::StopMonitoring()
{
    const CNM::ScopedLock sl(m_DeviceLock);
    m_Devices.clear();
}

void Diag_DeviceAction::_UpdateDeviceList()
{
    // Fetched before the device lock is taken, in keeping with the rule that the engine is not
    // called under it.
    auto devices = NetworkModel::GetAllDevices();
    NetworkModelDevice::Ptr selected;
    {
        const CNM::ScopedLock sl(m_DeviceLock);
        m_Devices = devices;
        selected = m_pSelectedDevice;
    }
    m_DeviceChooser.clear(juce::dontSendNotification);
    // Item ids are list positions plus one, because 0 means no selection; _OnDeviceChosen
    // subtracts the one again. Chooser and m_Devices must therefore come from the same snapshot.
    for (int i = 0; i < devices.size(); ++i)
        m_DeviceChooser.addItem(devices[i]->GetInstanceName(), i + 1);
    // A selected device that is gone from the list leaves the chooser blank but remains selected,
    // so its command panel and log stay while Send is disabled. Restoring the selection silently
    // avoids _OnDeviceChosen, which would clear the log.
    const int position = selected != nullptr ? devices.indexOf(selected.get()) : -1;
    if (position >= 0)
        m_DeviceChooser.setSelectedId(position + 1, juce::dontSendNotification);
    _UpdateSendButton();
}

void Diag_DeviceAction::comboBoxChanged(juce::ComboBox* box)
{
    if (box == &m_DeviceChooser)
        _OnDeviceChosen();
    else if (box == &m_CommandChooser)
        _OnCommandChosen();
    else if (box != &m_MemberChooser)
        _UpdateHint();
    // Runs after the branches above, since they change the selections that decide whether Send is
    // enabled. A new member changes nothing else.
    _UpdateSendButton();
}

void Diag_DeviceAction::_OnDeviceChosen()
{
    m_ReplyLog.Clear();
    NetworkModelDevice::Ptr previous, chosen;
    {
        const CNM::ScopedLock sl(m_DeviceLock);
        previous = std::move(m_pSelectedDevice);
        // A blank chooser gives index -1, for which the array returns null, so the selection
        // becomes empty.
        chosen = m_Devices[m_DeviceChooser.getSelectedId() - 1];
        m_pSelectedDevice = chosen;
    }
    // The engine is called with no lock of ours held; answers meanwhile are filtered by the selected device.
    if (previous != nullptr && previous != chosen)
        previous->GetRemoteApp()->RemoveListener(this);
    // With no device the command and id lists keep their content; comboBoxChanged then disables
    // Send.
    if (chosen == nullptr)
        return;
    // Choosing the same device again, for example after it was missing from a refresh, keeps the
    // existing registration.
    if (chosen != previous)
        chosen->GetRemoteApp()->AddListener(this);

    const int type = chosen->m_DeviceType;
    m_CommandChooser.clear(juce::dontSendNotification);
    for (const auto& c : kCommands)
        if (! c.type79Only || type == kDeviceType79)
            m_CommandChooser.addItem(c.text, c.id);
    m_MemberChooser.clear(juce::dontSendNotification);
    // Member m gets item id m + 1 and shows its string index, so member 2 reads "2 (GPSID Index =
    // 6)". Member 0 is preselected so that an indexed command has a valid index at once.
    if (type == kDeviceType79)
    {
        for (int m = 0; m < kMemberCount; ++m)
            m_MemberChooser.addItem(juce::String(m) + " (GPSID Index = " + juce::String(m + kMemberIndexOffset) + ")",
                                    m + 1);
        m_MemberChooser.setSelectedId(1, juce::dontSendNotification);
    }
    FillIdList(m_SendIdList, kSendIds, std::size(kSendIds), type);
    FillIdList(m_QueryIdList, kQueryIds, std::size(kQueryIds), type);
}

void Diag_DeviceAction::_OnCommandChosen()
{
    m_ReplyLog.Clear();
    const int command = m_CommandChooser.getSelectedId();
    // The order must match the consecutive Command values from Cmd_SendGPS on, because the loop
    // pairs row i with Cmd_SendGPS + i: row 2 is command 5, Cmd_SendIndexedGPS.
    const std::pair<juce::Label*, juce::ComboBox*> rows[] = { { &m_SendIdLabel, &m_SendIdList },
                                                              { &m_QueryIdLabel, &m_QueryIdList },
                                                              { &m_IndexedSendIdLabel, &m_IndexedSendIdList },
                                                              { &m_IndexedQueryIdLabel, &m_IndexedQueryIdList } };
    for (int i = 0; i < 4; ++i)
    {
        rows[i].first->setVisible(command == Cmd_SendGPS + i);
        rows[i].second->setVisible(command == Cmd_SendGPS + i);
    }
    const bool indexed = command == Cmd_SendIndexedGPS || command == Cmd_QueryIndexedGPS;
    m_MemberLabel.setVisible(indexed);
    m_MemberChooser.setVisible(indexed);
    // Must follow the visibility changes above, since it finds the active send list by its visible
    // flag.
    _UpdateHint();
    resized();
}

void Diag_DeviceAction::_UpdateHint()
{
    // Only the two send lists take a payload; for queries, version requests and resets the hint
    // and editor are hidden. The editor's text is kept.
    juce::ComboBox* list = m_SendIdList.isVisible()          ? &m_SendIdList
                           : m_IndexedSendIdList.isVisible() ? &m_IndexedSendIdList
                                                             : nullptr;
    m_HintLabel.setVisible(list != nullptr);
    m_PayloadEditor.setVisible(list != nullptr);
    if (list != nullptr)
        m_HintLabel.setText(HintFor(list->getSelectedId()), juce::dontSendNotification);
}

// Null means that the command needs no string id, which _UpdateSendButton and _SendCommand take as
// nothing more to choose.
juce::ComboBox* Diag_DeviceAction::_ShownIdList()
{
    switch (m_CommandChooser.getSelectedId())
    {
        case Cmd_SendGPS: return &m_SendIdList;
        case Cmd_QueryGPS: return &m_QueryIdList;
        case Cmd_SendIndexedGPS: return &m_IndexedSendIdList;
        case Cmd_QueryIndexedGPS: return &m_IndexedQueryIdList;
        default: return nullptr;
    }
}

void Diag_DeviceAction::_UpdateSendButton()
{
    // A blank chooser means the selected device vanished from the list; an id list without a choice would send
    // the id 0.
    auto* list = _ShownIdList();
    m_SendButton.setEnabled(m_DeviceChooser.getSelectedId() > 0 && GetSelectedDevice() != nullptr
                            && (list == nullptr || list->getSelectedId() != 0));
}

juce::String Diag_DeviceAction::HintFor(int stringId)
{
    for (const auto& h : kHints)
        if (h.id == stringId)
            return h.text;
    return Texts::NoData;
}

bool Diag_DeviceAction::IsValidNetworkSettings(const juce::String& payload)
{
    // The flag is compared as exact text before parsing, so a payload starting with "2," or " 1,"
    // is refused. Without a comma the whole payload is compared, and a lone "1" is left to Parse
    // to judge.
    const auto first = payload.upToFirstOccurrenceOf(",", false, false);
    if (first != "0" && first != "1")
        return false;
    bool dhcp = false;
    KIP ip, mask, gateway;
    return NetworkModelDeviceCurrentStatus::NetworkSettings::Parse(payload, dhcp, ip, mask, gateway);
}

juce::String Diag_DeviceAction::PresenceStatusName(int status)
{
    // The range check comes before the array access: 5 gives "PS_Dead", while 6 or -1 gives an
    // empty string.
    return status >= 0 && status < (int) std::size(kPresenceNames) ? kPresenceNames[status] : "";
}

void Diag_DeviceAction::buttonClicked(juce::Button* button)
{
    if (button == &m_RefreshButton)
        _UpdateDeviceList();
    else if (button == &m_SendButton)
        _SendCommand();
}

void Diag_DeviceAction::_SendCommand()
{
    Request request;
    request.device = GetSelectedDevice();
    // Repeats the conditions of the Send button, so a click cannot act on a device that has
    // vanished from the list.
    if (request.device == nullptr || m_DeviceChooser.getSelectedId() <= 0)
        return;
    request.command = m_CommandChooser.getSelectedId();
    if (auto* list = _ShownIdList())
    {
        request.stringId = list->getSelectedId();
        if (request.stringId == 0)
            return;
    }
    // The index the entry names: members sit at the string indexes 4 to 7, as everywhere else in the tool.
    request.index = juce::jmax(0, m_MemberChooser.getSelectedItemIndex()) + kMemberIndexOffset;
    request.payload = m_PayloadEditor.getText();

    // Checked before the confirmation, so the user is never asked about settings that would be
    // refused. Only the plain send needs this, as the indexed send list does not offer this id.
    if (request.command == Cmd_SendGPS && request.stringId == GPSID_NetworkSettings
        && ! IsValidNetworkSettings(request.payload))
    {
        m_ReplyLog.Add(Texts::Refused + juce::String(Texts::NetworkSettingsHint));
        return;
    }

    const auto question = _ConfirmationFor(request);
    if (question.isEmpty())
    {
        _Send(request);
        return;
    }
    m_LastQuestion = question;
    // The box returns at once and its answer comes later, when the panel may be gone; the safe
    // pointer then reads null. The request is captured by value, so later edits to the controls do
    // not alter what was confirmed.
    juce::Component::SafePointer<Diag_DeviceAction> self(this);
    juce::AlertWindow::showOkCancelBox(
        juce::MessageBoxIconType::QuestionIcon, Texts::ConfirmTitle, question, Texts::Send, Texts::Cancel, this,
        juce::ModalCallbackFunction::create([self, request](int result) {
            // Sent only to the device that was asked about, and still chosen.
            if (result != 0 && self != nullptr && self->GetSelectedDevice() == request.device)
                self->_Send(request);
        }));
}

// Queries, version requests and the remaining send ids yield an empty string, which _SendCommand
// takes as leave to send immediately.
juce::String Diag_DeviceAction::_ConfirmationFor(const Request& request)
{
    const auto name = "\"" + request.device->GetInstanceName() + "\"";
    switch (request.command)
    {
        case Cmd_Reset: return "Reset the device " + name + " now?";
        case Cmd_SendGPS:
            switch (request.stringId)
            {
                case GPSID_NetworkSettings:
                    return "Change the network settings of the device " + name + " to \"" + request.payload + "\"?";
                case GPSID_RLN_RestoreFactoryConfig:
                    return "Restore the factory configuration of the device " + name + "?";
                case GPSID_RLN_ResetLocalChanges: return "Reset the local changes of the device " + name + "?";
                default: return {};
            }
        case Cmd_SendIndexedGPS:
            // Turns the string index back into the member number for the question: index 5 reads
            // "member 1 (GPSID Index = 5)".
            if (request.stringId == GPSID_RLN_DisconnectUser)
                return "Disconnect the user of member " + juce::String(request.index - kMemberIndexOffset)
                       + " (GPSID Index = " + juce::String(request.index) + ") of the device " + name + "?";
            return {};
        default: return {};
    }
}

void Diag_DeviceAction::_Send(const Request& request)
{
    {
        const CNM::ScopedLock sl(m_DeviceLock);
        // Stamped before the request is queued so that a fast answer is measured from this Send,
        // and under the lock because engine threads read it in _LogResponse.
        m_SendTime = juce::Time::currentTimeMillis();
    }
    // Plain sends and resets store false in the flag, which also stops an earlier unanswered query
    // from reporting a timeout.
    const bool expectsReply =
        request.command == Cmd_GetVersions || request.command == Cmd_QueryGPS || request.command == Cmd_QueryIndexedGPS;
    // Armed before the request leaves: its answer may come back on an engine thread before the send returns.
    m_AwaitingReply = expectsReply;
    auto app = request.device->GetRemoteApp();
    switch (request.command)
    {
        case Cmd_GetVersions: app->_QueueMessage(new CNM::MsgQueryVersionInfo(app->NextRequestNumber())); break;
        case Cmd_Reset: request.device->SendImmediateReset(); break;
        case Cmd_SendGPS:
            app->_QueueMessage(
                new CNM::MsgGeneralPurposeString((juce::uint32) request.stringId, request.payload.toStdString()));
            break;
        case Cmd_QueryGPS: app->QueryGeneralPurposeString_Async((juce::uint32) request.stringId); break;
        case Cmd_SendIndexedGPS:
            app->_QueueMessage(new CNM::MsgIndexedGeneralPurposeString(
                (juce::uint32) request.stringId, (juce::uint32) request.index, request.payload.toStdString()));
            break;
        case Cmd_QueryIndexedGPS:
            app->QueryIndexGeneralPurposeString_Async((juce::uint32) request.stringId, (juce::uint32) request.index);
            break;
        default: break;
    }
    // Restarts the countdown if it is still running from an earlier request. If the answer has
    // already come, the flag is clear and the timer later expires without logging.
    if (expectsReply)
        startTimer(ReplyTimeoutMs);
}

void Diag_DeviceAction::timerCallback()
{
    // Makes the timer fire once per request. The atomic exchange then reads and clears the flag in
    // one step, so a reply on an engine thread cannot slip between the test and the reset.
    stopTimer();
    if (m_AwaitingReply.exchange(false))
        m_ReplyLog.Add(Texts::Timeout);
}

void Diag_DeviceAction::_LogResponse(CNM::RemoteApp* app, const juce::String& text)
{
    juce::int64 sendTime = 0;
    {
        const CNM::ScopedLock sl(m_DeviceLock);
        // Drops callbacks from an application other than the selected device's, such as one still
        // under way while _OnDeviceChosen switches devices.
        if (m_pSelectedDevice == nullptr || m_pSelectedDevice->GetRemoteApp().get() != app)
            return;
        sendTime = m_SendTime;
    }
    // The device lock is already released here, so it is never held together with the log's lock.
    m_AwaitingReply = false;
    // A request stamped at 1000 and answered at 1042 is logged as "+42ms > " and the text.
    m_ReplyLog.Add("+" + juce::String(juce::Time::currentTimeMillis() - sendTime) + "ms > " + text);
}

void Diag_DeviceAction::RemoteApp_OnVersionInfoReply(CNM::RemoteApp* app, CNM::MsgVersionInfoReply* msg)
{
    // One 64-bit value carries both versions: the upper 32 bits are the hardware version, the
    // lower 32 the software version. 0x0000000200000005 passes 2 and 5 to FormatVersion.
    _LogResponse(app, "Versions: HW " + KHelpers::FormatVersion((juce::uint32)(msg->m_VersionInfo >> 32)) + " SW "
                          + KHelpers::FormatVersion((juce::uint32) msg->m_VersionInfo));
}

void Diag_DeviceAction::RemoteApp_OnGeneralPurposeStringReply(CNM::RemoteApp* app,
                                                              CNM::MsgGeneralPurposeStringReply* msg)
{
    _LogResponse(app, "GPS reply: [" + CNMMsgLookup::GetGeneralPurposeStringName((int) msg->m_StringID)
                          + "] = " + NetworkModelDevice::TextFromDevice(msg->m_Text));
}

void Diag_DeviceAction::RemoteApp_OnIndexedGeneralPurposeStringReply(CNM::RemoteApp* app,
                                                                     CNM::MsgIndexedGeneralPurposeStringReply* msg)
{
    // Shows the index as the device reports it, not the member number, so a reply for member 1
    // appears with index 5.
    _LogResponse(app, "Indexed GPS reply: [" + CNMMsgLookup::GetGeneralPurposeStringName((int) msg->m_StringID) + "("
                          + juce::String(msg->m_Index) + ")] = " + NetworkModelDevice::TextFromDevice(msg->m_Text));
}

void Diag_DeviceAction::RemoteApp_OnPresenceStatusChanged(CNM::RemoteApp* app, CNM::RemoteAppPresenceStatus status)
{
    // The engine hands over the status it has just stored under the application's lock.
    _LogResponse(app, "Presence status > " + PresenceStatusName((int) status));
}

void Diag_DeviceAction::resized()
{
    const int x = 10;
    // Columns are fixed: labels start at x 10, choosers at 160 and the optional button at 460.
    auto row = [&](juce::Component& label, juce::Component& chooser, juce::Component* button, int y) {
        label.setBounds(x, y, kLabelWidth, kRowHeight);
        chooser.setBounds(x + kLabelWidth, y, kChooserWidth, kRowHeight);
        if (button != nullptr)
            button->setBounds(x + kLabelWidth + kChooserWidth, y, kButtonWidth, kRowHeight);
    };
    const int deviceY = 10;
    const int commandY = deviceY + kRowHeight + 4;
    // The rows fall at y 10, 34 and 58. Controls that share a row overlap, which works because
    // _OnCommandChosen shows only one command's set at a time.
    const int idY = commandY + kRowHeight + 4;
    row(m_DeviceLabel, m_DeviceChooser, &m_RefreshButton, deviceY);
    row(m_CommandLabel, m_CommandChooser, &m_SendButton, commandY);
    row(m_SendIdLabel, m_SendIdList, nullptr, idY);
    row(m_QueryIdLabel, m_QueryIdList, nullptr, idY);
    row(m_MemberLabel, m_MemberChooser, nullptr, idY);
    // Indexed commands use two rows, the member at y 58 and the id list below it at 82.
    row(m_IndexedSendIdLabel, m_IndexedSendIdList, nullptr, idY + kRowHeight + 4);
    row(m_IndexedQueryIdLabel, m_IndexedQueryIdList, nullptr, idY + kRowHeight + 4);

    const int width = juce::jmax(0, getWidth() - 2 * x);
    // The 52 leaves room for both id rows with gaps of 4 (4 + 20 + 4 + 20 + 4), so the hint stays
    // at y 106 whichever command is shown.
    const int hintY = commandY + kRowHeight + 52;
    m_HintLabel.setBounds(x, hintY, width, kRowHeight);
    m_PayloadEditor.setBounds(x, hintY + kRowHeight, width, kRowHeight);
    const int logY = m_PayloadEditor.getBottom() + 14;
    // The log takes what is left above a margin of 10: it starts at y 160, so a height of 400
    // gives it 230. In a panel too small for it, the height is clamped to 0.
    m_ReplyLog.setBounds(x, logY, width, juce::jmax(0, getHeight() - logY - 10));
}
