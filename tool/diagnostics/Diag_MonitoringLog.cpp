/*
 * Shows a chosen device's memory records as list rows of graphs. Picking a device in the button's
 * menu calls SetDevice, which builds a data set with that device's series and fills it from the
 * existing records. After that each tick of the time bar runs _FeedDataSet to append the new
 * samples. The list asks getNumRows and refreshComponentForRow which rows exist and which series
 * each one draws, so it must be updated whenever the data set is replaced.
 */
#include "tool/diagnostics/Diag_MonitoringLog.h"

#include "network/NetworkModel.h"
#include "widgets/base/MenuFocus.h"
#include "widgets/look/ColourPalette.h"

const char* const Diag_MonitoringLog::NoDeviceText = "[Select a device]";

namespace
{
constexpr int kMargin = 2;
constexpr int kMonitoringButtonWidth = 200;
constexpr int kMonitoringBarHeight = 20;
} // namespace

Diag_MonitoringLog::ItemComp::ItemComp(Diag_MonitoringLog& owner) : m_Owner(owner)
{
    m_Graph.SetGraphBar(&owner.m_TimeBar);
    addAndMakeVisible(m_Graph);
}

void Diag_MonitoringLog::ItemComp::resized()
{
    // One pixel stays free above and below, so the row background separates neighbouring graphs: a
    // row of 80 gives a graph of 78.
    m_Graph.setBounds(0, 1, juce::jmax(0, getWidth()), juce::jmax(0, getHeight() - 2));
}

Diag_MonitoringLog::Diag_MonitoringLog() : m_TimeBar([this] { _FeedDataSet(); })
{
    m_Button.addListener(this);
    // Legible on the tab's black: the toolkit's default button colours are meant for the pages.
    m_Button.setWantsKeyboardFocus(false);
    m_Button.setColour(juce::TextButton::buttonColourId, findColour(CPID_WidgetOptionContent_Bkg1));
    m_Button.setColour(juce::TextButton::textColourOffId, juce::Colours::white);
    m_Button.setColour(juce::TextButton::buttonOnColourId, findColour(CPID_SelectedWidgetOptionContent_Bkg));
    m_Button.setColour(juce::TextButton::textColourOnId, findColour(CPID_SelectedWidgetContent_Fg));
    m_List.setRowHeight(RowHeight);
    addAndMakeVisible(m_Button);
    addAndMakeVisible(m_TimeBar);
    addAndMakeVisible(m_List);
}

Diag_MonitoringLog::~Diag_MonitoringLog()
{
    StopMonitoring();
    m_Button.removeListener(this);
}

void Diag_MonitoringLog::StartMonitoring()
{
    m_TimeBar.startTimeLoop(TimeBarPeriodMs);
}

void Diag_MonitoringLog::StopMonitoring()
{
    m_TimeBar.stop();
}

int Diag_MonitoringLog::GetNumRowsForSeries(int numSeries)
{
    // Dividing first drops an incomplete group: 11 series give 11 / 6 * 3 = 3 rows, while
    // multiplying first would give 5.
    return numSeries > 0 ? numSeries / SeriesPerHeap * RowsPerHeap : 0;
}

juce::Array<int> Diag_MonitoringLog::GetSeriesOfRow(int row)
{
    if (row < 0)
        return {};
    // First series of the row's heap. Row 4 gives 4 / 3 * 6 = 6 and 4 % 3 = 1, so it draws series
    // 6, 8 and 9.
    const int c = row / RowsPerHeap * SeriesPerHeap;
    switch (row % RowsPerHeap)
    {
        case 0: return { c, c + 1, c + 5 }; // total, available, largest block
        case 1: return { c, c + 2, c + 3 }; // total, free blocks, allocated blocks
        default: return { c, c + 4 };       // total, total allocation
    }
}

void Diag_MonitoringLog::SetDevice(NetworkModelDevice::Ptr device)
{
    // Choosing the same device again keeps its data set but still refreshes the button text and
    // the rows below.
    if (device != m_pDevice)
    {
        m_pDevice = device;
        // A new data set with the device's series; the rows' graphs drop the old one as it goes.
        m_pDataSet.reset();
        m_CopiedSamples = 0;
        if (m_pDevice != nullptr)
        {
            m_pDataSet = std::make_unique<GraphDataSet>();
            const juce::ScopedLock sl(m_pDevice->m_MemoryLock);
            for (const auto& series : m_pDevice->m_MemoryStatistics)
                m_pDataSet->AddSeries(series.name, (GraphLabelFormat) series.labelFormat);
        }
        // Shows the records the device already has at once instead of at the next tick. The
        // position is 0 here, so all of them are copied.
        _FeedDataSet();
    }
    const auto text = m_pDevice != nullptr ? m_pDevice->GetInstanceName() : juce::String();
    if (m_Button.getButtonText() != text)
        m_Button.setButtonText(text);
    // Makes the list ask for the row count again and bind its visible rows to the new data set.
    m_List.updateContent();
    m_List.repaint();
}

