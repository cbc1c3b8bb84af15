#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "protocol/CNMCriticalSection.h"
#include "protocol/CNMRemoteDeviceMessageQueue.h"
#include "tool/diagnostics/Diag_Base.h"

namespace CNM
{
class RemoteDeviceMessageQueue;
}

/** "RemDevMsgQueue": a trace of the engine's remote device message queue, the last 1000 events: requests
    queued, taken off, dropped, retried and sent, and clearings. The queue calls the listener operations on the
    thread that changes it, under its list lock; they only append to the table, which refreshes on the message
    thread. */
class Diag_RemoteDeviceMsgQueue : public Diag_Base,
                                  public CNM::RemoteDeviceMessageQueueDebugListener,
                                  public juce::AsyncUpdater
{
public:
    /** The trace: its own model; follows the newest item unless an older row is selected. */
    class LogTable : public juce::TableListBox, public juce::TableListBoxModel
    {
    public:
        enum ColumnIds
        {
            CID_Time = 1,
            CID_DeviceName,
            CID_Operation,
            CID_Message,
            CID_QueueSize
        };

        static constexpr int MaxItems = 1000;

        struct Item
        {
            juce::String m_DeviceName;
            juce::int64 m_Time = 0; // wall clock, milliseconds since the epoch
            juce::String m_Message;
            juce::String m_Operation;
            juce::Colour m_Colour;
            juce::int32 m_QueueSize = -1; // -1: the event carries none
        };

        LogTable();
        ~LogTable() override;

        /** Any thread. */
        void AddLogItem(const juce::String& deviceName, const juce::String& message, const juce::String& operation,
                        juce::Colour colour, int queueSize);
        /** Message thread. */
        void AsyncUpdate();
        void Clear();

        std::vector<Item> GetItems() const;
        bool IsFollowing() const;
        static juce::String GetCellText(const Item& item, int columnId);

        int getNumRows() override;
        void selectedRowsChanged(int lastRowSelected) override;
        void paintRowBackground(juce::Graphics& g, int rowNumber, int width, int height, bool rowIsSelected) override;
        void paintCell(juce::Graphics& g, int rowNumber, int columnId, int width, int height,
                       bool rowIsSelected) override;

    private:
        mutable CNM::CriticalSection m_Lock; // guards m_Items and m_Follow
        juce::OwnedArray<Item> m_Items;      // oldest first
        bool m_Follow = true;
    };

    Diag_RemoteDeviceMsgQueue();
    /** Watches the given queue (a test's engine), which must outlive the panel's monitoring; null: the network
        model's queue. */
    explicit Diag_RemoteDeviceMsgQueue(CNM::RemoteDeviceMessageQueue* queue);
    ~Diag_RemoteDeviceMsgQueue() override;

    void StartMonitoring() override;
    /** Detaches and empties the trace. */
    void StopMonitoring() override;

    void OnRemoteDeviceMessageQueue_Clear() override;
    void OnRemoteDeviceMessageQueue_Cleanup(CNM::ReferenceCountedObjectPointer<CNM::RemoteApp> app) override;
    void OnRemoteDeviceMessageQueue_Push(CNM::QueueItemPtr item, int count) override;
    void OnRemoteDeviceMessageQueue_Pop(CNM::QueueItemPtr item, int count, bool dropped) override;
    void OnRemoteDeviceMessageQueue_Retry(CNM::QueueItemPtr item, int count) override;
    void OnRemoteDeviceMessageQueue_UDPSent(CNM::QueueItemPtr item, bool ok) override;
    void OnRemoteDeviceMessageQueue_TCPSent(CNM::QueueItemPtr item, bool ok) override;
    void OnRemoteDeviceMessageQueue_Change(CNM::QueueItemPtr head) override;

    void handleAsyncUpdate() override;
    void paint(juce::Graphics&) override {}
    void resized() override;

    /** The type name of a request, with the string id (and index) of the general-purpose string kinds. */
    static juce::String _GetMessageDescription(CNM::BaseMsg* msg);

    LogTable& GetTable() noexcept { return m_Table; }

private:
    CNM::RemoteDeviceMessageQueue* _GetQueue() const;
    void _Add(const CNM::QueueItemPtr& item, const juce::String& operation, juce::Colour colour, int queueSize);

    CNM::RemoteDeviceMessageQueue* const m_pQueue;        // null: the network model's
    CNM::RemoteDeviceMessageQueue* m_pAttached = nullptr; // message thread
    LogTable m_Table;

    JUCE_DECLARE_NON_COPYABLE(Diag_RemoteDeviceMsgQueue)
};
