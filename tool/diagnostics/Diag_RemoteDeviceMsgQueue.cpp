/*
 * Records what the engine's remote device message queue does and shows it as a scrolling trace.
 * The queue calls the listener operations, which turn each event into plain text and append it to
 * the LogTable under the table's own lock. Appending does not redraw anything: the change
 * notification triggers an async update, and that brings the table up to date on the message
 * thread. Locks are taken in one order, the queue's list lock first and m_Lock second, so nothing
 * here may call into the queue while holding m_Lock. StartMonitoring attaches the panel as the
 * queue's listener, and StopMonitoring detaches it before emptying the trace.
 */
#include "tool/diagnostics/Diag_RemoteDeviceMsgQueue.h"

#include "network/CNMMsgLookup.h"
#include "network/NetworkModel.h"
#include "network/NetworkModelDevice.h"
#include "protocol/CNMMessageType.h"
#include "protocol/CNMMessages.h"
#include "protocol/CNMRemoteApp.h"
#include "tool/diagnostics/Diag_TableColumn.h"
#include "widgets/look/ColourPalette.h"

namespace
{
const Diag_TableColumn kRemoteQueueColumns[] = {
    { Diag_RemoteDeviceMsgQueue::LogTable::CID_Time, "Time", 50 },
    { Diag_RemoteDeviceMsgQueue::LogTable::CID_DeviceName, "Device Name", 50 },
    { Diag_RemoteDeviceMsgQueue::LogTable::CID_Operation, "Operation", 50 },
    { Diag_RemoteDeviceMsgQueue::LogTable::CID_Message, "Message", 500 },
    { Diag_RemoteDeviceMsgQueue::LogTable::CID_QueueSize, "Queue Size", 30 },
};

namespace Texts
{
const char* const clear = "Clear";
const char* const cleanup = "Cleanup";
const char* const queue = "Queue";
const char* const dropped = "Dropped";
const char* const dequeue = "Dequeue";
const char* const retry = "RetryCntDown #";
const char* const udpSend = "UDP Send ";
const char* const tcpSend = "TCP Send ";
const char* const ok = "OK";
const char* const failed = "FAILED";
} // namespace Texts

// A null app gives an empty name, so an event without a device still gets its row.
juce::String NameOf(CNM::BaseRemoteApp* app)
{
    return app != nullptr ? NetworkModelDevice::TextFromDevice(app->GetIdentity().InstanceName) : juce::String();
}
} // namespace

//==============================================================================
Diag_RemoteDeviceMsgQueue::LogTable::LogTable()
{
    // Its own model, set once the model part exists.
    setModel(this);
    auto& header = getHeader();
    for (const auto& c : kRemoteQueueColumns)
        header.addColumn(c.header, c.id, c.width, c.minimum, c.maximum);
    // The columns are stretched together to fill the table, so the widths above act as proportions
    // rather than fixed sizes.
    header.setStretchToFitActive(true);
}

Diag_RemoteDeviceMsgQueue::LogTable::~LogTable()
{
    // The model base is destroyed before the TableListBox base, so the list has to let go of it
    // here, while both still exist.
    setModel(nullptr);
}

void Diag_RemoteDeviceMsgQueue::LogTable::AddLogItem(const juce::String& deviceName, const juce::String& message,
                                                     const juce::String& operation, juce::Colour colour, int queueSize)
{
    // The item is filled in before the lock is taken, which keeps the engine's thread inside the
    // lock only for the append and the trim.
    auto item = std::make_unique<Item>();
    item->m_DeviceName = deviceName;
    item->m_Time = juce::Time::currentTimeMillis();
    item->m_Message = message;
    item->m_Operation = operation;
    item->m_Colour = colour;
    item->m_QueueSize = queueSize;
    CNM::ScopedLock l(m_Lock);
    m_Items.add(item.release());
    // The array owns its items, so removing the first one deletes the oldest event. Row numbers
    // are array indexes and move down by one with it.
    while (m_Items.size() > MaxItems)
        m_Items.remove(0);
}

void Diag_RemoteDeviceMsgQueue::LogTable::AsyncUpdate()
{
    // The lock is held across the list calls so that the row count cannot change between the
    // update and the scroll. updateContent calls getNumRows, which locks again on the same thread,
    // so m_Lock has to be re-entrant.
    CNM::ScopedLock l(m_Lock);
    updateContent();
    if (m_Follow && m_Items.size() > 0)
    {
        scrollToEnsureRowIsOnscreen(m_Items.size() - 1);
        // An empty selection counts as following, so clearing it keeps the view on the newest
        // item. Otherwise a row selected while it was the newest would stay marked after others
        // were added below it.
        deselectAllRows();
    }
    repaint();
}

void Diag_RemoteDeviceMsgQueue::LogTable::Clear()
{
    CNM::ScopedLock l(m_Lock);
    m_Items.clear();
}

