#pragma once

#include "widgets/graphs/Basegraph.h"

/** A graph that draws each series as a line of its values over time. Message thread only. */
class ValueTimeGraph : public Basegraph
{
public:
    void RebuildPath(juce::Path* path, float& minimum, float& maximum, juce::Range<double> view, double step,
                     GraphDataSet* dataSet, int series) override;
};
