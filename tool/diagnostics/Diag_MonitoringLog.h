#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "tool/diagnostics/Diag_Base.h"
#include "tool/diagnostics/Diag_FeedTimeGraphBar.h"
#include "widgets/graphs/GraphDataSet.h"
#include "widgets/graphs/ValueTimeGraph.h"

/** "Dev diags": the memory heaps of one device chosen from a menu of the online devices, three graphs per heap
    over one shared time axis. The network model records the heap reports; at every tick of the time bar the
    panel copies the new samples into its own data set. Message thread only. */
class Diag_MonitoringLog : public Diag_Base, public juce::ListBoxModel, public juce::Button::Listener
{
public:
    static constexpr int SeriesPerHeap = 6;
    static constexpr int RowsPerHeap = 3;
    static constexpr int RowHeight = 80;
    static constexpr int TimeBarPeriodMs = 1000;
    static const char* const NoDeviceText;

    /** One list row: a graph on the panel's time bar. */
    class ItemComp : public juce::Component
    {
    public:
        explicit ItemComp(Diag_MonitoringLog& owner);
        void resized() override;

        Diag_MonitoringLog& m_Owner;
        int m_Row = -1;
        ValueTimeGraph m_Graph;
    };

    Diag_MonitoringLog();
    ~Diag_MonitoringLog() override;

    void StartMonitoring() override;
    void StopMonitoring() override;

    /** Makes a device the panel's (none: null): button text, data set and rows follow. */
    void SetDevice(NetworkModelDevice::Ptr device);
    const NetworkModelDevice::Ptr& GetDevice() const noexcept { return m_pDevice; }

    /** Rows for a number of series: three per complete group of six. */
    static int GetNumRowsForSeries(int numSeries);
    /** The series a row draws (none for a negative row). */
    static juce::Array<int> GetSeriesOfRow(int row);

    /** Copies the samples the model recorded since the last call into the panel's data set. */
    void _FeedDataSet();

    void buttonClicked(juce::Button* button) override;

    int getNumRows() override;
    void paintListBoxItem(int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
    juce::Component* refreshComponentForRow(int rowNumber, bool isRowSelected,
                                            juce::Component* existingComponentToUpdate) override;

    void resized() override;

    juce::TextButton& GetButton() noexcept { return m_Button; }
    juce::ListBox& GetList() noexcept { return m_List; }
    Diag_FeedTimeGraphBar& GetTimeBar() noexcept { return m_TimeBar; }
    GraphDataSet* GetDataSet() noexcept { return m_pDataSet.get(); }

private:
    juce::TextButton m_Button { NoDeviceText };
    Diag_FeedTimeGraphBar m_TimeBar;
    juce::ListBox m_List { {}, this };
    NetworkModelDevice::Ptr m_pDevice;
    std::unique_ptr<GraphDataSet> m_pDataSet; // the device's series, fed from its records
    size_t m_CopiedSamples = 0;

    JUCE_DECLARE_NON_COPYABLE(Diag_MonitoringLog)
};
