#pragma once

#include <juce_core/juce_core.h>

/** A firmware or application version: a 32-bit value (major in bits 24-31, minor in bits 16-23, build in bits
    0-15) and its text, always in the form "2.05.0012" once built. Compared by value only. A plain value type;
    any thread. */
class KVersion
{
public:
    /** The empty version: no text, value 0. */
    KVersion() = default;

    /** From a text such as "2.5.12": the first three "."-separated tokens as decimal numbers (a missing or
        digitless token gives 0); a minor above 255 or a build above 65535 spills into the next field. */
    explicit KVersion(const juce::String& text);

    /** From a version value. */
    explicit KVersion(juce::uint32 value);

    static juce::String FormatValue(juce::uint32 value);

    juce::uint32 GetMajor() const noexcept { return value >> 24; }
    juce::uint32 GetMinor() const noexcept { return (value >> 16) & 0xFF; }
    juce::uint32 GetBuild() const noexcept { return value & 0xFFFF; }

    bool operator==(const KVersion& other) const noexcept { return value == other.value; }
    bool operator!=(const KVersion& other) const noexcept { return value != other.value; }
    bool operator<(const KVersion& other) const noexcept { return value < other.value; }
    bool operator>(const KVersion& other) const noexcept { return value > other.value; }
    bool operator<=(const KVersion& other) const noexcept { return value <= other.value; }
    bool operator>=(const KVersion& other) const noexcept { return value >= other.value; }

    juce::String text;
    juce::uint32 value = 0;
};
