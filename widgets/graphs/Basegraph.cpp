/*
 * Draws several data series over the time window of a graph bar, each stretched to the plot's full
 * height. SetData creates one slot per series in parallel arrays, the bar calls _RebuildPaths when
 * the window or data changes, and paint maps the stored paths to pixels. Those arrays, the colours
 * and the selection are indexed by legend position, while m_SeriesIndexes translates a position
 * into the data set's own series number. The graph registers with both bar and data set and leaves
 * both when destroyed.
 */
#include "widgets/graphs/Basegraph.h"

#include "widgets/graphs/BaseGraphBar.h"

namespace
{
// Has to equal the bar's right margin, as m_LeftMargin has to equal the bar's left one: tick
// positions and mouse times are exchanged without any conversion between the two components.
constexpr int kGraphRightMargin = 20;
constexpr int kLegendHeight = 15;
constexpr int kBottomMargin = 10;
constexpr int kLegendPadding = 8;
constexpr int kLegendGap = 10;
} // namespace

Basegraph::Basegraph()
    : m_Colours({ juce::Colours::green, juce::Colours::red, juce::Colours::lightblue, juce::Colours::yellow,
                  juce::Colours::grey, juce::Colours::maroon })
{
    setOpaque(true);
}

Basegraph::~Basegraph()
{
    if (m_pBar != nullptr)
        m_pBar->_RemoveGraph(this);
    if (m_pDataSet != nullptr)
        m_pDataSet->RemoveListener(this);
}

void Basegraph::OnGraphDataSetChange(GraphDataSet*)
{
    // The bar's timer picks the change up.
}

void Basegraph::OnGraphDataSetAboutToBeDeleted(GraphDataSet* dataSet)
{
    // No RemoveListener here, since the set itself is going away. The null pointer makes paint
    // stop after the background and mouseMove end the hover.
    if (dataSet == m_pDataSet)
        m_pDataSet = nullptr;
}

void Basegraph::SetGraphBar(BaseGraphBar* bar)
{
    // Leaving the old bar first stops it from counting this graph's data in its range and from
    // rebuilding its paths.
    if (m_pBar != nullptr)
        m_pBar->_RemoveGraph(this);
    m_pBar = bar;
    if (m_pBar == nullptr)
        return;
    m_pBar->_AddGraph(this);
    // The data's time range may be the same as before, yet this graph has no paths yet.
    m_pBar->_ForgetTotalRange();
    m_pBar->RefreshView();
}

void Basegraph::SetData(GraphDataSet* dataSet, const juce::Array<int>& seriesIndexes)
{
    if (m_pDataSet != nullptr)
        m_pDataSet->RemoveListener(this);
    m_Paths.clear();
    m_Minimums.clearQuick();
    m_Maximums.clearQuick();
    m_MinimumLabels.clearQuick();
    m_MaximumLabels.clearQuick();
    m_VerticalScales.clearQuick();

    m_pDataSet = dataSet;
    m_SeriesIndexes = seriesIndexes;
    if (m_pDataSet != nullptr)
        m_pDataSet->AddListener(this);
    // One slot per legend position in each array; _RebuildPaths indexes them unchecked and relies
    // on the equal sizes. Zero figures give a vertical scale of 0 until the first rebuild.
    for (int k = 0; k < m_SeriesIndexes.size(); ++k)
    {
        m_Paths.add(new juce::Path())->setUsingNonZeroWinding(true);
        m_Minimums.add(0.0f);
        m_Maximums.add(0.0f);
        m_MinimumLabels.add({});
        m_MaximumLabels.add({});
        m_VerticalScales.add(0.0f);
    }
    // A selection that still fits survives the change of data; otherwise −1 lets the next
    // _RebuildPaths choose the first series.
    if (m_SelectedSeries >= m_SeriesIndexes.size())
        m_SelectedSeries = -1;
    m_Hover = false;

    if (m_pBar != nullptr)
    {
        // The new set may cover the same time range as the old one, which RefreshView would take
        // for no change.
        m_pBar->_ForgetTotalRange();
        m_pBar->RefreshView();
    }
}

