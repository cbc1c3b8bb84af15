/*
 * Keeps a bounded log of bus messages and shows it as a table. The bus reports a message when it
 * is queued, which adds a row, and again after dispatch, which completes the row with the same
 * sequence number. Both reports only change records under m_Lock and request an asynchronous
 * update; handleAsyncUpdate then refreshes the table and, while following, selects the newest row.
 * The lock is taken again by methods called while it is held, so it has to be re-entrant.
 */
#include "tool/diagnostics/Diag_MsgQueue.h"

#include "foundation/MessageBaseClass.h"
#include "network/NetworkModelMessageTypes.h"
#include "tool/diagnostics/Diag_TableColumn.h"
#include "widgets/look/ColourPalette.h"

namespace
{
const Diag_TableColumn kQueueColumns[] = {
    { Diag_MsgQueue::CID_Time, "Time", 50 },
    { Diag_MsgQueue::CID_Name, "Name", 500 },
    { Diag_MsgQueue::CID_LifeTime, "Life time", 50 },
    { Diag_MsgQueue::CID_Listeners, "#listeners", 50 },
};
constexpr int kQueueButtonWidth = 80;
constexpr int kButtonGap = 7;
constexpr int kQueueBarHeight = 35;
} // namespace

Diag_MsgQueue::Button::Button(const juce::String& text)
    : KTextButton(text, CPID_WidgetOptionalButton_Fg, CPID_WidgetOptionalButton_Bkg, CPID_WidgetOptionalButton_Down_Fg,
                  CPID_WidgetOptionalButton_Down_Bkg, 0, false)
{
}

Diag_MsgQueue::Diag_MsgQueue()
{
    for (auto* button : { &m_PauseButton, &m_ClearButton, &m_DiscoveryButton })
    {
        button->addListener(this);
        addAndMakeVisible(button);
    }
    auto& header = m_Table.getHeader();
    for (const auto& c : kQueueColumns)
        header.addColumn(c.header, c.id, c.width, c.minimum, c.maximum);
    header.setStretchToFitActive(true);
    addAndMakeVisible(m_Table);
}

Diag_MsgQueue::~Diag_MsgQueue()
{
    // Detaching comes first: a later report could otherwise request another update after the
    // pending one was cancelled.
    StopMonitoring();
    cancelPendingUpdate();
    for (auto* button : { &m_PauseButton, &m_ClearButton, &m_DiscoveryButton })
        button->removeListener(this);
    // The rows and their lock are declared after the table and destroyed before it, so the table
    // must no longer ask this model.
    m_Table.setModel(nullptr);
}

void Diag_MsgQueue::StartMonitoring()
{
    if (auto* bus = MessageQueue::m_pInstance)
    {
        bus->SetDebugListener(this); // under the bus's listener lock
        m_Listening = true;
    }
}

void Diag_MsgQueue::StopMonitoring()
{
    // Under the bus's listener lock, which every call holds: none is running or follows once this returns.
    if (m_Listening && MessageQueue::m_pInstance != nullptr)
        MessageQueue::m_pInstance->SetDebugListener(nullptr);
    m_Listening = false;
}

void Diag_MsgQueue::MessageQueueDebugHandle(MessageBaseClass* message, bool queued, int handlerCount)
{
    // Pausing drops dispatch reports as well. A row still pending when the pause begins stays
    // pending if its message is dispatched during the pause.
    if (message == nullptr || m_Paused.load())
        return;
    if (! m_ShowDiscovery.load() && message->GetCategory() == NetworkModelMessageTypes::CategoryNetworkSpy)
        return;

    CNM::ScopedLock l(m_Lock);
    if (queued)
    {
        auto* row = m_Rows.add(new Row());
        row->m_Name = message->GetDescription();
        row->m_Created = message->GetCreationTime();
        row->m_Dispatched = message->GetDispatchTime();
        row->m_SequenceNumber = message->GetSequenceNumber();
        row->m_IsDispatched = row->m_Dispatched != 0;
        row->m_TypeId = message->GetTypeId();
        // Trimming follows the insertion: the 101st row deletes the one at index 0, and every
        // remaining row moves down by one index.
        while (m_Rows.size() > MaxRows)
            m_Rows.remove(0);
        // Requests made before the callback runs are merged, so a burst of messages costs one
        // table refresh.
        triggerAsyncUpdate();
        return;
    }

    bool matched = false;
    // The search runs from the newest row and does not stop at a match. A message whose row was
    // trimmed or cleared finds none and causes no refresh.
    for (int i = m_Rows.size(); --i >= 0;)
    {
        auto* row = m_Rows.getUnchecked(i);
        if (row->m_SequenceNumber != message->GetSequenceNumber())
            continue;
        row->m_Dispatched = message->GetDispatchTime();
        row->m_IsDispatched = row->m_Dispatched != 0;
        row->m_Listeners = handlerCount;
        matched = true;
    }
    if (matched)
        triggerAsyncUpdate();
}

void Diag_MsgQueue::_UpdateFollow()
{
    CNM::ScopedLock l(m_Lock);
    const auto selected = m_Table.getSelectedRows();
    // The selected rows are sorted, so the last entry is the highest. With 100 rows, selecting row
    // 99 keeps following on and selecting only row 40 turns it off.
    m_Follow = selected.isEmpty() || selected[selected.size() - 1] >= m_Rows.size() - 1;
}

