#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "foundation/ThrottledNotificationBroadcaster.h"
#include "network/NetworkModelEventLog.h"

class NetworkModel;

/** The network events table of "Netw Events": the network model's event log, newest first. With nothing
    selected it follows the newest event; a selected older event stays selected and in view while newer
    events push it down. Registered with the log only while it monitors. Message thread only. */
class Diag_EventLog : public juce::Component, public ThrottledNotificationListener, public juce::TableListBoxModel
{
public:
    enum ColumnIds
    {
        CID_Time = 1,
        CID_Type = 2,
        CID_Name = 3,
        CID_Info = 4
    };

    /** Shows the network model's log; none when no model exists now. */
    Diag_EventLog();
    /** Shows the given log (may be null), which must outlive the panel. */
    explicit Diag_EventLog(NetworkModelEventLog* log);
    ~Diag_EventLog() override;

    /** Registers with the log (once) and refreshes; StopMonitoring unregisters. */
    void StartMonitoring();
    void StopMonitoring();

    void OnThrottledNotification(ThrottledNotificationBroadcaster* broadcaster) override;

    int getNumRows() override;
    void paintRowBackground(juce::Graphics& g, int rowNumber, int width, int height, bool rowIsSelected) override;
    void paintCell(juce::Graphics& g, int rowNumber, int columnId, int width, int height, bool rowIsSelected) override;
    void selectedRowsChanged(int lastRowSelected) override;

    void resized() override;

    /** A cell's text: the time of day on the 24-hour clock ("9:05:07"), the type's text, the name, the info. */
    static juce::String GetCellText(const NetworkModelEvent& event, int columnId);

    juce::TableListBox& GetTable() noexcept { return m_Table; }
    juce::Time GetPinnedTime() const noexcept { return m_PinnedTime; }

private:
    Diag_EventLog(NetworkModelEventLog* log, const NetworkModel* model);

    /** The log while it can be reached: a model's log only while that model exists. */
    NetworkModelEventLog* _GetLog() const;

    NetworkModelEventLog* const m_pLog;
    const NetworkModel* const m_pModel; // the model owning m_pLog, or null for a log handed in
    juce::TableListBox m_Table { {}, this };
    juce::Time m_PinnedTime; // 0: follow the newest event
    bool m_Registered = false;

    JUCE_DECLARE_NON_COPYABLE(Diag_EventLog)
};
