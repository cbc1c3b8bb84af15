#pragma once

#include <juce_core/juce_core.h>

/** How the values of a graph series are written: as a plain number or with a unit. */
enum GraphLabelFormat : juce::int32
{
    GLF_Number = 0,
    GLF_Bytes = 1,
    GLF_Volts = 2,
    GLF_Amperes = 3,
    GLF_DegreesCelsius = 4,
};

/** Writes a series value as the graphs show it (legend cursor and scale labels). Any thread. */
class GraphLabelFormater
{
public:
    /** The text of a value in a format; unknown formats write the plain number. */
    static juce::String FormatValue(float value, GraphLabelFormat format);
};
