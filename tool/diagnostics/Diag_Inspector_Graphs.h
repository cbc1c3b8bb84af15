#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "network/NetworkModelDevice.h"
#include "tool/diagnostics/Diag_FeedTimeGraphBar.h"
#include "widgets/graphs/GraphDataSet.h"
#include "widgets/graphs/ValueTimeGraph.h"

/** Three time graphs of the selected device's supply voltages, currents and temperature, with the
    "Continuous monitoring" switch that makes the network model fetch the device's support data every second.
    The model records the samples; at every tick of the time bar the panel copies the new ones into its own
    data set. Message thread only. */
class Diag_Inspector_Graphs : public juce::Component, public juce::Button::Listener
{
public:
    static constexpr int NumGraphs = 3;
    static constexpr int TimeBarPeriodMs = 1000;

    Diag_Inspector_Graphs();
    ~Diag_Inspector_Graphs() override;

    /** Shows another device: the previous one stops being monitored, the switch goes off, the new device's
        support data is asked for once and its recorded samples are cleared. The same device changes nothing. */
    void SetDevice(NetworkModelDevice::Ptr device);
    const NetworkModelDevice::Ptr& GetDevice() const noexcept { return m_pDevice; }

    /** Starts or stops the time bar; starting also shows the switch off, without touching the device. */
    void StartMonitoring();
    void StopMonitoring();

    /** Copies the samples the model recorded since the last call into the panel's data set. */
    void _FeedDataSet();

    void buttonClicked(juce::Button* button) override;
    void resized() override;

    juce::TextButton& GetButton() noexcept { return m_Button; }
    Diag_FeedTimeGraphBar& GetTimeBar() noexcept { return m_TimeBar; }
    ValueTimeGraph& GetGraph(int index) noexcept { return m_Graphs[index]; }
    GraphDataSet& GetDataSet() noexcept { return m_DataSet; }

private:
    /** Drops the samples of the device and of the panel's data set. */
    void _ClearData();
    /** Sets the device's continuous-monitoring flag under its status lock. */
    static void _SetRecording(NetworkModelDevice& device, bool on);

    juce::TextButton m_Button { "Continuous monitoring" };
    Diag_FeedTimeGraphBar m_TimeBar;
    ValueTimeGraph m_Graphs[NumGraphs];
    GraphDataSet m_DataSet; // V1, V2, I1, I2, T
    NetworkModelDevice::Ptr m_pDevice;
    size_t m_CopiedSamples = 0;

    JUCE_DECLARE_NON_COPYABLE(Diag_Inspector_Graphs)
};
