/*
 * Checks the text made for graph values and the data set that stores several series against one
 * shared list of times. A producer sets the current time under the data lock, stages values per
 * series and commits them as one row. Iterators then walk the rows, merging samples that lie
 * within one step, while listeners hear of commits later through the message loop. The last test
 * runs producer and readers on different threads to show that rows stay aligned.
 */
#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <atomic>
#include <thread>
#include <vector>

#include "tests/support/MessageLoop.h"
#include "widgets/graphs/GraphDataSet.h"
#include "widgets/graphs/GraphLabelFormater.h"

namespace
{
/** One series "v" with the given samples (time, value). */
void Fill(GraphDataSet& set, const std::vector<std::pair<double, float>>& samples)
{
    // Appends to whatever the set already holds. The time has to be set before Commit, which
    // stores the staged value under it.
    for (const auto& [time, value] : samples)
    {
        {
            // The lock covers only the write to the time and is released before SetValue and
            // Commit are called.
            const juce::ScopedLock sl(set.m_DataLock);
            set.m_CurrentTime = time;
        }
        set.SetValue(0, value);
        set.Commit();
    }
}

struct Point
{
    double time;
    float value;
    int merged;
};

// Collects one point per successful MoveNext. The first move yields the starting sample itself, so
// a walk from 0 begins with the point at time 0.
std::vector<Point> Walk(GraphDataSet& set, double start, double step, double limit)
{
    std::vector<Point> points;
    auto it = set.GetIteratorAtPosition(0, start);
    while (it.MoveNext(step, limit))
        points.push_back({ it.m_Time, it.m_Value, it.m_MergedCount });
    return points;
}

// Several listeners write to one shared log, so the log shows the order of calls between them. The
// log is held by reference and must outlive the listener.
class RecordingListener : public GraphDataSetListener
{
public:
    RecordingListener(std::vector<juce::String>& log, juce::String name) : m_Log(log), m_Name(std::move(name)) {}

    void OnGraphDataSetChange(GraphDataSet* set) override
    {
        m_Log.push_back(m_Name + " change");
        if (m_OnChange)
            m_OnChange(set);
    }
    void OnGraphDataSetAboutToBeDeleted(GraphDataSet*) override { m_Log.push_back(m_Name + " deleted"); }

    // Optional action run after the call is logged; while it is empty, the listener only records.
    std::function<void(GraphDataSet*)> m_OnChange;

private:
    std::vector<juce::String>& m_Log;
    juce::String m_Name;
};
/** Commits post asynchronous updates, which need a message loop. */
class GraphDataSetTest : public testsupport::MessageLoopTest
{
};
} // namespace

TEST(GraphLabelFormater, FormatsByUnit)
{
    struct Case
    {
        float value;
        GraphLabelFormat format;
        const char* text;
    };
    // Whole units are cut off, not rounded: 1023.9 bytes give 1023b and 0.9999 V gives 999mV.
    // Texts with a decimal are rounded, so 2.26 A gives 2.3A. Format 17 is not a known unit and
    // falls back to a plain number.
    const Case cases[] = {
        { 512.0f, GLF_Bytes, "512b" },
        { 1023.9f, GLF_Bytes, "1023b" },
        { 1536.0f, GLF_Bytes, "1.5Kb" },
        { 1024.0f * 1024.0f * 3.26f, GLF_Bytes, "3.3Mb" },
        { 1024.0f * 1024.0f * 1024.0f * 2.0f, GLF_Bytes, "2.0Gb" },
        { 1024.0f * 1024.0f * 1024.0f * 1024.0f * 5.0f, GLF_Bytes, "5.0Tb" },
        { 1024.0f * 1024.0f * 1024.0f * 1024.0f * 4096.0f, GLF_Bytes, "4096.0Tb" }, // never more than Tb
        { -5.7f, GLF_Bytes, "-5b" },
        { 0.25f, GLF_Volts, "250mV" },
        { 0.9999f, GLF_Volts, "999mV" },
        { 12.04f, GLF_Volts, "12.0V" },
        { 1.0f, GLF_Volts, "1.0V" },
        { 0.5f, GLF_Amperes, "500mA" },
        { 2.26f, GLF_Amperes, "2.3A" },
        { -0.0015f, GLF_Amperes, "-1mA" },
        { 41.27f, GLF_DegreesCelsius,
          "41.3\xc2\xb0"
          "C" },
        { -3.0f, GLF_DegreesCelsius,
          "-3.0\xc2\xb0"
          "C" },
        { 3.0f, GLF_Number, "3" },
        { 2.5f, GLF_Number, "2.5" },
        { 3.0f, static_cast<GraphLabelFormat>(17), "3" },
    };
    // The degree sign is two UTF-8 bytes, hence fromUTF8. Its literals are split before the C,
    // which would otherwise be read as another hex digit of the escape.
    for (const auto& c : cases)
        EXPECT_EQ(GraphLabelFormater::FormatValue(c.value, c.format), juce::String::fromUTF8(c.text))
            << c.value << " in format " << c.format;

    // Values no sensor gives still make a text, not a crash.
    EXPECT_EQ(GraphLabelFormater::FormatValue(std::numeric_limits<float>::quiet_NaN(), GLF_Bytes), "0b");
    // The exact text for such a huge value is left open; it only must not be empty.
    EXPECT_FALSE(GraphLabelFormater::FormatValue(-1.0e30f, GLF_Volts).isEmpty());
}

