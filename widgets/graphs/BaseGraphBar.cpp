/*
 * Keeps one visible time window for a group of graphs and draws its axis. Timer ticks, scrolling,
 * zooming and resizing all meet in RefreshView, which joins the graphs' time ranges, places the
 * window, has the subclass fill the labels and then tells the graphs to rebuild their paths. The
 * last joined range is remembered so that an unchanged one ends the work early; handlers that
 * change the window rather than the data must forget it first.
 */
#include "widgets/graphs/BaseGraphBar.h"

#include "widgets/graphs/Basegraph.h"
#include "widgets/look/KLayoutManager.h"

#include <cmath>

namespace
{
constexpr int kRightMargin = 20;
constexpr float kLabelFontHeight = 13.0f;
constexpr float kZoomStep = 0.1f;
constexpr float kMinZoom = 0.01f;
constexpr float kMaxZoom = 1.0f;
constexpr int kLabelWidth = 100;
constexpr int kTickHeight = 2;
} // namespace

BaseGraphBar::BaseGraphBar() : SharedTimer("BaseGraphBar")
{
    setOpaque(true);
    for (auto* button : { &m_ZoomOutButton, &m_ZoomInButton })
    {
        button->addListener(this);
        addAndMakeVisible(button);
    }
    m_ScrollBar.setAutoHide(false);
    m_ScrollBar.addListener(this);
    addAndMakeVisible(m_ScrollBar);
}

BaseGraphBar::~BaseGraphBar()
{
    stop();
    m_ScrollBar.removeListener(this);
    m_ZoomInButton.removeListener(this);
    m_ZoomOutButton.removeListener(this);
    // A graph left attached must not reach back into a bar that is gone.
    for (auto* graph : m_Graphs)
        graph->m_pBar = nullptr;
}

juce::Font BaseGraphBar::GetLabelFont()
{
    if (auto* layout = KLayoutManager::GetDefault())
        return layout->m_FontRegular.withHeight(kLabelFontHeight);
    return juce::Font(kLabelFontHeight);
}

void BaseGraphBar::_AddGraph(Basegraph* graph)
{
    // Kept once however often it is attached, so a single _RemoveGraph detaches it fully.
    m_Graphs.addIfNotAlreadyThere(graph);
}

void BaseGraphBar::_RemoveGraph(Basegraph* graph)
{
    m_Graphs.removeFirstMatchingValue(graph);
}

void BaseGraphBar::RefreshView()
{
    juce::Range<double> total;
    for (auto* graph : m_Graphs)
    {
        const auto range = graph->_GetDataRange();
        // An empty total is replaced, not joined, because a union with 0–0 would drag the start to
        // 0: 5000–6000 and 5500–7000 give 5000–7000.
        total = total.isEmpty() ? range : total.getUnionWith(range);
    }
    if (total == m_TotalRange)
        return;

    m_TotalRange = total;
    // Silent, here and below: a notification would enter scrollBarMoved, which calls RefreshView
    // again.
    m_ScrollBar.setRangeLimits(total, juce::dontSendNotification);

    // The window is zoom × the data's length: it keeps its centre when the zoom changes, its place when the user
    // scrolls, and grows at both ends as data arrives; the scroll bar keeps it inside the data.
    const auto visible = m_ScrollBar.getCurrentRange();
    // Half the length to add, negative when zooming in. With data 0–10000, zoom 0.5 and a window
    // of 4000–6000 it is 1500, giving 2500–7500.
    const double grow = (m_Zoom * total.getLength() - visible.getLength()) / 2.0;
    const double start = visible.getStart() - grow;
    m_ScrollBar.setCurrentRange(start, juce::jmax(visible.getEnd() + grow, start) - start, juce::dontSendNotification);
    // Read back because the scroll bar may have shifted the request: 7000–12000 over data 0–10000
    // becomes 5000–10000.
    m_ViewRange = m_ScrollBar.getCurrentRange();

    // RebuildAxis appends, so leftovers would be drawn twice.
    m_Labels.clear();
    m_TickPositions.clear();
    if (m_ViewRange.getLength() > 0.0)
    {
        m_PixelsPerMs = m_AxisArea.getWidth() / m_ViewRange.getLength();
        RebuildAxis(m_AxisArea.getX(), m_AxisArea.getWidth(), m_ViewRange, total.getEnd(), m_PixelsPerMs, m_Labels,
                    m_TickPositions);
        for (auto* graph : m_Graphs)
            graph->_RebuildPaths(m_ViewRange);
    }
    for (auto* graph : m_Graphs)
        graph->repaint();
    repaint();
}

void BaseGraphBar::sharedTimerCallback()
{
    RefreshView();
}

void BaseGraphBar::scrollBarMoved(juce::ScrollBar*, double)
{
    _ForgetTotalRange();
    RefreshView();
}

void BaseGraphBar::buttonClicked(juce::Button* button)
{
    // The zoom is the fraction shown, so zooming in lowers it: one click takes 1.0 to 0.9.
    if (button == &m_ZoomInButton)
        m_Zoom -= kZoomStep;
    else if (button == &m_ZoomOutButton)
        m_Zoom += kZoomStep;
    m_Zoom = juce::jlimit(kMinZoom, kMaxZoom, m_Zoom);
    _ForgetTotalRange();
    RefreshView();
}

void BaseGraphBar::resized()
{
    const int m = m_LeftMargin;
    const int h = getHeight();
    m_ScrollBar.setBounds(m, 0, getWidth() - m - kRightMargin, h);
    // Both buttons are squares of the bar's height inside the left margin; with a margin of 40
    // they fit up to a height of 20.
    m_ZoomInButton.setBounds(m - h, 0, h, h);
    m_ZoomOutButton.setBounds(m - 2 * h, 0, h, h);
    m_AxisArea = { m, 0, getWidth() - m - kRightMargin, h };
    _ForgetTotalRange();
    RefreshView();
}

void BaseGraphBar::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::black);
}

// The axis shares its area with the scroll bar, a child that would cover anything drawn in
// paint().
void BaseGraphBar::paintOverChildren(juce::Graphics& g)
{
    g.setColour(juce::Colours::white);
    g.setFont(GetLabelFont());
    const int h = getHeight();
    for (int i = 0; i < m_Labels.size(); ++i)
    {
        g.drawText(m_Labels[i], GetLabelArea(i), juce::Justification::centred, true);
        g.fillRect(m_TickPositions[i], h - kTickHeight, 1, kTickHeight);
    }
}

juce::Rectangle<int> BaseGraphBar::GetLabelArea(int index) const
{
    if (! juce::isPositiveAndBelow(index, juce::jmin(m_Labels.size(), m_TickPositions.size())))
        return {};
    const int textWidth = (int) std::ceil(GetLabelFont().getStringWidthFloat(m_Labels[index])) + 2;
    const int w = juce::jmin(kLabelWidth, textWidth);
    // Centred on its tick, but a label at the axis start would reach over the zoom buttons left of it.
    const int left = m_AxisArea.getX();
    // With the axis at 40, a label 40 wide on tick 45 would start at 25 and is moved to 40. The
    // inner jmax keeps the upper limit from falling below the lower one in a narrow bar.
    const int x = juce::jlimit(left, juce::jmax(left, getWidth() - w), m_TickPositions[index] - w / 2);
    return { x, 0, w, getHeight() };
}
