/*
 * Logs the course of scenarios as rows of time, name and status, newest last. While monitoring,
 * OnMessage turns each start, end or progress message into one row through _Append, which also
 * trims the oldest, and then updates the table. The selection doubles as the follow switch: with
 * no selection or the last row selected the view moves to each new row, otherwise it stays where
 * the user put it. Messages that arrive while monitoring is off are dropped, but the rows already
 * logged stay.
 */
#include "tool/diagnostics/Diag_Scenario.h"

#include "network/NetworkModelMessageTypes.h"
#include "scenarios/NetworkModelDeviceScenarios.h"
#include "scenarios/NetworkModelScenarioMessages.h"
#include "tool/diagnostics/Diag_TableColumn.h"
#include "widgets/look/ColourPalette.h"

const char* const Diag_Scenario::StartText = "Scenario start";
const char* const Diag_Scenario::EndText = "Scenario end";
const char* const Diag_Scenario::InProgressText = "In progress.";

namespace
{
using Types = NetworkModelMessageTypes::TypeId;

const Diag_TableColumn kScenarioColumns[] = {
    { Diag_Scenario::CID_Time, "Time", 50 },
    { Diag_Scenario::CID_Name, "Name", 50 },
    { Diag_Scenario::CID_Status, "Status", 500 },
};

// Rows store the message type that made them, and the colour is derived from it at each paint.
juce::Colour TextColour(int type)
{
    switch (type)
    {
        case Types::OnScenarioStart: return juce::Colours::lightgreen;
        case Types::OnScenarioEnd: return juce::Colours::orange;
        case Types::OnScenarioProgress: return juce::Colours::white;
        default: return juce::Colours::grey;
    }
}
} // namespace

Diag_Scenario::Diag_Scenario()
    : MessageHandler({ Types::OnScenarioStart, Types::OnScenarioEnd, Types::OnScenarioProgress })
{
    for (const auto& c : kScenarioColumns)
        m_Table.getHeader().addColumn(c.header, c.id, c.width, c.minimum, c.maximum);
    m_Table.setMultipleSelectionEnabled(false);
    addAndMakeVisible(m_Table);
}

Diag_Scenario::~Diag_Scenario()
{
    StopMonitoring();
}

void Diag_Scenario::StartMonitoring()
{
    m_Monitoring = true;
}

void Diag_Scenario::StopMonitoring()
{
    m_Monitoring = false;
}

void Diag_Scenario::OnMessage(MessageBaseClass* message)
{
    if (! m_Monitoring)
        return;

    // Taken before anything is appended: afterwards the selected row would no longer be the last
    // one, and following would stop after the first new row.
    const int selected = m_Table.getLastRowSelected();
    const bool following = selected < 0 || selected == m_Rows.size() - 1;
    bool added = false;

    switch (message->GetTypeId())
    {
        case Types::OnScenarioStart:
            if (auto* start = dynamic_cast<NetworkModelMessages_OnScenarioStart*>(message))
            {
                _Append(start->m_ScenarioName, StartText, Types::OnScenarioStart);
                added = true;
            }
            break;
        case Types::OnScenarioEnd:
        {
            // Named after the newest start row; the end message's own content is not shown.
            juce::String name;
            // Searches from the end, so with several scenarios logged the latest start wins. If no
            // start row is left, the name stays empty and the end row is added all the same.
            for (int i = m_Rows.size(); --i >= 0;)
                if (m_Rows.getReference(i).type == Types::OnScenarioStart)
                {
                    name = m_Rows.getReference(i).name;
                    break;
                }
            _Append(name, EndText, Types::OnScenarioEnd);
            added = true;
            break;
        }
        case Types::OnScenarioProgress:
            // The runner and its tasks live on this thread as long as the runner does; it may be gone already.
            if (auto* runner = NetworkModelDeviceScenarios::m_pInstance)
                if (auto* task = runner->GetCurrentTask())
                {
                    // The message only signals that something moved; name and status are read from
                    // the current task, so the row names the task and not the scenario.
                    _Append(task->GetName(), task->GetStatusDescription(), Types::OnScenarioProgress);
                    added = true;
                }
            break;
        default: break;
    }

    // Without a new row the table and its selection are left alone.
    if (! added)
        return;

    // The list has to learn the new row count first, because it ignores a selection beyond the
    // rows it knows.
    m_Table.updateContent();
    if (following)
    {
        // Selecting the new last row is what keeps following true for the next message.
        m_Table.selectRow(m_Rows.size() - 1);
        m_Table.scrollToEnsureRowIsOnscreen(m_Rows.size() - 1);
    }
    m_Table.repaint();
}

