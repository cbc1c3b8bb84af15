#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "widgets/graphs/GraphDataSet.h"

class BaseGraphBar;

/** A panel that draws chosen series of a GraphDataSet under a graph bar, each series scaled on its own to fill
    the plot's height, with a legend that selects the series whose scale is labelled and a hover cursor that
    shows the value under the mouse. Paths are rebuilt by the bar; painting only strokes them. Message thread;
    the data set's samples are read under its lock. */
class Basegraph : public juce::Component, public GraphDataSetListener
{
public:
    Basegraph();
    ~Basegraph() override;

    /** Fills a path with the points of one series in a window: x = time − window start, y = −value; sets
        `minimum` and `maximum` to the values drawn, and leaves them when the window holds no point. */
    virtual void RebuildPath(juce::Path* path, float& minimum, float& maximum, juce::Range<double> view, double step,
                             GraphDataSet* dataSet, int series) = 0;

    void OnGraphDataSetChange(GraphDataSet* dataSet) override;
    void OnGraphDataSetAboutToBeDeleted(GraphDataSet* dataSet) override;

    /** Attaches the graph to the bar whose window it shows. */
    void SetGraphBar(BaseGraphBar* bar);

    /** Shows these series of a set (each must exist in it), in legend order. */
    void SetData(GraphDataSet* dataSet, const juce::Array<int>& seriesIndexes);

    void resized() override;
    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;

    /** The legend position whose scale is labelled, −1 for none. */
    int GetSelectedSeries() const { return m_SelectedSeries; }
    juce::Rectangle<int> GetPlotArea() const { return m_PlotArea; }
    juce::String GetMinimumLabel(int k) const { return m_MinimumLabels[k]; }
    juce::String GetMaximumLabel(int k) const { return m_MaximumLabels[k]; }
    bool IsHovering() const { return m_Hover; }
    const juce::String& GetHoverText() const { return m_HoverText; }

private:
    friend class BaseGraphBar;

    /** The time range of the set's samples: (first, last + 1), (0, 1) without samples, (0, 0) without set. */
    juce::Range<double> _GetDataRange() const;
    /** Rebuilds every path, its figures and labels for the bar's window, one point per plot pixel at most. */
    void _RebuildPaths(juce::Range<double> view);
    float _VerticalScale(int k) const;

    BaseGraphBar* m_pBar = nullptr;
    GraphDataSet* m_pDataSet = nullptr;
    juce::Array<int> m_SeriesIndexes;
    juce::OwnedArray<juce::Path> m_Paths;
    double m_PathOrigin = 0.0; // the window start the paths were built for
    juce::Array<juce::Rectangle<int>> m_LegendRects;
    juce::Array<float> m_Minimums, m_Maximums;
    juce::StringArray m_MinimumLabels, m_MaximumLabels;
    juce::Array<float> m_VerticalScales;
    int m_SelectedSeries = -1;
    juce::Array<juce::Colour> m_Colours;
    int m_LeftMargin = 40;
    juce::Rectangle<int> m_LegendArea, m_LabelColumn, m_PlotArea;
    double m_HorizontalScale = 1.0;
    bool m_Hover = false;
    double m_HoverTime = 0.0;
    float m_HoverValue = 0.0f;
    juce::String m_HoverText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Basegraph)
};