std::vector<Diag_RemoteDeviceMsgQueue::LogTable::Item> Diag_RemoteDeviceMsgQueue::LogTable::GetItems() const
{
    CNM::ScopedLock l(m_Lock);
    // The items are copied by value, so the caller can read them after the lock is released and
    // the originals are trimmed.
    std::vector<Item> items;
    for (const auto* item : m_Items)
        items.push_back(*item);
    return items;
}

bool Diag_RemoteDeviceMsgQueue::LogTable::IsFollowing() const
{
    CNM::ScopedLock l(m_Lock);
    return m_Follow;
}

juce::String Diag_RemoteDeviceMsgQueue::LogTable::GetCellText(const Item& item, int columnId)
{
    switch (columnId)
    {
        case CID_Time:
        {
            const juce::Time time(item.m_Time);
            return time.formatted("%H:%M:%S:") + juce::String(time.getMilliseconds());
        }
        case CID_DeviceName: return item.m_DeviceName;
        case CID_Operation: return item.m_Operation;
        case CID_Message: return item.m_Message;
        // Zero is a real queue size and is shown; only a negative value leaves the cell empty.
        case CID_QueueSize: return item.m_QueueSize >= 0 ? juce::String(item.m_QueueSize) : juce::String();
        default: return {};
    }
}

int Diag_RemoteDeviceMsgQueue::LogTable::getNumRows()
{
    CNM::ScopedLock l(m_Lock);
    return m_Items.size();
}

void Diag_RemoteDeviceMsgQueue::LogTable::selectedRowsChanged(int)
{
    CNM::ScopedLock l(m_Lock);
    const auto selected = getSelectedRows();
    // The last entry of the selection is its highest row. With 10 items, selecting row 9 keeps
    // following, while selecting row 4 stops it until the selection is cleared or moved to the
    // end.
    m_Follow = selected.isEmpty() || selected[selected.size() - 1] >= m_Items.size() - 1;
}

void Diag_RemoteDeviceMsgQueue::LogTable::paintRowBackground(juce::Graphics& g, int rowNumber, int, int,
                                                             bool rowIsSelected)
{
    g.fillAll(findColour(rowIsSelected        ? CPID_SelectedWidgetOptionContent_Bkg
                         : rowNumber % 2 == 0 ? CPID_WidgetOptionContent_Bkg0
                                              : CPID_WidgetOptionContent_Bkg1));
}

void Diag_RemoteDeviceMsgQueue::LogTable::paintCell(juce::Graphics& g, int rowNumber, int columnId, int width,
                                                    int height, bool)
{
    // Held until the text is drawn, because the item belongs to the array and an engine thread
    // could trim it meanwhile.
    CNM::ScopedLock l(m_Lock);
    // An index outside the array yields null, which covers a row that was cleared after the list
    // last counted its rows.
    const auto* item = m_Items[rowNumber];
    if (item == nullptr)
        return;
    const auto text = GetCellText(*item, columnId);
    if (text.isEmpty())
        return;
    g.setColour(item->m_Colour);
    g.drawText(text, 10, 0, width - 10, height, juce::Justification::centredLeft, true);
}

//==============================================================================
Diag_RemoteDeviceMsgQueue::Diag_RemoteDeviceMsgQueue() : Diag_RemoteDeviceMsgQueue(nullptr) {}

Diag_RemoteDeviceMsgQueue::Diag_RemoteDeviceMsgQueue(CNM::RemoteDeviceMessageQueue* queue) : m_pQueue(queue)
{
    addAndMakeVisible(m_Table);
}

Diag_RemoteDeviceMsgQueue::~Diag_RemoteDeviceMsgQueue()
{
    // Detached here too, so that no queue keeps a pointer to a panel that is gone.
    StopMonitoring();
    // Must come after StopMonitoring, which itself triggers an update; a pending one would
    // otherwise reach a destroyed panel.
    cancelPendingUpdate();
}

// A queue given to the constructor wins over the model's. The model's queue is looked up at each
// call, since the model can be absent or replaced between start and stop.
CNM::RemoteDeviceMessageQueue* Diag_RemoteDeviceMsgQueue::_GetQueue() const
{
    if (m_pQueue != nullptr)
        return m_pQueue;
    auto* model = NetworkModel::m_pInstance;
    return model != nullptr ? &model->GetEngine().GetRemoteApps().GetQueue() : nullptr;
}

void Diag_RemoteDeviceMsgQueue::StartMonitoring()
{
    // Without a queue nothing is attached, and monitoring needs another call once a model exists.
    if (auto* queue = _GetQueue())
    {
        queue->SetDebugListener(this); // under the queue's list lock
        m_pAttached = queue;
    }
}

void Diag_RemoteDeviceMsgQueue::StopMonitoring()
{
    // A queue that is not the current one went with its model.
    auto* queue = _GetQueue();
    // The remembered pointer is only compared here. If this panel never attached, it is null and
    // the listener of the queue stays as it is.
    if (queue != nullptr && queue == m_pAttached)
        queue->SetDebugListener(nullptr);
    m_pAttached = nullptr;
    // Cleared after detaching, so that no late event lands in the emptied trace. The update
    // triggered next makes the list drop its rows.
    m_Table.Clear();
    triggerAsyncUpdate();
}

