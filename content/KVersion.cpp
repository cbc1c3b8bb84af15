#include "content/KVersion.h"

namespace
{
/** The plain decimal conversion of one token: blanks skipped, an optional sign, then digits up to the first
    other character, in wrapping 32-bit arithmetic as the version words are. */
juce::uint32 TokenValue(juce::String::CharPointerType p, juce::String::CharPointerType end)
{
    while (p != end && (*p == ' ' || *p == '\t'))
        ++p;
    bool negative = false;
    if (p != end && (*p == '-' || *p == '+'))
    {
        negative = *p == '-';
        ++p;
    }
    juce::uint32 number = 0;
    while (p != end && *p >= '0' && *p <= '9')
    {
        number = number * 10u + juce::uint32(*p - '0');
        ++p;
    }
    return negative ? 0u - number : number;
}
} // namespace

KVersion::KVersion(const juce::String& source)
{
    juce::uint32 fields[3] = { 0, 0, 0 };
    auto p = source.getCharPointer();
    const auto end = p.findTerminatingNull();
    for (int i = 0; i < 3 && p != end; ++i)
    {
        auto tokenEnd = p;
        while (tokenEnd != end && *tokenEnd != '.')
            ++tokenEnd;
        fields[i] = TokenValue(p, tokenEnd);
        p = tokenEnd;
        if (p != end)
            ++p; // past the "."
    }
    value = fields[0] * 0x1000000u + fields[1] * 0x10000u + fields[2];
    text = FormatValue(value);
}

KVersion::KVersion(juce::uint32 v) : text(FormatValue(v)), value(v) {}

juce::String KVersion::FormatValue(juce::uint32 v)
{
    return juce::String(v >> 24) + "." + juce::String((v >> 16) & 0xFF).paddedLeft('0', 2) + "."
           + juce::String(v & 0xFFFF).paddedLeft('0', 4);
}
