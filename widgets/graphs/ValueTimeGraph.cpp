/*
 * Builds the line of one series by pulling merged points from the data set's iterator, and gathers
 * the lowest and highest value in the same pass. The path stays in data units: x is milliseconds
 * after the view's start, y the negated value, because screen y grows downwards.
 */
#include "widgets/graphs/ValueTimeGraph.h"

void ValueTimeGraph::RebuildPath(juce::Path* path, float& minimum, float& maximum, juce::Range<double> view,
                                 double step, GraphDataSet* dataSet, int series)
{
    path->clear();
    if (dataSet == nullptr)
        return;

    auto it = dataSet->GetIteratorAtPosition(series, view.getStart());
    // Without a point the path stays empty and minimum and maximum keep what the caller put in
    // them.
    if (! it.MoveNext(step, view.getEnd()))
        return;

    const double origin = view.getStart();
    // The origin is subtracted in double first; a large millisecond time narrowed to float would
    // lose the distance between neighbouring points.
    path->startNewSubPath(static_cast<float>(it.m_Time - origin), -it.m_Value);
    minimum = maximum = it.m_Value;
    while (it.MoveNext(step, view.getEnd()))
    {
        path->lineTo(static_cast<float>(it.m_Time - origin), -it.m_Value);
        minimum = juce::jmin(minimum, it.m_Value);
        maximum = juce::jmax(maximum, it.m_Value);
    }
}
