#pragma once

#include <juce_events/juce_events.h>

#include "widgets/graphs/GraphDataSetIterator.h"
#include "widgets/graphs/GraphLabelFormater.h"

class GraphDataSet;

/** Told on the message thread when a data set's samples change and before it is destroyed. */
class GraphDataSetListener
{
public:
    virtual ~GraphDataSetListener() = default;

    virtual void OnGraphDataSetChange(GraphDataSet* dataSet) = 0;
    /** The set is being destroyed: drop every pointer to it. */
    virtual void OnGraphDataSetAboutToBeDeleted(GraphDataSet* dataSet) = 0;
};

/** Named series of float values that share one time axis, filled on any thread and shown by graphs.
    A producer writes m_CurrentTime under m_DataLock, sets one value per series and commits them as one
    sample; listeners hear of it once per burst on the message thread. Times are milliseconds as doubles,
    so that recordings of days keep millisecond steps. */
class GraphDataSet : private juce::AsyncUpdater
{
public:
    GraphDataSet();
    ~GraphDataSet() override;

    void AddSeries(const juce::String& name, GraphLabelFormat format);

    /** The value of a series in the next sample; ignored for a series that does not exist. */
    void SetValue(int series, float value);

    /** Appends a sample at m_CurrentTime with every series' pending value (kept for the next sample). */
    void Commit();

    /** Drops every sample; the series and their pending values stay. */
    void ClearValues();

    /** Listeners are called from the last added to the first; registering twice has no effect. */
    void AddListener(GraphDataSetListener* listener);
    void RemoveListener(GraphDataSetListener* listener);

    /** The starting point of a walk over a series: the last sample not after `time` (sample 0 when `time`
        lies before the first). Without data set when the series does not exist. */
    GraphDataSetIterator GetIteratorAtPosition(int series, double time);

    int GetNumSeries() const;
    juce::String GetSeriesName(int series) const;
    /** The series' format; GLF_Number for a series that does not exist. */
    GraphLabelFormat GetSeriesFormat(int series) const;

    /** The caller holds m_DataLock. The values of a series (empty when it does not exist), and the times. */
    const juce::Array<float>& GetSeriesValues_ToBeLocked(int series) const;
    const juce::Array<double>& GetTimes_ToBeLocked() const { return m_Times; }

    /** Guards everything below and the series; recursive, so a reader may format a value while holding it. */
    juce::CriticalSection m_DataLock;
    /** Time of the next committed sample, in milliseconds; written by the producer under m_DataLock. */
    double m_CurrentTime = 0.0;

private:
    struct Series
    {
        juce::String name;
        GraphLabelFormat format = GLF_Number;
        juce::Array<float> values; // one per committed sample, aligned with m_Times
    };

    void handleAsyncUpdate() override;

    juce::ListenerList<GraphDataSetListener, juce::Array<GraphDataSetListener*, juce::CriticalSection>> m_Listeners;
    juce::Array<float> m_PendingValues;
    juce::Array<double> m_Times; // commit order; graphs expect them to increase
    juce::OwnedArray<Series> m_Series;

    JUCE_DECLARE_NON_COPYABLE(GraphDataSet)
};
