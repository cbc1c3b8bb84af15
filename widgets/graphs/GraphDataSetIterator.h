#pragma once

#include <juce_core/juce_core.h>

class GraphDataSet;

/** A walk over the samples of one series of a GraphDataSet, from a start time towards later samples, that
    merges the samples closer than one step into one point. Handed out by value by
    GraphDataSet::GetIteratorAtPosition; each step reads the set under its lock, so any thread may use it. */
struct GraphDataSetIterator
{
    /** Moves to the next point: the first call gives the starting sample, every later one takes the next
        samples not after `limit` until one lies at least `step` after the current point, and keeps the peak
        of their values. False when no sample is left (the samples read in that call are not reported). */
    bool MoveNext(double step, double limit);

    /** The current value as its series writes it; empty without data set. */
    juce::String GetValueString() const;

    GraphDataSet* m_pDataSet = nullptr; // null when the series does not exist
    bool m_First = true;
    int m_SeriesIndex = 0;
    int m_SampleIndex = 0;
    double m_Time = 0.0; // milliseconds, as the set's sample times
    float m_Value = 0.0f;
    int m_MergedCount = 0;
};
