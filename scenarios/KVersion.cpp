/*
 * Converts version text to one 32-bit number and back; both value constructors store the text
 * FormatValue makes of the number, so "2.5.12" is kept as "2.05.0012" and equal values have equal
 * texts.
 */
#include "scenarios/KVersion.h"

namespace
{
// A plain decimal conversion: leading blanks, an optional sign, digits up to the first other character.
juce::uint32 ParseField(const juce::String& token)
{
    auto p = token.getCharPointer();
    while (*p == ' ' || *p == '\t')
        ++p;
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = *p++ == '-';
    juce::uint32 value = 0;
    while (*p >= '0' && *p <= '9')
        value = value * 10u + (juce::uint32)(*p++ - '0');
    return negative ? 0u - value : value;
}
} // namespace

KVersion::KVersion(const juce::String& text)
{
    juce::StringArray tokens;
    tokens.addTokens(text, ".", "");
    // Fields the text lacks stay 0, so "3" reads as 3.00.0000; a fourth field is ignored.
    juce::uint32 fields[3] = { 0, 0, 0 };
    for (int i = 0; i < 3 && i < tokens.size(); ++i)
        fields[i] = ParseField(tokens[i]);
    // The fields are added without masking: 2, 5 and 12 give 0x0205000C, while "1.256.0" carries
    // into the major field and gives 0x02000000.
    m_Value = fields[0] * 0x1000000u + fields[1] * 0x10000u + fields[2];
    m_Text = FormatValue(m_Value);
}

KVersion::KVersion(juce::uint32 value) : m_Text(FormatValue(value)), m_Value(value) {}

juce::String KVersion::FormatValue(juce::uint32 value)
{
    return juce::String(value >> 24) + "." + juce::String((value >> 16) & 0xFFu).paddedLeft('0', 2) + "."
           + juce::String(value & 0xFFFFu).paddedLeft('0', 4);
}
