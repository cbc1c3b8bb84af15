#pragma once

#include "widgets/graphs/BaseGraphBar.h"

/** A graph bar whose axis is labelled in time before the latest sample ("-1:30", "-5", "0"), with a tick
    interval of at least 30 pixels. Message thread only. */
class TimeGraphBar : public BaseGraphBar
{
public:
    void RebuildAxis(int axisX, int axisWidth, juce::Range<double> view, double latest, double pixelsPerMs,
                     juce::StringArray& labels, juce::Array<int>& positions) override;

    /** The label of a tick `seconds` before the latest sample. */
    static juce::String FormatTick(int seconds);
};
