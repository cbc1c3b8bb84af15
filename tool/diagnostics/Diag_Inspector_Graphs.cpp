/*
 * Plots one device's recorded support data on three graphs that share a time bar. Each tick runs
 * _FeedDataSet, which copies the samples not yet seen from the device's status record into the
 * panel's own data set, and the graphs draw from that copy. m_CopiedSamples is the read position
 * in the device's record, so it must return to 0 whenever either store is emptied. Access to the
 * device's recording flag and samples happens under the device's status lock.
 */
#include "tool/diagnostics/Diag_Inspector_Graphs.h"

#include "widgets/look/ColourPalette.h"

namespace
{
using SupportData = NetworkModelDeviceCurrentStatus::SupportDataInfo;

constexpr int kGraphsMargin = 2;
constexpr int kGraphsBarHeight = 20;
constexpr int kGraphsGap = 4;

// The series each graph shows: voltages, currents, temperature.
const juce::Array<int> kGraphSeries[Diag_Inspector_Graphs::NumGraphs] = { { 0, 1 }, { 2, 3 }, { 4 } };

// The same series the model records, as the graphs label them.
const struct
{
    const char* name;
    GraphLabelFormat format;
} kSeries[] = {
    { "V1", GLF_Volts }, { "V2", GLF_Volts }, { "I1", GLF_Amperes }, { "I2", GLF_Amperes }, { "T", GLF_DegreesCelsius }
};
} // namespace

Diag_Inspector_Graphs::Diag_Inspector_Graphs() : m_TimeBar([this] { _FeedDataSet(); })
{
    // The order of these calls fixes the series indices: V1 is 0 and T is 4. kGraphSeries and the
    // value index in _FeedDataSet rely on the same order.
    for (const auto& s : kSeries)
        m_DataSet.AddSeries(s.name, s.format);
    m_Button.addListener(this);
    // Legible on the tab's black: the toolkit's default button colours are meant for the pages.
    m_Button.setWantsKeyboardFocus(false);
    m_Button.setColour(juce::TextButton::buttonColourId, findColour(CPID_WidgetOptionContent_Bkg1));
    m_Button.setColour(juce::TextButton::textColourOffId, juce::Colours::white);
    m_Button.setColour(juce::TextButton::buttonOnColourId, findColour(CPID_SelectedWidgetOptionContent_Bkg));
    m_Button.setColour(juce::TextButton::textColourOnId, findColour(CPID_SelectedWidgetContent_Fg));
    addAndMakeVisible(m_Button);
    addAndMakeVisible(m_TimeBar);
    for (auto& graph : m_Graphs)
    {
        graph.SetGraphBar(&m_TimeBar);
        addAndMakeVisible(graph);
    }
}

Diag_Inspector_Graphs::~Diag_Inspector_Graphs()
{
    // Ticks end before the graphs are detached. The detaching is needed because m_DataSet is
    // declared after m_Graphs and is therefore destroyed first.
    m_TimeBar.stop();
    for (auto& graph : m_Graphs)
        graph.SetData(nullptr, {});
    m_Button.removeListener(this);
}

void Diag_Inspector_Graphs::_SetRecording(NetworkModelDevice& device, bool on)
{
    auto& status = device.m_CurrentStatus;
    const juce::ScopedLock sl(status.m_Lock);
    status.m_SupportDataInfo.m_GraphRecording = on;
}

void Diag_Inspector_Graphs::_ClearData()
{
    if (m_pDevice != nullptr)
    {
        auto& status = m_pDevice->m_CurrentStatus;
        const juce::ScopedLock sl(status.m_Lock);
        status.m_SupportDataInfo.m_GraphData.samples.clear();
    }
    m_DataSet.ClearValues();
    // Left at 30 after a clear, the position would make a record refilled to 40 samples start at
    // sample 30 and lose the first 30.
    m_CopiedSamples = 0;
}

