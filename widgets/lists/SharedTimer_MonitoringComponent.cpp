/*
 * Shows live statistics of the shared timers in a sortable table. Notifications enter through
 * OnItemsCountChange, which rebuilds the rows, and OnTimersCalled, which marks rows as just
 * called; both end in the same sort-and-repaint step. A row holds just a registry index and a
 * highlight level, so sorting, painting and tooltips read the statistics afresh from the manager.
 * A timer runs while highlights fade and stops itself afterwards. Without a manager the statistics
 * are default values.
 */
#include "widgets/lists/SharedTimer_MonitoringComponent.h"

#include "widgets/look/ColourPalette.h"

namespace
{
struct ColumnSpec
{
    // Must equal the matching ColumnIds value: the table hands this id back to the painting,
    // sorting and tooltip code, which switch on the enum.
    int id;
    const char* header;
    int width;
    int minimumWidth;
    // False for the two histogram columns, which have no single value to order by.
    bool sortable;
    const char* tooltip;
};

const ColumnSpec kColumns[] = {
    { 1, "Name", 50, 30, true, "Index" },
    { 2, "Name", 300, 30, true, "Timer name" },
    { 3, "Setup", 80, 30, true, "Last timer delay. (A) timer that restart automatically, else single shot timer." },
    { 4, "Delay (ms)", 120, 120, false,
      "Difference between trigger time and expected trigger time\nHistogram: the clearer it is, the more recent it "
      "is" },
    { 5, "Callback duration (ms)", 120, 120, false, "Processing time." },
    { 6, "Runtime (ms)", 80, 30, true, "Total time spent in processing this timer" },
    { 7, "Trig", 40, 30, true, "Green ball means recent trig" },
    { 8, "Trigs/sec", 60, 30, true, "Trigger count during the last second" },
    { 9, "Total count", 60, 30, true, "Total amount of triggers" },
};

const char* const kNoData = "No data";
const char* const kReasonPrefix = "\nMaximum time reason: ";
// Level given to a row when its timer is called. Each fade tick takes off one, so a dot lasts
// about 10 x 20 ms = 200 ms after the last call.
constexpr int kMaxHighlight = 10;
constexpr int kFadeIntervalMs = 20;
constexpr int kHistogramMarginExtra = 8;
constexpr int kTextInset = 4;

// Returns null for an id that is not in the table, so callers must check the result.
const ColumnSpec* FindColumn(int id)
{
    for (const auto& column : kColumns)
        if (column.id == id)
            return &column;
    return nullptr;
}

// Fetches the statistics by value, or default ones when there is no manager. The index may be -1,
// which the manager's own row uses.
SharedTimerInfo InfoOf(int timerIndex)
{
    if (auto* manager = SharedTimerManager::m_pSTMInstance)
        return manager->GetInfo(timerIndex);
    return {};
}

// Three-way comparison without subtraction, since the difference of two large counters might not
// fit the int result. Compare(3, 7) gives -1, Compare(7, 3) gives 1 and equal values give 0.
template <typename Number>
int Compare(Number a, Number b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}
} // namespace

//==============================================================================
int SharedTimer_MonitoringComponent::ItemComparator::compareElements(const Row* a, const Row* b) const
{
    int result = 0;
    // The highlight lives in the row itself, so this column needs no lookup in the manager.
    if (columnId == CID_Trig)
    {
        result = Compare(a->highlight, b->highlight);
    }
    else
    {
        const auto infoA = InfoOf(a->timerIndex);
        const auto infoB = InfoOf(b->timerIndex);
        switch (columnId)
        {
            case CID_Name: result = juce::jlimit(-1, 1, infoA.name.compare(infoB.name)); break;
            case CID_Setup: result = Compare(infoA.periodAtLastFire, infoB.periodAtLastFire); break;
            case CID_Runtime: result = Compare(infoA.totalDuration, infoB.totalDuration); break;
            case CID_TrigsPerSecond: result = Compare(infoA.callsInPreviousSecond, infoB.callsInPreviousSecond); break;
            case CID_TotalCount: result = Compare(infoA.callCount, infoB.callCount); break;
            default: break;
        }
    }
    // Each result lies between -1 and 1, so negating it reverses the order and leaves ties as
    // ties.
    return forwards ? result : -result;
}

//==============================================================================
SharedTimer_MonitoringComponent::SharedTimer_MonitoringComponent()
{
    auto& header = m_Table.getHeader();
    for (const auto& column : kColumns)
    {
        // The default flags include sortable, so the bit is cleared for columns that must not
        // react to a header click.
        int flags = juce::TableHeaderComponent::defaultFlags;
        if (! column.sortable)
            flags &= ~juce::TableHeaderComponent::sortable;
        // Index -1 appends, which makes the order of kColumns the initial order on screen.
        header.addColumn(column.header, column.id, column.width, column.minimumWidth, -1, flags);
    }
    // Makes the header show the order the comparator starts with: column 9, descending.
    header.setSortColumnId(m_Comparator.columnId, m_Comparator.forwards);
    addAndMakeVisible(m_Table);
}

