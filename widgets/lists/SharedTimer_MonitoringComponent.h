#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "foundation/SharedTimerManager.h"

/** A sortable table of every shared timer of the process, with a first row for the shared-timer manager:
    schedule, lateness, callback durations, run time and call rate, and a green dot that flashes on the rows
    of the timers just called. The owner attaches it to the manager while it monitors. Message thread only. */
class SharedTimer_MonitoringComponent : public juce::Component,
                                        public juce::TableListBoxModel,
                                        private juce::Timer,
                                        public SharedTimerManager::Monitor
{
public:
    /** One table row: a registry index (−1 for the manager) and how recently it was called, 10 down to 0. */
    struct Row
    {
        int timerIndex = -1;
        int highlight = 0;
    };

    /** Orders rows by a column on fresh statistics; the default shows the most called timers first. */
    class ItemComparator
    {
    public:
        int compareElements(const Row* a, const Row* b) const;

        int columnId = 9;
        bool forwards = false;
    };

    enum ColumnIds
    {
        CID_Index = 1,
        CID_Name = 2,
        CID_Setup = 3,
        CID_Delay = 4,
        CID_Duration = 5,
        CID_Runtime = 6,
        CID_Trig = 7,
        CID_TrigsPerSecond = 8,
        CID_TotalCount = 9,
    };

    SharedTimer_MonitoringComponent();
    ~SharedTimer_MonitoringComponent() override;

    /** Rebuilds the rows from the registry. The manager calls it when a timer is created or destroyed. */
    void OnItemsCountChange() override;
    /** Flashes the rows of the timers a pass called. */
    void OnTimersCalled(const juce::Array<int>& indexes) override;

    void resized() override;

    int getNumRows() override;
    void paintRowBackground(juce::Graphics& g, int rowNumber, int width, int height, bool rowIsSelected) override;
    void paintCell(juce::Graphics& g, int rowNumber, int columnId, int width, int height, bool rowIsSelected) override;
    juce::String getCellTooltip(int rowNumber, int columnId) override;
    void sortOrderChanged(int newSortColumnId, bool isForwards) override;

    juce::TableListBox& GetTable() { return m_Table; }
    const juce::OwnedArray<Row>& GetRows() const { return m_Rows; }

    /** The text a cell shows; empty for the drawn columns (4, 5, 7). */
    static juce::String GetCellText(const SharedTimerInfo& info, int timerIndex, int columnId);

private:
    void timerCallback() override;

    void _SortAndRefresh();
    juce::Colour _RowBackground(int rowNumber, bool rowIsSelected) const;
    void _PaintHistogram(juce::Graphics& g, const SharedTimerInfo::HistogramBar* bars, juce::int64 minimum,
                         juce::int64 maximum, int width, int height) const;

    juce::TableListBox m_Table { {}, this };
    juce::OwnedArray<Row> m_Rows;
    ItemComparator m_Comparator;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SharedTimer_MonitoringComponent)
};