void Diag_Inspector_Graphs::SetDevice(NetworkModelDevice::Ptr device)
{
    if (device == m_pDevice)
        return;
    if (m_pDevice != nullptr)
        _SetRecording(*m_pDevice, false);
    // Without a notification buttonClicked is not run, which would flip the switch on again.
    m_Button.setToggleState(false, juce::dontSendNotification);
    m_pDevice = device;
    if (m_pDevice != nullptr)
    {
        m_pDevice->m_CurrentStatus.QuerySupportDataInfo();
        _SetRecording(*m_pDevice, m_Button.getToggleState());
    }
    _ClearData();
    for (int i = 0; i < NumGraphs; ++i)
        m_Graphs[i].SetData(m_pDevice != nullptr ? &m_DataSet : nullptr,
                            m_pDevice != nullptr ? kGraphSeries[i] : juce::Array<int>());
}

void Diag_Inspector_Graphs::StartMonitoring()
{
    m_TimeBar.startTimeLoop(TimeBarPeriodMs);
    m_Button.setToggleState(false, juce::dontSendNotification);
}

void Diag_Inspector_Graphs::StopMonitoring()
{
    m_TimeBar.stop();
}

void Diag_Inspector_Graphs::_FeedDataSet()
{
    if (m_pDevice == nullptr)
        return;
    std::vector<SupportData::GraphData::Sample> fresh;
    {
        auto& status = m_pDevice->m_CurrentStatus;
        const juce::ScopedLock sl(status.m_Lock);
        const auto& samples = status.m_SupportDataInfo.m_GraphData.samples;
        // Copying from the old position would start beyond the end of a record that has shrunk.
        if (samples.size() < m_CopiedSamples)
        {
            // Cleared meanwhile: start over.
            m_DataSet.ClearValues();
            m_CopiedSamples = 0;
        }
        // With 9 samples copied and 12 recorded, this takes samples 9 to 11. The new position is
        // stored under the same lock, so a sample added afterwards is not skipped.
        fresh.assign(samples.begin() + (std::ptrdiff_t) m_CopiedSamples, samples.end());
        m_CopiedSamples = samples.size();
    }
    for (const auto& sample : fresh)
    {
        {
            const juce::ScopedLock sl(m_DataSet.m_DataLock);
            m_DataSet.m_CurrentTime = (double) sample.timeMs;
        }
        for (int s = 0; s < (int) juce::numElementsInArray(sample.values); ++s)
            m_DataSet.SetValue(s, sample.values[s]);
        m_DataSet.Commit();
    }
}

void Diag_Inspector_Graphs::buttonClicked(juce::Button* button)
{
    if (button != &m_Button || m_pDevice == nullptr)
        return;
    // The button does not toggle by itself, so the new state is worked out here. Both directions
    // end in _ClearData: switching off empties the graphs too.
    const bool on = ! m_Button.getToggleState();
    m_Button.setToggleState(on, juce::dontSendNotification);
    {
        auto& status = m_pDevice->m_CurrentStatus;
        const juce::ScopedLock sl(status.m_Lock);
        status.m_SupportDataInfo.m_GraphRecording = on;
        if (on)
            status.QuerySupportDataInfo();
    }
    _ClearData();
}

void Diag_Inspector_Graphs::resized()
{
    const int w = juce::jmax(getWidth() - 2 * kGraphsMargin, 0);
    int remaining = juce::jmax(getHeight() - 2 * kGraphsMargin, 0);
    int y = kGraphsMargin;
    auto place = [&](juce::Component& c, int height) {
        const int h = juce::jmin(remaining, height);
        c.setBounds(kGraphsMargin, y, w, h);
        y += h;
        remaining -= h;
    };
    place(m_Button, kGraphsBarHeight);
    place(m_TimeBar, kGraphsBarHeight);
    // At a height of 200 the bars leave 156 pixels and graphHeight is (200 - 20) / 3 - 4 = 56. Two
    // graphs get 56, and place() cuts the third to the 32 that remain.
    const int graphHeight = (getHeight() - m_TimeBar.getHeight()) / 3 - kGraphsGap;
    for (auto& graph : m_Graphs)
    {
        const int gap = juce::jmin(remaining, kGraphsGap);
        y += gap;
        remaining -= gap;
        place(graph, juce::jmax(graphHeight, 0));
    }
}
