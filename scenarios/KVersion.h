#pragma once

#include <juce_core/juce_core.h>

/** A firmware or application version: a 32-bit value (major in bits 24-31, minor in bits 16-23, build in
    bits 0-15) and its text, always in the form "2.05.0012" once built. Compared by value only. A plain
    value type; any thread. */
class KVersion
{
public:
    /** The empty version: no text, value 0. */
    KVersion() = default;
    /** Reads up to three "."-separated decimal fields; a field beyond its range spills into the next. */
    explicit KVersion(const juce::String& text);
    explicit KVersion(juce::uint32 value);

    const juce::String& GetText() const noexcept { return m_Text; }
    juce::uint32 GetValue() const noexcept { return m_Value; }
    bool IsEmpty() const noexcept { return m_Text.isEmpty() && m_Value == 0; }

    bool operator==(const KVersion& other) const noexcept { return m_Value == other.m_Value; }
    bool operator!=(const KVersion& other) const noexcept { return m_Value != other.m_Value; }
    bool operator<(const KVersion& other) const noexcept { return m_Value < other.m_Value; }
    bool operator>(const KVersion& other) const noexcept { return m_Value > other.m_Value; }

    /** "major.mm.bbbb" for a value. */
    static juce::String FormatValue(juce::uint32 value);

private:
    juce::String m_Text;
    juce::uint32 m_Value = 0;
};