juce::Range<double> Basegraph::_GetDataRange() const
{
    if (m_pDataSet == nullptr)
        return {};
    // A producer thread may append while this runs, and growing the array can move its storage.
    const juce::ScopedLock sl(m_pDataSet->m_DataLock);
    const auto& times = m_pDataSet->GetTimes_ToBeLocked();
    if (times.isEmpty())
        return { 0.0, 1.0 };
    // The added millisecond keeps the range from being empty for a single sample: one at 5000
    // gives 5000–5001. The 0–1 range above does the same for a set without samples.
    return { times.getFirst(), times.getLast() + 1.0 };
}

float Basegraph::_VerticalScale(int k) const
{
    // Pixels per unit of value: −10 to 30 on a plot 200 high gives 5. A flat series gets 0 instead
    // of a division by zero, which puts its line on the plot's bottom edge.
    const float range = m_Maximums[k] - m_Minimums[k];
    return range != 0.0f ? static_cast<float>(m_PlotArea.getHeight()) / range : 0.0f;
}

void Basegraph::_RebuildPaths(juce::Range<double> view)
{
    if (m_pDataSet == nullptr || m_PlotArea.getWidth() == 0)
        return;

    m_PathOrigin = view.getStart();
    // Milliseconds per pixel: a window of 58000 on a plot 580 wide gives 100.
    const double step = view.getLength() / m_PlotArea.getWidth();
    for (int k = 0; k < m_SeriesIndexes.size(); ++k)
    {
        const int series = m_SeriesIndexes.getUnchecked(k);
        // A series without a point in the window keeps the figures it had.
        float minimum = m_Minimums.getUnchecked(k);
        float maximum = m_Maximums.getUnchecked(k);
        RebuildPath(m_Paths.getUnchecked(k), minimum, maximum, view, step, m_pDataSet, series);
        m_Minimums.set(k, minimum);
        m_Maximums.set(k, maximum);
        const auto format = m_pDataSet->GetSeriesFormat(series);
        m_MinimumLabels.set(k, GraphLabelFormater::FormatValue(minimum, format));
        m_MaximumLabels.set(k, GraphLabelFormater::FormatValue(maximum, format));
        // Comes after the new minimum and maximum are stored, because _VerticalScale reads them
        // from the arrays.
        m_VerticalScales.set(k, _VerticalScale(k));
    }
    if (m_SelectedSeries < 0 && ! m_SeriesIndexes.isEmpty())
        m_SelectedSeries = 0;
}

void Basegraph::resized()
{
    const int m = m_LeftMargin;
    const int w = getWidth();
    const int h = getHeight();
    m_LegendArea = { m, 0, w - m - kGraphRightMargin, kLegendHeight };
    m_LabelColumn = { 0, kLegendHeight, m, h - kLegendHeight - kBottomMargin };
    m_PlotArea = { m, kLegendHeight, w - m - kGraphRightMargin, h - kLegendHeight - kBottomMargin };
    // Paths hold values rather than pixels, so a new height needs new scales but no new paths.
    for (int k = 0; k < m_VerticalScales.size(); ++k)
        m_VerticalScales.set(k, _VerticalScale(k));
}

