/*
 * Shows the monitor's file transfers as list rows, each with its figures and a histogram of the
 * delays between requests. A timer asks the monitor for changes; UpdateContent then copies the
 * records, fills in missing device names and refreshes the list, which gets its row components
 * from RefreshComponentForRow. Each component derives its figures and paths in Update, so that
 * paint only lays out and draws. StartMonitoring switches the recording on; StopMonitoring and the
 * destructor switch it off.
 */
#include "tool/diagnostics/Diag_FileTransfer.h"

#include <algorithm>
#include <cmath>

#include "network/NetworkModel.h"
#include "network/NetworkModelDevice.h"
#include "widgets/look/ColourPalette.h"

namespace
{
namespace Texts
{
const char* const Cleanup = "Cleanup";
const char* const Firmware = "Firmware";
const char* const System = "System";
} // namespace Texts

// Histogram sizes are in the path's own units, which paint scales to the space left. A pitch of 20
// with bars 18 wide leaves a gap of 2.
constexpr int kBucketPitch = 20;
constexpr float kBarWidth = 18.0f;
constexpr float kBarHeight = 20.0f;
constexpr int kMaxBuckets = 10;
constexpr int kMinHistogramWidth = 21;

// Adds the text as outlines, so that it can be scaled together with the bars. With centreY 5 and
// height 5 the text box starts at 2.5.
void AddCentredText(juce::Path& path, const juce::String& text, float x, float centreY, float fontHeight)
{
    juce::GlyphArrangement glyphs;
    glyphs.addFittedText(juce::Font(fontHeight), text, x, centreY - fontHeight / 2.0f, kBarWidth, fontHeight,
                         juce::Justification::centred, 1, 1.0f);
    glyphs.createPath(path);
}
} // namespace

//==============================================================================
float Diag_FileTransfer::ItemComponent::ProgressOf(const NetworkModelFileTransferMonitor::Transfer& transfer)
{
    if (transfer.size == 0)
        return 0.0f;
    const juce::int64 last = transfer.chunks.count == 0 ? 0 : (juce::int64) transfer.chunks.lastOffset;
    // In 64 bits: a size above 42 MB times 100 overflows 32.
    const juce::int64 read = juce::jmax((juce::int64) 0, last + (juce::int64) transfer.chunkStep);
    // Counts in thousandths of a percent: size 1000, last offset 400 and step 100 give 500 * 100 *
    // 1000 / 1000 = 50000, so 50.0. The cap is needed because the last chunk may reach past the
    // end of the file: offset 960 would give 106.
    return (float) juce::jmin((juce::int64) 100 * 1000, read * 100 * 1000 / (juce::int64) transfer.size) / 1000.0f;
}

void Diag_FileTransfer::ItemComponent::Update(int row, const NetworkModelFileTransferMonitor::Transfer& transfer)
{
    // Set before the early return, as the same transfer may move to another row and the stripe
    // colour depends on it.
    m_Row = row;
    // Rows are refreshed at each reload, but the paths are rebuilt only for another transfer or
    // new requests. m_HasTransfer makes the first call compute in any case, even for an empty
    // transfer.
    const bool same = m_HasTransfer && transfer.device == m_Transfer.device
                      && transfer.chunkStep == m_Transfer.chunkStep && transfer.chunks.count == m_Transfer.chunks.count;
    if (same)
    {
        // The name may have come meanwhile; nothing derived depends on it.
        m_Transfer.deviceName = transfer.deviceName;
        repaint();
        return;
    }
    m_Transfer = transfer;
    m_HasTransfer = true;
    _Recompute();
    repaint();
}