void Diag_MsgQueue::handleAsyncUpdate()
{
    // The table must learn the new row count first, since selectRow ignores a row beyond the count
    // it knows.
    m_Table.updateContent();
    if (m_Follow.load())
    {
        CNM::ScopedLock l(m_Lock);
        if (m_Rows.size() > 0)
        {
            // This can call selectedRowsChanged before it returns, which takes m_Lock again and
            // makes the newest row's type the highlighted one.
            m_Table.selectRow(m_Rows.size() - 1, true, true);
            m_Table.scrollToEnsureRowIsOnscreen(m_Rows.size() - 1);
        }
    }
    else
    {
        // Rows were dropped from the top: the newest may now be the selected one.
        _UpdateFollow();
    }
    m_Table.repaint();
}

void Diag_MsgQueue::selectedRowsChanged(int lastRowSelected)
{
    _UpdateFollow();
    {
        CNM::ScopedLock l(m_Lock);
        const auto* row = m_Rows[lastRowSelected];
        // The type is stored, not the row, so the highlight survives the trimming of that row. An
        // index out of range yields null and resets the type to -1.
        m_SelectedTypeId = row != nullptr ? row->m_TypeId : -1;
    }
    m_Table.repaint();
}

void Diag_MsgQueue::buttonClicked(KButtonBase* button)
{
    if (button == &m_PauseButton)
    {
        m_PauseButton.setToggleState(! m_PauseButton.getToggleState());
        m_Paused = m_PauseButton.getToggleState();
    }
    else if (button == &m_ClearButton)
    {
        {
            CNM::ScopedLock l(m_Lock);
            m_Rows.clear();
        }
        triggerAsyncUpdate();
    }
    else if (button == &m_DiscoveryButton)
    {
        m_DiscoveryButton.setToggleState(! m_DiscoveryButton.getToggleState());
        // Takes effect for later messages only; rows already recorded stay as they are.
        m_ShowDiscovery = m_DiscoveryButton.getToggleState();
    }
}

int Diag_MsgQueue::getNumRows()
{
    CNM::ScopedLock l(m_Lock);
    return m_Rows.size();
}

std::vector<Diag_MsgQueue::Row> Diag_MsgQueue::GetRows() const
{
    CNM::ScopedLock l(m_Lock);
    std::vector<Row> rows;
    for (const auto* row : m_Rows)
        rows.push_back(*row);
    return rows;
}

int Diag_MsgQueue::GetSelectedTypeId() const
{
    CNM::ScopedLock l(m_Lock);
    return m_SelectedTypeId;
}

juce::String Diag_MsgQueue::GetCellText(const Row& row, int columnId, juce::int64 nowMs)
{
    switch (columnId)
    {
        case CID_Time:
        {
            const juce::Time time(row.m_Created);
            return time.formatted("%H:%M:%S:") + juce::String(time.getMilliseconds());
        }
        case CID_Name: return row.m_Name;
        // Created at 1000 and dispatched at 1250, a row shows "250 ms". Still pending when nowMs
        // is 4000, it shows "3000 ms".
        case CID_LifeTime: return juce::String((row.m_IsDispatched ? row.m_Dispatched : nowMs) - row.m_Created) + " ms";
        case CID_Listeners: return row.m_Listeners >= 0 ? juce::String(row.m_Listeners) : juce::String();
        default: return {};
    }
}

juce::Colour Diag_MsgQueue::GetRowColour(int rowNumber) const
{
    CNM::ScopedLock l(m_Lock);
    const auto* row = m_Rows[rowNumber];
    if (row == nullptr)
        return juce::Colours::lightgrey;
    if (row->m_TypeId == m_SelectedTypeId)
        return juce::Colours::orange;
    return row->m_IsDispatched ? juce::Colours::lightgreen : juce::Colours::lightgrey;
}

void Diag_MsgQueue::paintRowBackground(juce::Graphics& g, int rowNumber, int, int, bool rowIsSelected)
{
    g.fillAll(findColour(rowIsSelected        ? CPID_SelectedWidgetOptionContent_Bkg
                         : rowNumber % 2 == 0 ? CPID_WidgetOptionContent_Bkg0
                                              : CPID_WidgetOptionContent_Bkg1));
}

void Diag_MsgQueue::paintCell(juce::Graphics& g, int rowNumber, int columnId, int width, int height, bool rowIsSelected)
{
    // Held until the text is drawn, because row points into m_Rows.
    CNM::ScopedLock l(m_Lock);
    const auto* row = m_Rows[rowNumber];
    if (row == nullptr)
        return;
    const auto text = GetCellText(*row, columnId, juce::Time::currentTimeMillis());
    if (text.isEmpty())
        return;
    g.setColour(rowIsSelected ? juce::Colours::white : GetRowColour(rowNumber));
    g.drawText(text, 10, 0, width - 10, height, juce::Justification::centredLeft, true);
}

void Diag_MsgQueue::resized()
{
    const int h = juce::jmin(getHeight(), kQueueBarHeight);
    int x = 0;
    for (auto* button : { &m_PauseButton, &m_ClearButton, &m_DiscoveryButton })
    {
        // Buttons start at 0, 87 and 174. In a width of 150 they get 80, 63 and 0 pixels, the
        // lower bound preventing a negative width.
        button->setBounds(x, 0, juce::jmax(0, juce::jmin(kQueueButtonWidth, getWidth() - x)), h);
        x += kQueueButtonWidth + kButtonGap;
    }
    m_Table.setBounds(0, h, getWidth(), getHeight() - h);
}