// Detaches from the manager first, so that it no longer holds this object as its monitor. The
// table loses its model because m_Table is destroyed after m_Rows and must not ask this object for
// rows by then.
SharedTimer_MonitoringComponent::~SharedTimer_MonitoringComponent()
{
    if (auto* manager = SharedTimerManager::m_pSTMInstance)
        manager->SetMonitor(nullptr);
    stopTimer();
    m_Table.setModel(nullptr);
}

void SharedTimer_MonitoringComponent::OnItemsCountChange()
{
    // A timer may be created or destroyed on another thread; the table is rebuilt on the message thread.
    if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        // The component may be deleted before the message is delivered; the SafePointer is null
        // then and the call does nothing.
        juce::MessageManager::callAsync([safe = juce::Component::SafePointer<SharedTimer_MonitoringComponent>(this)] {
            if (safe != nullptr)
                safe->OnItemsCountChange();
        });
        return;
    }

    // Rebuilding deletes the old rows, so Row pointers from before are invalid and any fading
    // highlight restarts at 0. With three timers the new rows have the indexes -1, 0, 1 and 2.
    m_Rows.clear();
    m_Rows.add(new Row { -1, 0 });
    const int count =
        SharedTimerManager::m_pSTMInstance != nullptr ? SharedTimerManager::m_pSTMInstance->GetNumTimers() : 0;
    for (int i = 0; i < count; ++i)
        m_Rows.add(new Row { i, 0 });
    _SortAndRefresh();
}

// Sets the rows of the called timers back to full highlight, even if they were still fading, and
// makes sure the fade is running.
void SharedTimer_MonitoringComponent::OnTimersCalled(const juce::Array<int>& indexes)
{
    for (auto* row : m_Rows)
        if (indexes.contains(row->timerIndex))
            row->highlight = kMaxHighlight;
    _SortAndRefresh();
    // Starting a running timer would restart its interval, so calls arriving faster than every 20
    // ms could hold off the fade indefinitely.
    if (! isTimerRunning())
        startTimer(kFadeIntervalMs);
}

// Lowers every lit row by one level. The timer stops on the first tick that finds all rows at 0,
// one tick after the last dot went out.
void SharedTimer_MonitoringComponent::timerCallback()
{
    bool changed = false;
    for (auto* row : m_Rows)
    {
        if (row->highlight > 0)
        {
            --row->highlight;
            changed = true;
        }
    }
    if (changed)
        _SortAndRefresh();
    else
        stopTimer();
}

void SharedTimer_MonitoringComponent::sortOrderChanged(int newSortColumnId, bool isForwards)
{
    m_Comparator.columnId = newSortColumnId;
    m_Comparator.forwards = isForwards;
    _SortAndRefresh();
}

// Common end of every change to rows, highlights or sort order. The sort keeps equal rows in their
// previous order, so they do not swap places between refreshes. The table must then learn the row
// count, and the repaint is needed because cell contents change even when the count does not.
void SharedTimer_MonitoringComponent::_SortAndRefresh()
{
    m_Rows.sort(m_Comparator, true);
    m_Table.updateContent();
    m_Table.repaint();
    repaint();
}

void SharedTimer_MonitoringComponent::resized()
{
    m_Table.setBounds(getLocalBounds());
}

int SharedTimer_MonitoringComponent::getNumRows()
{
    return m_Rows.size();
}

juce::Colour SharedTimer_MonitoringComponent::_RowBackground(int rowNumber, bool rowIsSelected) const
{
    // Selection takes precedence over the alternating stripes.
    if (rowIsSelected)
        return findColour(CPID_SelectedWidgetOptionContent_Bkg);
    return findColour(rowNumber % 2 == 0 ? CPID_WidgetOptionContent_Bkg0 : CPID_WidgetOptionContent_Bkg1);
}

void SharedTimer_MonitoringComponent::paintRowBackground(juce::Graphics& g, int rowNumber, int, int, bool rowIsSelected)
{
    g.fillAll(_RowBackground(rowNumber, rowIsSelected));
}

juce::String SharedTimer_MonitoringComponent::GetCellText(const SharedTimerInfo& info, int timerIndex, int columnId)
{
    switch (columnId)
    {
        case CID_Index: return juce::String(timerIndex);
        case CID_Name: return info.name;
        case CID_Setup:
            // Before the first call there is no last period to show.
            if (info.callCount == 0)
                return kNoData;
            // For example, a repeating timer last fired with a period of 50 shows "50ms(A)", a
            // single-shot one "50ms".
            return juce::String(info.periodAtLastFire) + "ms" + (info.periodicAtLastFire != 0 ? "(A)" : "");
        case CID_Runtime: return juce::String(info.totalDuration);
        case CID_TrigsPerSecond: return juce::String(info.callsInPreviousSecond);
        case CID_TotalCount: return juce::String(info.callCount);
        default: return {};
    }
}