void Diag_FileTransfer::ItemComponent::_Recompute()
{
    // The monitor keeps running figures of the requests, not the requests: however many came, this is quick.
    const auto& figures = m_Transfer.chunks;
    const juce::int64 n = figures.count;
    m_Progress = ProgressOf(m_Transfer);
    m_AverageDelay = 0;
    // -1 stands for no delay measured, and the row shows it as such.
    m_ShortestDelay = m_LongestDelay = -1;
    m_BadChunkSizes = m_Retries = 0;
    m_Bars.clear();
    m_Labels.clear();
    // Delays lie between requests, so n requests have n - 1 of them. Below two there is none, and
    // the average would divide by zero.
    if (n < 2)
        return;

    m_ShortestDelay = figures.shortestDelay;
    m_LongestDelay = figures.longestDelay;
    m_BadChunkSizes = figures.badSteps;
    m_Retries = figures.retries;
    m_AverageDelay = (int) (figures.delaySum / (n - 1));

    // Delays of 10 to 40 ms give range 30, 10 buckets and width 3; 10 to 14 ms give range 4, 5
    // buckets and width 0.8. Equal delays give width 0, so there is no histogram, and the division
    // by the width below is never reached.
    const int range = m_LongestDelay - m_ShortestDelay;
    const int buckets = juce::jmin(range, kMaxBuckets - 1) + 1;
    const float width = (float) range / (float) buckets;
    if (m_ShortestDelay < 0 || width <= 0.0f)
        return;
    juce::int64 counts[kMaxBuckets] = {};
    for (const auto& [delay, count] : figures.delayCounts)
        counts[juce::jlimit(0, buckets - 1, (int) std::floor((float) (delay - m_ShortestDelay) / width))] += count;
    const juce::int64 most = *std::max_element(counts, counts + buckets);
    if (most == 0)
        return;
    for (int k = 0; k < buckets; ++k)
    {
        const float x = (float) (kBucketPitch * k);
        const juce::int64 c = counts[k];
        // An empty bucket gets a tiny dash at half height instead of a bar and labels, so its
        // place stays visible.
        if (c == 0)
        {
            m_Bars.addLineSegment({ x + 10.0f, 10.0f, x + 11.0f, 10.0f }, 0.5f);
            continue;
        }
        // The fullest bucket takes the whole height of 20; one with half as many starts at 10. Y
        // grows downwards, hence the subtraction.
        const float top = kBarHeight - kBarHeight * (float) c / (float) most;
        m_Bars.addRectangle(x, top, kBarWidth, kBarHeight - top);
        // The share is of all delays, not of the fullest bucket: 3 of 8 gives 37.5%.
        AddCentredText(m_Labels, juce::String((double) c * 100.0 / (double) (n - 1), 1) + "%", x, 5.0f, 5.0f);
        // For shortest 10 and width 3, bucket 1 reads "13-15ms". Buckets no wider than 1 ms show
        // only their start.
        auto bucketRange = juce::String((int) std::floor((float) m_ShortestDelay + (float) k * width));
        if (width > 1.0f)
            bucketRange << "-" << (int) std::floor((float) k * width + (float) m_ShortestDelay + width - 1.0f);
        AddCentredText(m_Labels, bucketRange + "ms", x, 15.0f, 4.0f);
    }
}

juce::StringArray Diag_FileTransfer::ItemComponent::GetTexts() const
{
    const juce::int64 last = m_Transfer.chunks.count == 0 ? 0 : m_Transfer.chunks.lastTime;
    // paint picks these texts by index, so their order and number must match its draw calls.
    return { m_Transfer.deviceName,
             m_Transfer.firmware ? Texts::Firmware : Texts::System,
             juce::String(m_Progress, 1) + "%",
             "Avg inter-chunk delay: " + juce::String(m_AverageDelay) + "ms    Min: " + juce::String(m_ShortestDelay)
                 + "ms    Max: " + juce::String(m_LongestDelay) + "ms",
             "Last chunk query @ " + juce::String(last - m_Transfer.started) + "ms",
             "Chunk size: " + juce::String(m_Transfer.chunkStep)
                 + "    Bad chunk size: " + juce::String(m_BadChunkSizes) + "    Retries: " + juce::String(m_Retries) };
}

juce::Colour Diag_FileTransfer::ItemComponent::GetProgressColour() const
{
    return m_Progress < 100.0f ? juce::Colours::orange : juce::Colours::lightgreen;
}

void Diag_FileTransfer::ItemComponent::paint(juce::Graphics& g)
{
    g.fillAll(findColour(m_Row % 2 == 0 ? CPID_WidgetOptionContent_Bkg0 : CPID_WidgetOptionContent_Bkg1));
    const auto texts = GetTexts();
    // Leaves a margin of 4 on each side; the limit to 0 keeps the widths below from going negative
    // in a tiny row.
    const int W = juce::jmax(getWidth() - 8, 0), H = juce::jmax(getHeight() - 8, 0);
    const int h1 = juce::jmin(H, 25);
    // Each column takes its full width while there is room, and later ones get the rest: W = 450
    // gives 200, 200, 50 and 0. The histogram gets what remains after all four.
    const int w1 = juce::jmin(W, 200);
    const int w2 = juce::jmin(W - w1, 200);
    const int w3 = juce::jmin(W - w1 - w2, 100);
    const int w4 = juce::jmin(W - w1 - w2 - w3, 300);
    const juce::Font plain(14.0f), bold(14.0f, juce::Font::bold);
    auto draw = [&](const juce::String& text, const juce::Font& font, juce::Colour colour, int x, int y, int w, int h) {
        g.setFont(font);
        g.setColour(colour);
        g.drawText(text, x, y, w, h, juce::Justification::centredLeft, true);
    };
    int x = 4;
    draw(texts[0], bold, juce::Colours::white, x, 4, w1, h1);
    // x moves on inside the arguments, so these calls depend on their order.
    draw(texts[1], plain, juce::Colours::white, x += w1, 4, w2, h1);
    draw(texts[2], bold, GetProgressColour(), x += w2, 4, w3, h1);
    draw(texts[3], plain, juce::Colours::white, x += w3, 4, w4, h1);
    x += w4;

    const int left = W - w1 - w2 - w3 - w4;
    if (left >= kMinHistogramWidth && ! m_Bars.isEmpty())
    {
        const auto area = juce::Rectangle<float>((float) x, 2.0f, (float) left, (float) juce::jmax(0, getHeight() - 4));
        // Fitted to the bars alone and without keeping proportions. The labels must use the same
        // transform to stay within their bars.
        const auto transform = m_Bars.getTransformToScaleToFit(area, false);
        g.setColour(juce::Colours::white);
        // Outlined, not filled: the labels are white too and would vanish in solid bars.
        g.strokePath(m_Bars, juce::PathStrokeType(1.0f), transform);
        g.fillPath(m_Labels, transform);
    }

    const int y2 = h1 + 4, h2 = juce::jmin(H - h1, 25);
    draw(texts[4], plain, juce::Colours::white, 4, y2, w1, h2);
    draw(texts[5], plain, juce::Colours::white, 4 + w1, y2, W - w1, h2);
}

