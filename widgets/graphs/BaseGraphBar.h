#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "foundation/SharedTimer.h"

class Basegraph;

/** The strip above a set of graphs: a time axis over a horizontal scroll bar and two zoom buttons. The graphs
    attached to it share its visible time window; its shared timer ("BaseGraphBar", started by the owner) picks
    up new samples. Times are milliseconds of the data sets. Message thread only. */
class BaseGraphBar : public juce::Component,
                     public SharedTimer,
                     private juce::ScrollBar::Listener,
                     private juce::Button::Listener
{
public:
    BaseGraphBar();
    ~BaseGraphBar() override;

    /** Appends the axis labels of a view and their x positions (in the bar's coordinates); `latest` is the end
        of the data's time range. */
    virtual void RebuildAxis(int axisX, int axisWidth, juce::Range<double> view, double latest, double pixelsPerMs,
                             juce::StringArray& labels, juce::Array<int>& positions) = 0;

    /** Follows the data: when the time range of the attached graphs' data changed (or was forgotten by a scroll,
        zoom or resize), moves the window, rebuilds the axis and the graphs' paths and repaints. */
    void RefreshView();

    void sharedTimerCallback() override;

    void resized() override;
    void paint(juce::Graphics& g) override;
    void paintOverChildren(juce::Graphics& g) override;

    juce::Range<double> GetViewRange() const { return m_ViewRange; }
    juce::Range<double> GetTotalRange() const { return m_TotalRange; }
    int GetLeftMargin() const { return m_LeftMargin; }
    juce::Rectangle<int> GetAxisArea() const { return m_AxisArea; }
    const juce::StringArray& GetLabels() const { return m_Labels; }
    const juce::Array<int>& GetTickPositions() const { return m_TickPositions; }
    /** Where axis label `index` is drawn: centred on its tick, kept right of the zoom buttons and inside the bar. */
    juce::Rectangle<int> GetLabelArea(int index) const;
    /** The fraction of the data's time range that the window shows, 0.01 to 1. */
    float GetZoom() const { return m_Zoom; }

    /** The font of axis, legend and scale labels. */
    static juce::Font GetLabelFont();

private:
    friend class Basegraph;

    void scrollBarMoved(juce::ScrollBar* scrollBar, double newRangeStart) override;
    void buttonClicked(juce::Button* button) override;

    void _AddGraph(Basegraph* graph);
    void _RemoveGraph(Basegraph* graph);
    /** Rebuilds at the next RefreshView even when the data's time range stays the same. */
    void _ForgetTotalRange() { m_TotalRange = {}; }

    juce::Array<Basegraph*> m_Graphs; // not owned; they detach themselves
    juce::Range<double> m_TotalRange;
    juce::Range<double> m_ViewRange;
    juce::StringArray m_Labels;
    juce::Array<int> m_TickPositions;
    int m_LeftMargin = 40;
    juce::Rectangle<int> m_AxisArea;
    double m_PixelsPerMs = 1.0;
    juce::TextButton m_ZoomOutButton { "-" };
    juce::TextButton m_ZoomInButton { "+" };
    juce::ScrollBar m_ScrollBar { false };
    float m_Zoom = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BaseGraphBar)
};
