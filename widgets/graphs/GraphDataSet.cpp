/*
 * Stores sampled series against a shared list of times and hands out iterators that walk them. A
 * producer stages values with SetValue, and Commit appends them with the current time; the
 * listeners are then told later through the async updater, which merges a burst of triggers into
 * one call. Storage is guarded by m_DataLock, which is released before an update is triggered.
 * Iterators keep a sample index and take the lock again for each move.
 */
#include "widgets/graphs/GraphDataSet.h"

GraphDataSet::GraphDataSet() = default;

GraphDataSet::~GraphDataSet()
{
    // No update may stay pending on a dying updater. Listeners are told from the body, while the
    // members still exist.
    cancelPendingUpdate();
    m_Listeners.call([this](GraphDataSetListener& l) { l.OnGraphDataSetAboutToBeDeleted(this); });
}

void GraphDataSet::AddSeries(const juce::String& name, GraphLabelFormat format)
{
    const juce::ScopedLock sl(m_DataLock);
    auto* series = m_Series.add(new Series());
    series->name = name;
    series->format = format;
    // Grows together with m_Series, since Commit reads it unchecked. Add series while there are no
    // samples: one added later would have fewer values than there are times, and its indexes would
    // no longer match.
    m_PendingValues.add(0.0f);
}

void GraphDataSet::SetValue(int series, float value)
{
    const juce::ScopedLock sl(m_DataLock);
    if (juce::isPositiveAndBelow(series, m_PendingValues.size()))
        m_PendingValues.set(series, value);
}

void GraphDataSet::Commit()
{
    {
        const juce::ScopedLock sl(m_DataLock);
        // Time and values go in under one lock, so a reader holding it sees complete samples. The
        // producer must advance m_CurrentTime between commits, because the search in
        // GetIteratorAtPosition needs increasing times.
        m_Times.add(m_CurrentTime);
        for (int i = 0; i < m_Series.size(); ++i)
            m_Series.getUnchecked(i)->values.add(m_PendingValues.getUnchecked(i));
    }
    triggerAsyncUpdate();
}

void GraphDataSet::ClearValues()
{
    {
        const juce::ScopedLock sl(m_DataLock);
        m_Times.clearQuick();
        for (auto* series : m_Series)
            series->values.clearQuick();
    }
    triggerAsyncUpdate();
}

void GraphDataSet::handleAsyncUpdate()
{
    m_Listeners.call([this](GraphDataSetListener& l) { l.OnGraphDataSetChange(this); });
}

void GraphDataSet::AddListener(GraphDataSetListener* listener)
{
    if (listener != nullptr)
        m_Listeners.add(listener);
}

void GraphDataSet::RemoveListener(GraphDataSetListener* listener)
{
    if (listener != nullptr)
        m_Listeners.remove(listener);
}

GraphDataSetIterator GraphDataSet::GetIteratorAtPosition(int series, double time)
{
    GraphDataSetIterator it;
    const juce::ScopedLock sl(m_DataLock);
    if (! juce::isPositiveAndBelow(series, m_Series.size()))
        return it;

    // The last sample whose time is not after `time`; times increase.
    int lo = 0;
    // Halves [lo, hi) until lo is the answer. For times 0, 10, 20, 30 and time 25, lo becomes 2,
    // hi becomes 3, and the search ends on the sample at 20.
    int hi = m_Times.size();
    while (lo < hi)
    {
        if (m_Times.getUnchecked(lo) == time)
            break;
        const int mid = (lo + hi) / 2;
        if (mid == lo)
            break;
        if (time >= m_Times.getUnchecked(mid))
            lo = mid;
        else
            hi = mid;
    }

    it.m_pDataSet = this;
    it.m_SeriesIndex = series;
    it.m_SampleIndex = lo;
    // The checked operator[] yields 0 for an empty set, where lo is 0 but no sample exists.
    it.m_Time = m_Times[lo];
    it.m_Value = m_Series.getUnchecked(series)->values[lo];
    return it;
}

int GraphDataSet::GetNumSeries() const
{
    const juce::ScopedLock sl(m_DataLock);
    return m_Series.size();
}

juce::String GraphDataSet::GetSeriesName(int series) const
{
    const juce::ScopedLock sl(m_DataLock);
    if (auto* s = m_Series[series])
        return s->name;
    return {};
}

GraphLabelFormat GraphDataSet::GetSeriesFormat(int series) const
{
    const juce::ScopedLock sl(m_DataLock);
    if (auto* s = m_Series[series])
        return s->format;
    return GLF_Number;
}

const juce::Array<float>& GraphDataSet::GetSeriesValues_ToBeLocked(int series) const
{
    // Gives the returned reference something lasting to point at when the series does not exist.
    static const juce::Array<float> none;
    if (auto* s = m_Series[series])
        return s->values;
    return none;
}

//==============================================================================
bool GraphDataSetIterator::MoveNext(double step, double limit)
{
    m_MergedCount = 1;
    if (m_pDataSet == nullptr)
        return false;

    const juce::ScopedLock sl(m_pDataSet->m_DataLock);
    const auto& times = m_pDataSet->GetTimes_ToBeLocked();
    const auto& values = m_pDataSet->GetSeriesValues_ToBeLocked(m_SeriesIndex);
    const int count = times.size();

    // The first call reports the starting sample without moving, so a plain while loop over
    // MoveNext includes it.
    if (m_First)
    {
        m_First = false;
        // An empty set has no starting sample to report.
        return juce::isPositiveAndBelow(m_SampleIndex, count);
    }

    // Moves on until a sample reaches the target. From time 0 with step 25, samples 10, 20, 30
    // with values 5, 3, 2 merge into time 30, value 5, count 3.
    const double target = m_Time + step;
    float peak = 0.0f;
    int n = 0;
    do
    {
        int next = m_SampleIndex + 1;
        while (next < count && times.getUnchecked(next) > limit)
            ++next;
        if (next >= count)
        {
            // Parking the index at the end makes later calls return false too. A group cut short
            // still leaves its peak in m_Value.
            m_SampleIndex = count;
            if (n > 0)
                m_Value = peak;
            return false;
        }

        m_SampleIndex = next;
        m_Time = times.getUnchecked(next);
        const float value = values[next];
        if (n == 0)
        {
            peak = value;
        }
        else
        {
            // Several samples on one step show their peak, so a short spike stays visible when zoomed out.
            peak = juce::jmax(peak, value);
            ++m_MergedCount;
        }
        ++n;
    } while (m_Time < target);

    m_Value = peak;
    return true;
}

juce::String GraphDataSetIterator::GetValueString() const
{
    if (m_pDataSet == nullptr)
        return {};
    const juce::ScopedLock sl(m_pDataSet->m_DataLock);
    return GraphLabelFormater::FormatValue(m_Value, m_pDataSet->GetSeriesFormat(m_SeriesIndex));
}