//==============================================================================
Diag_FileTransfer::Diag_FileTransfer(NetworkModelFileTransferMonitor* monitor)
    : m_pMonitor(monitor), m_List("Diag_FileTransfer- List")
{
    m_CleanupButton.setButtonText(Texts::Cleanup);
    m_CleanupButton.addListener(this);
    m_List.m_Model = this;
    addAndMakeVisible(m_CleanupButton);
    addAndMakeVisible(m_List);
}

Diag_FileTransfer::~Diag_FileTransfer()
{
    // A monitor handed in must still exist here, as it is switched off once more.
    stopTimer();
    _Empty(false);
    // The list is a member and is destroyed after this body; without a model it cannot call back
    // into a half-destroyed panel.
    m_List.m_Model = nullptr;
}

NetworkModelFileTransferMonitor* Diag_FileTransfer::_Monitor() const
{
    if (m_pMonitor != nullptr)
        return m_pMonitor;
    // Looked up at each call rather than stored, since the network model may come and go. Callers
    // must check for null.
    return NetworkModel::m_pInstance != nullptr ? &NetworkModel::m_pInstance->GetEngine().GetFileTransferMonitor()
                                                : nullptr;
}

void Diag_FileTransfer::_Empty(bool enable)
{
    if (auto* monitor = _Monitor())
        monitor->Enable(enable);
}

void Diag_FileTransfer::StartMonitoring()
{
    // Recording is on before the first load and the first timer tick. StopMonitoring does not
    // reload, so the last rows stay on display.
    _Empty(true);
    UpdateContent();
    startTimer(RefreshMs);
}

void Diag_FileTransfer::StopMonitoring()
{
    stopTimer();
    _Empty(false);
}

void Diag_FileTransfer::buttonClicked(juce::Button* button)
{
    if (button != &m_CleanupButton)
        return;
    // Passes the current state back, so Cleanup never turns the recording on or off.
    if (auto* monitor = _Monitor())
        monitor->Enable(monitor->IsEnabled());
    UpdateContent();
}

void Diag_FileTransfer::timerCallback()
{
    // Without a reported change the copies and the rows are left as they are.
    if (auto* monitor = _Monitor(); monitor != nullptr && monitor->TakeChanged())
        UpdateContent();
}

void Diag_FileTransfer::UpdateContent()
{
    auto* monitor = _Monitor();
    m_Items = monitor != nullptr ? monitor->GetItems() : std::vector<NetworkModelFileTransferMonitor::Transfer>();
    // Must come before the list refresh, so that the rows receive the names in the same pass.
    _NameDevices();
    m_List.UpdateContent();
}

void Diag_FileTransfer::_NameDevices()
{
    auto* model = NetworkModel::m_pInstance;
    auto* monitor = _Monitor();
    if (model == nullptr || monitor == nullptr)
        return;
    for (auto& item : m_Items)
    {
        if (item.deviceName.isNotEmpty())
            continue;
        auto app = model->GetEngine().GetRemoteApps().FindDevice(item.device);
        // The record stays unnamed, and the next reload tries again.
        if (app == nullptr)
            continue;
        const auto identity = app->GetIdentity();
        item.deviceName = NetworkModelDevice::TextFromDevice(identity.InstanceName);
        // The monitor handed out copies: the name goes back to its records too.
        monitor->SetDeviceName(item.device, item.deviceName);
    }
}

int Diag_FileTransfer::GetNumRows()
{
    return (int) m_Items.size();
}

VariableHeightItemBase* Diag_FileTransfer::RefreshComponentForRow(int row, bool, VariableHeightItemBase* existing)
{
    // Reuses the row's component if it is of this type. Otherwise the old one is deleted here and
    // a new one handed to the list; a null one takes the same path, as deleting null does nothing.
    auto* item = dynamic_cast<ItemComponent*>(existing);
    if (item == nullptr)
    {
        delete existing;
        item = new ItemComponent();
    }
    item->Update(row, row < (int) m_Items.size() ? m_Items[(size_t) row] : NetworkModelFileTransferMonitor::Transfer());
    return item;
}

void Diag_FileTransfer::resized()
{
    m_CleanupButton.setBounds(0, 0, juce::jmin(getWidth(), 80), juce::jmin(getHeight(), 25));
    m_List.setBounds(0, m_CleanupButton.getBottom(), getWidth(),
                     juce::jmax(0, getHeight() - m_CleanupButton.getBottom()));
}
