/*
 * Turns one float into label text according to the chosen format. Byte counts are scaled by 1024
 * until they fit a unit, volts and amperes share a helper that switches to thousandths for small
 * values, and the other formats print the number directly. No state is kept between calls.
 */
#include "widgets/graphs/GraphLabelFormater.h"

#include <cmath>

namespace
{
const char* const kByteUnits[] = { "Kb", "Mb", "Gb", "Tb" };
constexpr int kMaxByteDivisions = 4;

/** Towards zero, clamped, so that no float (NaN and infinities included) leaves the integer range. */
juce::int64 Truncate(double value)
{
    // NaN fails both comparisons inside jlimit and would come out unchanged, and casting it to an
    // integer is undefined.
    if (std::isnan(value))
        return 0;
    return static_cast<juce::int64>(juce::jlimit(-1.0e15, 1.0e15, value));
}

/** Below one unit the value is written in thousandths, truncated; otherwise with one decimal. */
juce::String FormatMilliOrUnit(float value, const char* milliUnit, const char* unit)
{
    // Negative values of any size take this branch too: 0.25 gives 250 and -2.5 gives -2500 of the
    // small unit.
    if (value < 1.0f)
        return juce::String(Truncate(static_cast<double>(value) * 1000.0)) + milliUnit;
    return juce::String(static_cast<double>(value), 1) + unit;
}
} // namespace

juce::String GraphLabelFormater::FormatValue(float value, GraphLabelFormat format)
{
    switch (format)
    {
        case GLF_Bytes:
        {
            // Written as a negated comparison so that NaN also ends here and prints as "0b"
            // instead of reaching the scaling loop.
            if (! (value >= 1024.0f))
                return juce::String(Truncate(value)) + "b";
            double scaled = value;
            int divisions = 0;
            // 1536 becomes 1.5 after one division and prints as "1.5Kb". The cap keeps larger
            // values in the last unit, so the index below stays inside the table; it is at least 0
            // because the first pass always runs.
            while (scaled >= 1024.0 && divisions < kMaxByteDivisions)
            {
                scaled /= 1024.0;
                ++divisions;
            }
            return juce::String(scaled, 1) + kByteUnits[divisions - 1];
        }
        case GLF_Volts: return FormatMilliOrUnit(value, "mV", "V");
        case GLF_Amperes: return FormatMilliOrUnit(value, "mA", "A");
        case GLF_DegreesCelsius:
            return juce::String(static_cast<double>(value), 1)
                   + juce::String::fromUTF8("\xc2\xb0"
                                            "C");
        case GLF_Number:
        default: return juce::String(static_cast<double>(value));
    }
}