void Diag_Scenario::_Append(const juce::String& name, const juce::String& text, int type)
{
    m_Rows.add({ name, text, type, juce::Time::currentTimeMillis() });
    if (m_Rows.size() <= MaxRows)
        return;
    // One row is added per call, so removing one is enough to return to MaxRows.
    m_Rows.remove(0);
    // The rows moved up by one: a selected older row stays on its item.
    const int selected = m_Table.getLastRowSelected();
    // With row 5 selected, its item is now at index 4, so the selection moves there without
    // scrolling. Row 0 cannot move up, its item being the one just removed. When following,
    // OnMessage replaces this selection with the newest row.
    if (selected > 0 && selected < m_Rows.size())
        m_Table.selectRow(selected - 1, true, true);
}

// The part after the last colon is the remainder of the millisecond count: a time ending in 45678
// contributes 678.
juce::String Diag_Scenario::FormatTime(juce::int64 time)
{
    return juce::Time(time).formatted("%H:%M:%S:") + juce::String(time % 1000);
}

juce::String Diag_Scenario::GetCellText(int rowNumber, int columnId) const
{
    if (! juce::isPositiveAndBelow(rowNumber, m_Rows.size()))
        return {};
    const auto& item = m_Rows.getReference(rowNumber);
    switch (columnId)
    {
        case CID_Time: return FormatTime(item.time);
        case CID_Name: return item.name;
        // A task that gives no status description still gets a readable cell.
        case CID_Status: return item.text.isNotEmpty() ? item.text : juce::String(InProgressText);
        default: return {};
    }
}

// Shared by the row and cell painting, so that the column line is derived from the same colour as
// the background it sits on.
juce::Colour Diag_Scenario::_RowBackground(int rowNumber, bool rowIsSelected) const
{
    return findColour(rowIsSelected        ? CPID_SelectedWidgetOptionContent_Bkg
                      : rowNumber % 2 != 0 ? CPID_WidgetOptionContent_Bkg1
                                           : CPID_WidgetOptionContent_Bkg0);
}

void Diag_Scenario::paintRowBackground(juce::Graphics& g, int rowNumber, int, int, bool rowIsSelected)
{
    g.fillAll(_RowBackground(rowNumber, rowIsSelected));
}

void Diag_Scenario::paintCell(juce::Graphics& g, int rowNumber, int columnId, int width, int height, bool rowIsSelected)
{
    const auto background = _RowBackground(rowNumber, rowIsSelected);
    // Dividing the colour channels by 1.4 gives a darker shade of the row, for example 0.7 becomes
    // 0.5; alpha is kept. It is drawn as a one-pixel line at the right edge of the cell, before
    // the checks below, so empty cells have it too.
    g.setColour(juce::Colour::fromFloatRGBA(background.getFloatRed() / 1.4f, background.getFloatGreen() / 1.4f,
                                            background.getFloatBlue() / 1.4f, background.getFloatAlpha()));
    g.fillRect(width - 1, 0, 1, height);

    if (! juce::isPositiveAndBelow(rowNumber, m_Rows.size()))
        return;
    const auto text = GetCellText(rowNumber, columnId);
    if (text.isEmpty())
        return;
    g.setColour(TextColour(m_Rows.getReference(rowNumber).type));
    g.drawText(text, 10, 0, width - 10, height, juce::Justification::centredLeft, true);
}

void Diag_Scenario::resized()
{
    m_Table.setBounds(getLocalBounds());
}