void Diag_MonitoringLog::_FeedDataSet()
{
    if (m_pDevice == nullptr || m_pDataSet == nullptr)
        return;
    std::vector<NetworkModelDevice::MemorySample> fresh;
    {
        const juce::ScopedLock sl(m_pDevice->m_MemoryLock);
        const auto& samples = m_pDevice->m_MemorySamples;
        // A record shorter than the read position has been emptied. With 50 copied and 3 present,
        // the old values go and all 3 samples are read.
        if (samples.size() < m_CopiedSamples)
        {
            m_pDataSet->ClearValues();
            m_CopiedSamples = 0;
        }
        fresh.assign(samples.begin() + (std::ptrdiff_t) m_CopiedSamples, samples.end());
        m_CopiedSamples = samples.size();
    }
    const int numSeries = m_pDataSet->GetNumSeries();
    for (const auto& sample : fresh)
    {
        {
            const juce::ScopedLock sl(m_pDataSet->m_DataLock);
            m_pDataSet->m_CurrentTime = (double) sample.x;
        }
        // A sample without a value for the later series leaves their previous value.
        for (int s = 0; s < numSeries && s < (int) sample.values.size(); ++s)
            m_pDataSet->SetValue(s, sample.values[(size_t) s]);
        m_pDataSet->Commit();
    }
}

void Diag_MonitoringLog::buttonClicked(juce::Button* button)
{
    if (button != &m_Button)
        return;
    const auto devices = NetworkModel::GetAllDevices();
    juce::PopupMenu menu;
    // Item ids start at 1 because the menu reports 0 when it is dismissed.
    for (int i = 0; i < devices.size(); ++i)
        menu.addItem(i + 1, devices[i]->GetInstanceName());
    // The menu is asynchronous and the panel may be deleted while it is open; the safe pointer
    // then becomes null. The captured device list keeps the result matched to the entries that
    // were shown.
    juce::Component::SafePointer<Diag_MonitoringLog> self(this);
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&m_Button), [self, devices](int result) {
        ReturnFocusAfterMenu(self);
        if (self != nullptr && result > 0 && result <= devices.size())
            self->SetDevice(devices[result - 1]);
    });
}

int Diag_MonitoringLog::getNumRows()
{
    if (m_pDataSet == nullptr)
        return 0;
    const juce::ScopedLock sl(m_pDataSet->m_DataLock);
    return GetNumRowsForSeries(m_pDataSet->GetNumSeries());
}

void Diag_MonitoringLog::paintListBoxItem(int, juce::Graphics& g, int, int, bool rowIsSelected)
{
    g.fillAll(findColour(rowIsSelected ? CPID_SelectedWidgetOptionContent_Bkg : CPID_WidgetOptionContent_Bkg1));
}

// The list hands back a component to reuse and owns the one returned, so one that cannot be reused
// is deleted here. Components are recycled for other rows while scrolling, hence the series are
// set again on each call.
juce::Component* Diag_MonitoringLog::refreshComponentForRow(int rowNumber, bool, juce::Component* existing)
{
    auto* item = dynamic_cast<ItemComp*>(existing);
    if (item == nullptr)
    {
        delete existing;
        item = new ItemComp(*this);
    }
    item->m_Row = rowNumber;
    if (m_pDataSet != nullptr && rowNumber >= 0 && rowNumber < getNumRows())
        item->m_Graph.SetData(m_pDataSet.get(), GetSeriesOfRow(rowNumber));
    else
        item->m_Graph.SetData(nullptr, {});
    return item;
}

void Diag_MonitoringLog::resized()
{
    m_Button.setBounds(kMargin, kMargin, kMonitoringButtonWidth, kMonitoringBarHeight);
    m_TimeBar.setBounds(kMargin, m_Button.getBottom() + kMargin, juce::jmax(0, getWidth() - 2 * kMargin),
                        kMonitoringBarHeight);
    // The button spans 2 to 22 and the time bar 24 to 44, so the list starts at 46 and ends one
    // margin above the bottom.
    const int top = m_TimeBar.getBottom() + kMargin;
    m_List.setBounds(kMargin, top, juce::jmax(0, getWidth() - 2 * kMargin), juce::jmax(0, getHeight() - kMargin - top));
}