void Basegraph::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::black);
    g.setColour(juce::Colours::darkgrey.darker(0.4f));
    g.fillRect(m_PlotArea);

    if (m_pDataSet == nullptr)
        return;

    const auto font = BaseGraphBar::GetLabelFont();
    g.setFont(font);

    // mouseDown tests clicks against these boxes, so they are collected again at each painting, in
    // legend order.
    m_LegendRects.clearQuick();
    int x = m_LegendArea.getX();
    for (int k = 0; k < m_SeriesIndexes.size(); ++k)
    {
        const auto name = m_pDataSet->GetSeriesName(m_SeriesIndexes.getUnchecked(k));
        const int w = static_cast<int>(std::ceil(font.getStringWidthFloat(name)));
        const juce::Rectangle<int> box(x, m_LegendArea.getY(), w + kLegendPadding, m_LegendArea.getHeight());
        g.setColour(m_Colours[k]);
        g.drawText(name, box, juce::Justification::centred, true);
        m_LegendRects.add(box);
        if (k == m_SelectedSeries)
            g.drawRect(box, 1);
        // A name 32 pixels wide gets a box of 40 and moves the next one by 42, leaving 2 pixels
        // between boxes.
        x += w + kLegendGap;
    }

    if (juce::isPositiveAndBelow(m_SelectedSeries, m_SeriesIndexes.size()))
    {
        // The scale labels sit centred on the plot's top and bottom edges.
        const int m = static_cast<int>(font.getAscent() / 2.0f);
        g.setColour(m_Colours[m_SelectedSeries]);
        g.drawText(m_MaximumLabels[m_SelectedSeries], m_LabelColumn.translated(0, -m), juce::Justification::topLeft,
                   true);
        g.drawText(m_MinimumLabels[m_SelectedSeries], m_LabelColumn.translated(0, m), juce::Justification::bottomLeft,
                   true);
    }

    if (m_pBar != nullptr)
    {
        g.setColour(juce::Colours::darkgrey.brighter(0.4f));
        for (int tick : m_pBar->GetTickPositions())
            g.fillRect(tick, m_PlotArea.getY(), 1, m_PlotArea.getHeight());
    }

    juce::Range<double> window;
    {
        const juce::ScopedLock sl(m_pDataSet->m_DataLock);
        if (m_pBar != nullptr)
        {
            window = m_pBar->GetViewRange();
        }
        else
        {
            const auto& times = m_pDataSet->GetTimes_ToBeLocked();
            if (! times.isEmpty())
                window = { times.getFirst(), times.getLast() };
        }
    }
    // An empty window gives a scale of 0 rather than a division by zero.
    m_HorizontalScale = window.isEmpty() ? 0.0 : m_PlotArea.getWidth() / window.getLength();

    if (m_pBar != nullptr)
    {
        // The paths hold x relative to the window they were built for, so long recordings keep their precision.
        const auto dx = static_cast<float>((m_PathOrigin - window.getStart()) * m_HorizontalScale + m_PlotArea.getX());
        const auto hs = static_cast<float>(m_HorizontalScale);
        for (int k = 0; k < m_Paths.size(); ++k)
        {
            const float vs = m_VerticalScales[k];
            // Path y is −value, so a value lands at bottom − (value − minimum) × vs. With bottom
            // 215, minimum −10 and vs 5, the value 30 lands at 15 and −10 at 215. JUCE transforms
            // the points before stroking, so the line stays one pixel wide.
            const juce::AffineTransform transform(hs, 0.0f, dx, 0.0f, vs, m_PlotArea.getBottom() + m_Minimums[k] * vs);
            g.setColour(m_Colours[k]);
            g.strokePath(*m_Paths.getUnchecked(k), juce::PathStrokeType(1.0f), transform);
        }
    }

    if (m_Hover)
    {
        // The hover is stored as a time, so the cursor moves with the data when the window scrolls
        // under a resting mouse.
        const auto hoverX = static_cast<int>((m_HoverTime - window.getStart()) * m_HorizontalScale + m_PlotArea.getX());
        g.setColour(juce::Colours::white);
        g.fillRect(hoverX, m_PlotArea.getY(), 1, m_PlotArea.getHeight());
        g.setColour(m_Colours[m_SelectedSeries]);
        g.drawText(m_HoverText, m_LegendArea, juce::Justification::centredRight, true);
    }
}

void Basegraph::mouseDown(const juce::MouseEvent& e)
{
    for (int k = 0; k < m_LegendRects.size(); ++k)
    {
        if (m_LegendRects.getUnchecked(k).contains(e.getPosition()))
        {
            m_SelectedSeries = k;
            break;
        }
    }
    repaint();
}

void Basegraph::mouseMove(const juce::MouseEvent& e)
{
    // The null tests come first because later terms use the pointers; the width test protects the
    // division below.
    m_Hover = m_pDataSet != nullptr && m_pBar != nullptr && m_PlotArea.contains(e.getPosition())
              && juce::isPositiveAndBelow(m_SelectedSeries, m_SeriesIndexes.size())
              && m_pBar->GetAxisArea().getWidth() > 0;
    if (m_Hover)
    {
        const auto view = m_pBar->GetViewRange();
        // With a view of 10000–68000, margin 40 and axis width 580, mouse x 330 gives 10000 + 290
        // × 58000 / 580 = 39000.
        m_HoverTime =
            view.getStart() + (e.x - m_pBar->GetLeftMargin()) * view.getLength() / m_pBar->GetAxisArea().getWidth();
        const auto it = m_pDataSet->GetIteratorAtPosition(m_SeriesIndexes[m_SelectedSeries], m_HoverTime);
        m_HoverValue = it.m_Value;
        m_HoverText = it.GetValueString();
    }
    repaint();
}

void Basegraph::mouseExit(const juce::MouseEvent&)
{
    m_Hover = false;
    repaint();
}
