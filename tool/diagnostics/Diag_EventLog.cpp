/*
 * Shows the events of a log in a table and refreshes it whenever the log notifies. Each access to
 * the log goes through _GetLog, which gives null once the model that owned it is no longer the
 * current one, so the panel can outlive the model. StartMonitoring registers for notifications,
 * and each one reloads the row count, then finds the pinned event again by its time. The table
 * reports selection changes through selectedRowsChanged, which sets or clears that pin.
 */
#include "tool/diagnostics/Diag_EventLog.h"

#include "network/NetworkModel.h"
#include "tool/diagnostics/Diag_TableColumn.h"
#include "widgets/look/ColourPalette.h"

namespace
{
// Time is fixed, as its minimum and maximum equal its width; a maximum of -1 sets no upper limit.
const Diag_TableColumn kEventColumns[] = {
    { Diag_EventLog::CID_Time, "Time", 60, 60, 60 },
    { Diag_EventLog::CID_Type, "Type", 60, 30, -1 },
    { Diag_EventLog::CID_Name, "Name", 100, 30, -1 },
    { Diag_EventLog::CID_Info, "Info", 400, 30, -1 },
};
constexpr int kEventHeaderHeight = 20;
} // namespace

Diag_EventLog::Diag_EventLog()
    : Diag_EventLog(NetworkModel::m_pInstance != nullptr ? &NetworkModel::m_pInstance->GetEventLog() : nullptr,
                    NetworkModel::m_pInstance)
{
}

Diag_EventLog::Diag_EventLog(NetworkModelEventLog* log) : Diag_EventLog(log, nullptr) {}

Diag_EventLog::Diag_EventLog(NetworkModelEventLog* log, const NetworkModel* model) : m_pLog(log), m_pModel(model)
{
    auto& header = m_Table.getHeader();
    for (const auto& c : kEventColumns)
        header.addColumn(c.header, c.id, c.width, c.minimum, c.maximum);
    header.setStretchToFitActive(true);
    m_Table.setHeaderHeight(kEventHeaderHeight);
    addAndMakeVisible(m_Table);
    setOpaque(true);
}

Diag_EventLog::~Diag_EventLog()
{
    // The log must not keep a pointer to a destroyed listener.
    StopMonitoring();
}

NetworkModelEventLog* Diag_EventLog::_GetLog() const
{
    // Only the addresses are compared: m_pModel may already dangle here and must not be
    // dereferenced.
    if (m_pModel != nullptr && NetworkModel::m_pInstance != m_pModel)
        return nullptr; // its model is gone, and the log with it
    return m_pLog;
}

void Diag_EventLog::StartMonitoring()
{
    if (auto* log = _GetLog())
    {
        log->AddNotificationListener(this); // no duplicate
        m_Registered = true;
    }
    // Done even without a log, so that rows of a vanished model disappear.
    m_Table.updateContent();
    m_Table.repaint();
}

void Diag_EventLog::StopMonitoring()
{
    if (m_Registered)
        if (auto* log = _GetLog())
            log->RemoveNotificationListener(this);
    m_Registered = false;
}

void Diag_EventLog::OnThrottledNotification(ThrottledNotificationBroadcaster*)
{
    // The table needs the new row count first: it ignores a selection beyond the rows it knows.
    m_Table.updateContent();

    auto* log = _GetLog();
    if (m_PinnedTime.toMilliseconds() != 0 && log != nullptr)
    {
        // The table keeps row numbers, not events: with two newer events the one at row 3 is now
        // at row 5, and row 3 shows another.
        const int row = log->GetIndexOfTime(m_PinnedTime);
        if (row >= 0)
            m_Table.selectRow(row, true, true);
        else
            m_Table.deselectAllRows();
    }
    else
    {
        // A selected newest row is dropped here too, since it sets no pin.
        m_Table.deselectAllRows();
    }

    const int selected = m_Table.getSelectedRow();
    m_Table.scrollToEnsureRowIsOnscreen(selected >= 0 ? selected : 0);
    m_Table.repaint();
}

int Diag_EventLog::getNumRows()
{
    auto* log = _GetLog();
    return log != nullptr ? log->GetNumEvents() : 0;
}

void Diag_EventLog::paintRowBackground(juce::Graphics& g, int rowNumber, int, int, bool rowIsSelected)
{
    g.fillAll(findColour(rowIsSelected        ? CPID_SelectedWidgetOptionContent_Bkg
                         : rowNumber % 2 == 0 ? CPID_WidgetOptionContent_Bkg0
                                              : CPID_WidgetOptionContent_Bkg1));
}

juce::String Diag_EventLog::GetCellText(const NetworkModelEvent& event, int columnId)
{
    switch (columnId)
    {
        case CID_Time:
        {
            const juce::Time time(event.m_Time);
            return juce::String(time.getHours()) + ":" + juce::String(time.getMinutes()).paddedLeft('0', 2) + ":"
                   + juce::String(time.getSeconds()).paddedLeft('0', 2);
        }
        case CID_Type: return NetworkModelEventLog::GetTypeText(event.m_Type);
        case CID_Name: return event.m_Source;
        case CID_Info: return event.m_Details;
        default: return {};
    }
}

void Diag_EventLog::paintCell(juce::Graphics& g, int rowNumber, int columnId, int width, int height, bool rowIsSelected)
{
    auto* log = _GetLog();
    if (log == nullptr)
        return;
    const auto event = log->Get(rowNumber);
    g.setColour(findColour(rowIsSelected ? CPID_SelectedWidgetOptionContent_Fg : CPID_WidgetOptionContent_Fg));
    g.drawText(GetCellText(event, columnId), 2, 0, width - 4, height, juce::Justification::centredLeft, true);
}

void Diag_EventLog::selectedRowsChanged(int)
{
    const int row = m_Table.getSelectedRow();
    auto* log = _GetLog();
    // Row 0 and no selection (-1) both store time 0, which means following the newest event.
    m_PinnedTime = row > 0 && log != nullptr ? juce::Time(log->Get(row).m_Time) : juce::Time();
}

void Diag_EventLog::resized()
{
    m_Table.setBounds(getLocalBounds());
}