TEST_F(GraphDataSetTest, IteratorStartsAtLastSampleNotAfterTheTime)
{
    GraphDataSet set;
    set.AddSeries("v", GLF_Volts);
    Fill(set, { { 0, 10 }, { 1000, 11 }, { 2000, 12 }, { 3000, 13 } });

    struct Case
    {
        double time;
        int sample;
    };
    // Times between samples go back to the earlier one, so 2999.5 gives sample 2. Times outside
    // the data are clamped: -5 gives the first sample and 9000 the last.
    const Case cases[] = { { 1500, 1 }, { -5, 0 }, { 3000, 3 }, { 0, 0 }, { 1000, 1 }, { 2999.5, 2 }, { 9000, 3 } };
    for (const auto& c : cases)
    {
        auto it = set.GetIteratorAtPosition(0, c.time);
        EXPECT_EQ(it.m_pDataSet, &set);
        EXPECT_TRUE(it.m_First);
        EXPECT_EQ(it.m_SampleIndex, c.sample) << "at " << c.time;
        EXPECT_EQ(it.m_Time, c.sample * 1000.0);
        EXPECT_EQ(it.m_Value, 10.0f + c.sample);
        // Nothing has been merged before the first MoveNext.
        EXPECT_EQ(it.m_MergedCount, 0);
    }

    auto it = set.GetIteratorAtPosition(0, 1500);
    EXPECT_EQ(it.GetValueString(), "11.0V");

    // The indexes just below and just above the only series. The iterator returned has no data
    // set, yet it can still be moved and asked for its text.
    for (int series : { -1, 1 })
    {
        auto none = set.GetIteratorAtPosition(series, 1500);
        EXPECT_EQ(none.m_pDataSet, nullptr);
        EXPECT_FALSE(none.MoveNext(1, 1e9));
        EXPECT_EQ(none.GetValueString(), "");
    }
}

TEST_F(GraphDataSetTest, OneSamplePerStepWalksEverySampleUnchanged)
{
    GraphDataSet set;
    set.AddSeries("v", GLF_Number);
    Fill(set, { { 0, 10 }, { 1000, 11 }, { 2000, 12 }, { 3000, 13 } });

    // A step of 1 ms is shorter than the 1000 ms between samples, so no two samples share a point.
    const auto points = Walk(set, 0, 1, 1e9);
    ASSERT_EQ(points.size(), 4u);
    for (size_t i = 0; i < points.size(); ++i)
    {
        EXPECT_EQ(points[i].time, i * 1000.0);
        EXPECT_EQ(points[i].value, 10.0f + i);
        EXPECT_EQ(points[i].merged, 1);
    }

    // A sample after the limit ends the walk.
    const auto limited = Walk(set, 0, 1, 2500);
    ASSERT_EQ(limited.size(), 3u);
    EXPECT_EQ(limited.back().time, 2000.0);

    // An empty set has no starting point.
    GraphDataSet empty;
    // The series exists but holds no samples, which is a different case from a bad series index.
    empty.AddSeries("v", GLF_Number);
    EXPECT_TRUE(Walk(empty, 0, 1, 1e9).empty());
}