void SharedTimer_MonitoringComponent::paintCell(juce::Graphics& g, int rowNumber, int columnId, int width, int height,
                                                bool rowIsSelected)
{
    // OwnedArray returns null for an index out of range, so a row number the table still holds
    // after the rows shrank paints nothing.
    const auto* row = m_Rows[rowNumber];
    if (row == nullptr)
        return;

    // A separator a little darker than the row.
    const auto background = _RowBackground(rowNumber, rowIsSelected);
    // Each channel is scaled by 5/7 in int arithmetic, so the product cannot overflow a byte: 70
    // becomes 350 / 7 = 50. Alpha stays as it is.
    g.setColour(juce::Colour::fromRGBA(static_cast<juce::uint8>(background.getRed() * 5 / 7),
                                       static_cast<juce::uint8>(background.getGreen() * 5 / 7),
                                       static_cast<juce::uint8>(background.getBlue() * 5 / 7), background.getAlpha()));
    g.fillRect(width - 1, 0, 1, height);

    const auto info = InfoOf(row->timerIndex);
    const auto textColour = row->timerIndex < 0 ? juce::Colours::orange : juce::Colours::white;
    g.setColour(textColour);
    // Set before the switch because _PaintHistogram measures its side margins with the current
    // font.
    g.setFont(juce::Font(static_cast<float>(height) * 0.6f));

    switch (columnId)
    {
        case CID_Delay:
            _PaintHistogram(g, info.latenessHistogram, info.latenessMin, info.latenessMax, width, height);
            break;
        case CID_Duration:
            _PaintHistogram(g, info.durationHistogram, info.durationMin, info.durationMax, width, height);
            break;
        case CID_Trig:
        {
            // Leaves 4 pixels around the dot on the shorter side: a 40 x 22 cell gets a diameter
            // of 14. Very small cells give zero or less and draw nothing.
            const float diameter = static_cast<float>(juce::jmin(width, height) - 8);
            if (diameter > 0.0f && row->highlight > 0)
            {
                // Opacity follows the fade: highlight 10 is solid, 5 is half transparent.
                g.setColour(juce::Colours::green.withAlpha(row->highlight / static_cast<float>(kMaxHighlight)));
                g.fillEllipse((width - diameter) / 2.0f, (height - diameter) / 2.0f, diameter, diameter);
            }
            break;
        }
        default:
            g.drawText(GetCellText(info, row->timerIndex, columnId), kTextInset, 0, width - 2 * kTextInset, height,
                       juce::Justification::centredLeft, true);
            break;
    }
}

// Draws the minimum at the left, the maximum at the right and the bars between them. The bars
// pointer must lead to kHistogramBars entries.
void SharedTimer_MonitoringComponent::_PaintHistogram(juce::Graphics& g, const SharedTimerInfo::HistogramBar* bars,
                                                      juce::int64 minimum, juce::int64 maximum, int width,
                                                      int height) const
{
    // Room for a four-digit number plus padding on each side; longer numbers are shortened with an
    // ellipsis.
    const int margin =
        static_cast<int>(std::ceil(g.getCurrentFont().getStringWidthFloat("0000"))) + kHistogramMarginExtra;
    g.drawText(juce::String(minimum), 0, 0, margin, height, juce::Justification::centred, true);
    g.drawText(juce::String(maximum), width - margin, 0, margin, height, juce::Justification::centred, true);

    // Whole pixels per bar, so any remainder stays empty to the right of the last one. In a column
    // too narrow for one pixel per bar, just the two numbers appear.
    const int barWidth = (width - 2 * margin) / SharedTimerInfo::kHistogramBars;
    if (barWidth <= 0)
        return;
    for (int i = 0; i < SharedTimerInfo::kHistogramBars; ++i)
    {
        const auto& bar = bars[i];
        // Empty bars are dark grey. Others fade with age: age 0 gives 1.0 (white), 0.5 gives 0.75
        // and 1 gives 0.5.
        const float level = bar.height == 0.0f ? 0.3f : juce::jlimit(0.0f, 1.0f, (1.0f - bar.age) * 0.5f + 0.5f);
        // The 2-pixel base keeps empty bars visible. In a cell 24 high, a bar height of 0.5 gives
        // 2 + 10 = 12 pixels and 1.0 gives 22, which leaves 2 free at the top.
        const int barHeight = 2 + static_cast<int>(bar.height * (height - 4));
        g.setColour(juce::Colour::greyLevel(level));
        g.fillRect(margin + i * barWidth, height - barHeight, barWidth, barHeight);
    }
}

juce::String SharedTimer_MonitoringComponent::getCellTooltip(int rowNumber, int columnId)
{
    const auto* column = FindColumn(columnId);
    if (column == nullptr)
        return {};
    juce::String tooltip(column->tooltip);
    // The duration column adds the recorded reason for the longest callback of that row's timer,
    // if there is one.
    if (columnId == CID_Duration)
        if (const auto* row = m_Rows[rowNumber])
        {
            const auto reason = InfoOf(row->timerIndex).longestCallbackReason;
            if (reason.isNotEmpty())
                tooltip << kReasonPrefix << reason;
        }
    return tooltip;
}
