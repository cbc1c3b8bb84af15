#include "widgets/graphs/TimeGraphBar.h"

namespace
{
// Tick intervals in seconds, the first at least kMinTickSpacing pixels apart is used.
constexpr int kTickIntervals[] = { 1, 5, 10, 30, 60, 300, 600, 1800, 3600, 18000, 36000 };
constexpr int kLongestInterval = 86400;
constexpr double kMinTickSpacing = 30.0;
// The tick of the latest sample lands on the axis end, give or take rounding of the scale.
constexpr double kEdgeTolerance = 0.001;
} // namespace

juce::String TimeGraphBar::FormatTick(int seconds)
{
    juce::String text;
    if (seconds < 60)
        text = juce::String(seconds);
    else if (seconds < 3600)
        text = juce::String(seconds / 60) + ":" + juce::String(seconds % 60).paddedLeft('0', 2);
    else
        text = juce::String(seconds / 3600) + ":" + juce::String((seconds / 60) % 60).paddedLeft('0', 2) + ":"
               + juce::String(seconds % 60).paddedLeft('0', 2);
    return seconds == 0 ? text : "-" + text;
}

void TimeGraphBar::RebuildAxis(int axisX, int axisWidth, juce::Range<double> view, double latest, double pixelsPerMs,
                               juce::StringArray& labels, juce::Array<int>& positions)
{
    int interval = kLongestInterval;
    for (int candidate : kTickIntervals)
    {
        if (candidate * 1000.0 * pixelsPerMs >= kMinTickSpacing)
        {
            interval = candidate;
            break;
        }
    }

    // Ticks fall on whole multiples of the interval, counted back from the latest sample.
    const double intervalMs = interval * 1000.0;
    const int first = static_cast<int>((latest - view.getStart()) / intervalMs) * interval;
    const int last = static_cast<int>((latest - view.getEnd()) / intervalMs) * interval;
    for (int s = first; s >= last; s -= interval)
    {
        const double x = (latest - s * 1000.0 - view.getStart()) * pixelsPerMs + axisX;
        if (x > axisX + axisWidth + kEdgeTolerance)
            break;
        if (x >= axisX - kEdgeTolerance)
        {
            labels.add(FormatTick(s));
            positions.add(static_cast<int>(x));
        }
    }
}