TEST_F(GraphDataSetTest, SamplesWithinOneStepMergeIntoTheirPeak)
{
    GraphDataSet set;
    set.AddSeries("v", GLF_Number);
    // Ten samples per second, a one-sample spike in the second second.
    std::vector<std::pair<double, float>> samples;
    // Gives 31 samples from 0 to 3000 ms. The spike at i = 14 lies at 1400 ms and so belongs to
    // the point at 2000.
    for (int i = 0; i <= 30; ++i)
        samples.push_back({ i * 100.0, i == 14 ? 50.0f : 1.0f });
    Fill(set, samples);

    const auto points = Walk(set, 0, 1000, 1e9);
    // The start, then a point every 1000 ms made of the ten samples up to it.
    ASSERT_EQ(points.size(), 4u);
    EXPECT_EQ(points[0].time, 0.0);
    EXPECT_EQ(points[1].time, 1000.0);
    // The samples from 100 to 1000 ms; the one at 0 was already reported as the start.
    EXPECT_EQ(points[1].merged, 10);
    EXPECT_EQ(points[1].value, 1.0f);
    EXPECT_EQ(points[2].time, 2000.0);
    EXPECT_EQ(points[2].value, 50.0f); // the spike shows at full height, not divided by the samples merged
    EXPECT_EQ(points[3].time, 3000.0);
    EXPECT_EQ(points[3].value, 1.0f);

    // Samples left over at the end, fewer than a step, are not reported.
    Fill(set, { { 3100, 7 }, { 3200, 8 } });
    // The next point would need data up to 4000 ms, but the samples now end at 3200.
    EXPECT_EQ(Walk(set, 0, 1000, 1e9).size(), 4u);
}

TEST_F(GraphDataSetTest, TimesKeepMillisecondsOverDays)
{
    GraphDataSet set;
    set.AddSeries("v", GLF_Number);
    // This is 259,200,000 ms. A float can only step by 16 at that size, so single milliseconds
    // survive only if times stay double all the way through the iterator.
    const double threeDays = 3.0 * 24 * 3600 * 1000;
    Fill(set, { { threeDays, 1 }, { threeDays + 1, 2 }, { threeDays + 2, 3 } });

    auto it = set.GetIteratorAtPosition(0, threeDays + 1);
    EXPECT_EQ(it.m_SampleIndex, 1);
    EXPECT_EQ(it.m_Time, threeDays + 1);
    const auto points = Walk(set, threeDays, 1, threeDays + 10);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[2].time - points[0].time, 2.0);
}

TEST_F(GraphDataSetTest, PendingValuesSeriesAndClearing)
{
    GraphDataSet set;
    set.AddSeries("volts", GLF_Volts);
    set.AddSeries("temp", GLF_DegreesCelsius);
    set.SetValue(0, 5.0f);
    set.SetValue(1, 30.0f);
    set.SetValue(2, 99.0f); // no such series
    set.SetValue(-1, 99.0f);
    set.Commit();
    set.SetValue(0, 6.0f); // the temperature is not set again and repeats
    set.Commit();

    {
        // The accessors below leave locking to the caller, so the lock is held while their arrays
        // are compared.
        const juce::ScopedLock sl(set.m_DataLock);
        EXPECT_EQ(set.GetSeriesValues_ToBeLocked(0), juce::Array<float>({ 5.0f, 6.0f }));
        EXPECT_EQ(set.GetSeriesValues_ToBeLocked(1), juce::Array<float>({ 30.0f, 30.0f }));
        EXPECT_TRUE(set.GetSeriesValues_ToBeLocked(2).isEmpty());
        EXPECT_EQ(set.GetTimes_ToBeLocked().size(), 2);
    }

    set.ClearValues();
    EXPECT_EQ(set.GetNumSeries(), 2);
    EXPECT_EQ(set.GetSeriesName(1), "temp");
    EXPECT_EQ(set.GetSeriesFormat(1), GLF_DegreesCelsius);
    EXPECT_EQ(set.GetSeriesFormat(7), GLF_Number);
    // Clearing drops the rows but keeps the series and their last set values, so this commit
    // stores 6 and 30 again without a new SetValue.
    set.Commit();
    // Held until the end of the test; being declared after the set, it is released before the set
    // and its lock are destroyed.
    const juce::ScopedLock sl(set.m_DataLock);
    EXPECT_EQ(set.GetTimes_ToBeLocked().size(), 1);
    EXPECT_EQ(set.GetSeriesValues_ToBeLocked(0), juce::Array<float>({ 6.0f }));
    EXPECT_EQ(set.GetSeriesValues_ToBeLocked(1), juce::Array<float>({ 30.0f }));
}

