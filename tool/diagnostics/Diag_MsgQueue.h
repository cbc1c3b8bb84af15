#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

#include "foundation/MessageQueue.h"
#include "protocol/CNMCriticalSection.h"
#include "tool/diagnostics/Diag_Base.h"
#include "widgets/buttons/KTextButton.h"

/** "MsgQueue": the bus traffic, the last 100 messages, each with its queuing time and, once dispatched, how
    long it waited and how many handlers got it. The bus calls the listener on the message thread, under its
    listener lock, when a message joins the pending ones and after its dispatch: the call reads no widget, only the
    row lock's records and the atomic copies of the toggles and of the follow flag. */
class Diag_MsgQueue : public Diag_Base,
                      public juce::TableListBoxModel,
                      public MessageQueue::Dbg_Listener,
                      public juce::AsyncUpdater,
                      public KButtonBase::Listener
{
public:
    enum ColumnIds
    {
        CID_Time = 1,
        CID_Name,
        CID_LifeTime,
        CID_Listeners
    };

    static constexpr int MaxRows = 100;

    struct Row
    {
        juce::String m_Name;
        juce::int64 m_Created = 0, m_Dispatched = 0; // wall clock, milliseconds since the epoch
        juce::int64 m_SequenceNumber = 0;
        bool m_IsDispatched = false;
        int m_Listeners = -1; // -1 until dispatched
        int m_TypeId = 0;
    };

    Diag_MsgQueue();
    ~Diag_MsgQueue() override;

    void StartMonitoring() override;
    void StopMonitoring() override;

    void MessageQueueDebugHandle(MessageBaseClass* message, bool queued, int handlerCount) override;
    void handleAsyncUpdate() override;
    void buttonClicked(KButtonBase* button) override;

    int getNumRows() override;
    void paintRowBackground(juce::Graphics& g, int rowNumber, int width, int height, bool rowIsSelected) override;
    void paintCell(juce::Graphics& g, int rowNumber, int columnId, int width, int height, bool rowIsSelected) override;
    void selectedRowsChanged(int lastRowSelected) override;

    void resized() override;

    /** A cell's text; `nowMs` (wall clock) gives a pending row its life time so far. */
    static juce::String GetCellText(const Row& row, int columnId, juce::int64 nowMs);
    /** The text colour of a row that is not selected: orange for the clicked row's type, else by dispatch. */
    juce::Colour GetRowColour(int rowNumber) const;

    std::vector<Row> GetRows() const;
    bool IsFollowing() const noexcept { return m_Follow.load(); }
    int GetSelectedTypeId() const;

    KTextButton& GetPauseButton() noexcept { return m_PauseButton; }
    KTextButton& GetClearButton() noexcept { return m_ClearButton; }
    KTextButton& GetDiscoveryButton() noexcept { return m_DiscoveryButton; }
    juce::TableListBox& GetTable() noexcept { return m_Table; }

private:
    /** Follow while nothing or the newest row is selected. Message thread. */
    void _UpdateFollow();

    /** The tool's preset text button (the optional-button colours), built here so that this library needs no
        page library: the ThreadSanitizer build has none. */
    class Button : public KTextButton
    {
    public:
        explicit Button(const juce::String& text);
    };

    Button m_PauseButton { "Pause" }, m_ClearButton { "Clear" }, m_DiscoveryButton { "CNM Disc" };
    juce::TableListBox m_Table { {}, this };

    mutable CNM::CriticalSection m_Lock; // guards m_Rows and m_SelectedTypeId
    juce::OwnedArray<Row> m_Rows;        // oldest first
    int m_SelectedTypeId = -1;

    // Mirrors of the widgets for the listener calls; written on the message thread.
    std::atomic<bool> m_Follow { true };
    std::atomic<bool> m_Paused { false };
    std::atomic<bool> m_ShowDiscovery { false };
    bool m_Listening = false; // message thread

    JUCE_DECLARE_NON_COPYABLE(Diag_MsgQueue)
};