void Diag_RemoteDeviceMsgQueue::_Add(const CNM::QueueItemPtr& item, const juce::String& operation, juce::Colour colour,
                                     int queueSize)
{
    if (item == nullptr)
        return;
    // App and message are reduced to text at once, so the trace holds no reference to either and
    // later changes to them do not alter a logged row.
    m_Table.AddLogItem(NameOf(item->m_pApp.get()), _GetMessageDescription(item->m_pMessage.get()), operation, colour,
                       queueSize);
}

void Diag_RemoteDeviceMsgQueue::OnRemoteDeviceMessageQueue_Clear()
{
    m_Table.AddLogItem({}, {}, Texts::clear, juce::Colours::orange, -1);
}

void Diag_RemoteDeviceMsgQueue::OnRemoteDeviceMessageQueue_Cleanup(
    CNM::ReferenceCountedObjectPointer<CNM::RemoteApp> app)
{
    m_Table.AddLogItem(NameOf(app.get()), {}, Texts::cleanup, juce::Colours::orange, -1);
}

void Diag_RemoteDeviceMsgQueue::OnRemoteDeviceMessageQueue_Push(CNM::QueueItemPtr item, int count)
{
    _Add(item, Texts::queue, juce::Colours::white, count);
}

void Diag_RemoteDeviceMsgQueue::OnRemoteDeviceMessageQueue_Pop(CNM::QueueItemPtr item, int count, bool dropped)
{
    _Add(item, dropped ? Texts::dropped : Texts::dequeue, dropped ? juce::Colours::red : juce::Colours::white, count);
}

void Diag_RemoteDeviceMsgQueue::OnRemoteDeviceMessageQueue_Retry(CNM::QueueItemPtr item, int count)
{
    // The count is the retry countdown, not a queue size, so it goes into the operation text: a
    // count of 3 gives "RetryCntDown #3" with an empty size cell.
    _Add(item, Texts::retry + juce::String(count), juce::Colours::yellow, -1);
}

void Diag_RemoteDeviceMsgQueue::OnRemoteDeviceMessageQueue_UDPSent(CNM::QueueItemPtr item, bool ok)
{
    _Add(item, Texts::udpSend + juce::String(ok ? Texts::ok : Texts::failed),
         ok ? juce::Colours::white : juce::Colours::red, -1);
}

void Diag_RemoteDeviceMsgQueue::OnRemoteDeviceMessageQueue_TCPSent(CNM::QueueItemPtr item, bool ok)
{
    _Add(item, Texts::tcpSend + juce::String(ok ? Texts::ok : Texts::failed),
         ok ? juce::Colours::white : juce::Colours::red, -1);
}

void Diag_RemoteDeviceMsgQueue::OnRemoteDeviceMessageQueue_Change(CNM::QueueItemPtr)
{
    // Triggers that arrive before the message thread gets to run are merged, so a burst of queue
    // changes costs one refresh.
    triggerAsyncUpdate();
}

void Diag_RemoteDeviceMsgQueue::handleAsyncUpdate()
{
    m_Table.AsyncUpdate();
}

juce::String Diag_RemoteDeviceMsgQueue::_GetMessageDescription(CNM::BaseMsg* msg)
{
    using namespace CNM;
    if (msg == nullptr)
        return {};
    auto text = CNMMsgLookup::GetMsgTypeName(msg->m_TypeWord);
    const auto idName = [](uint32_t id) { return CNMMsgLookup::GetGeneralPurposeStringName((int) id); };
    switch (msg->GetType())
    {
        case MsgType::QueryGeneralPurposeString:
            // The cast backs up the type number: if the object is of another class, the
            // description stays at the bare type name.
            if (auto* m = dynamic_cast<MsgQueryGeneralPurposeString*>(msg))
                text << "[" << idName(m->m_StringID) << "]";
            break;
        case MsgType::GeneralPurposeString:
            if (auto* m = dynamic_cast<MsgGeneralPurposeString*>(msg))
                text << "[" << idName(m->m_StringID) << "] " << NetworkModelDevice::TextFromDevice(m->m_Text);
            break;
        case MsgType::IndexedGeneralPurposeString:
            // For type name T, id name S, index 3 and text "Lobby" the result is "T[S(3)] Lobby".
            if (auto* m = dynamic_cast<MsgIndexedGeneralPurposeString*>(msg))
                text << "[" << idName(m->m_StringID) << "(" << juce::String(m->m_Index) << ")] "
                     << NetworkModelDevice::TextFromDevice(m->m_Text);
            break;
        default: break;
    }
    return text;
}

void Diag_RemoteDeviceMsgQueue::resized()
{
    m_Table.setBounds(getLocalBounds());
}