TEST_F(GraphDataSetTest, CommitsAreCoalescedAndListenersCalledLastFirst)
{
    std::vector<juce::String> log;
    RecordingListener a(log, "a"), b(log, "b"), c(log, "c");
    // Held by pointer so that the test can destroy it while the listeners are still alive.
    auto set = std::make_unique<GraphDataSet>();
    set->AddSeries("v", GLF_Number);
    set->AddListener(&a);
    set->AddListener(&b);
    set->AddListener(&b); // once only
    set->AddListener(&c);

    // All three commits happen before the loop runs, so they share a single notification.
    set->Commit();
    set->Commit();
    set->Commit();
    m_Loop.RunFor(50);
    EXPECT_EQ(log, (std::vector<juce::String> { "c change", "b change", "a change" }));

    // A listener that removes another during the notification: the walk goes on correctly.
    log.clear();
    // c is called first and removes b before its turn; a must still be reached although the list
    // has shrunk.
    c.m_OnChange = [&](GraphDataSet* s) { s->RemoveListener(&b); };
    set->ClearValues();
    m_Loop.RunFor(50);
    EXPECT_EQ(log, (std::vector<juce::String> { "c change", "a change" }));

    // Destroying the set warns the listeners; an update still pending is dropped.
    log.clear();
    set->Commit();
    // The loop runs once more after this, so an update that outlived the set would show up as an
    // extra change entry.
    set.reset();
    m_Loop.RunFor(50);
    EXPECT_EQ(log, (std::vector<juce::String> { "c deleted", "a deleted" }));
}

TEST_F(GraphDataSetTest, ProducerThreadAndReadersShareTheSet)
{
    GraphDataSet set;
    set.AddSeries("count", GLF_Number);
    std::vector<juce::String> log;
    RecordingListener listener(log, "l");
    set.AddListener(&listener);

    // Every value below 20000 is exact in a float, so times and values can be compared for
    // equality.
    constexpr int kSamples = 20000;
    std::atomic<bool> done { false };
    std::thread producer([&] {
        for (int i = 0; i < kSamples; ++i)
        {
            {
                const juce::ScopedLock sl(set.m_DataLock);
                set.m_CurrentTime = i;
            }
            set.SetValue(0, static_cast<float>(i));
            set.Commit();
        }
        done = true;
    });

    // Readers on the message thread always see times and values aligned and increasing.
    bool consistent = true;
    while (! done)
    {
        double last = -1;
        auto it = set.GetIteratorAtPosition(0, 0);
        while (it.MoveNext(10, 1e9))
        {
            // Values rise with time, so the peak of a merged point is its last sample: samples 1
            // to 10 become time 10 with value 10. A mismatch would mean that a row was seen half
            // written.
            consistent = consistent && it.m_Time > last && it.m_Value == static_cast<float>(it.m_Time);
            last = it.m_Time;
        }
        // Delivers pending notifications while the producer is still committing.
        m_Loop.RunFor(1);
    }
    producer.join();
    // The producer may finish before any notification was delivered, so wait for at least one.
    m_Loop.RunUntil([&] { return ! log.empty(); });

    EXPECT_TRUE(consistent);
    EXPECT_FALSE(log.empty());
    EXPECT_LT(log.size(), static_cast<size_t>(kSamples)); // coalesced
    const juce::ScopedLock sl(set.m_DataLock);
    // Only notifications are coalesced; every committed row is stored.
    EXPECT_EQ(set.GetTimes_ToBeLocked().size(), kSamples);
    // The listener was declared after the set and is destroyed first. Without this call the set's
    // destructor would notify an object that no longer exists.
    set.RemoveListener(&listener);
}
