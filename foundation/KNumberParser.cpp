#include "foundation/KNumberParser.h"

#include <limits>

int KNumberParser::ParseLeadingInteger(const juce::String& text)
{
    auto p = text.getCharPointer();
    while (*p == ' ' || *p == '\t')
        ++p;
    bool negative = false;
    if (*p == '-' || *p == '+')
    {
        negative = *p == '-';
        ++p;
    }

    // Accumulate towards the limit of the sign and stop there, so a long paste cannot wrap around.
    const juce::int64 limit =
        negative ? -(juce::int64) std::numeric_limits<int>::min() : (juce::int64) std::numeric_limits<int>::max();
    juce::int64 magnitude = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        magnitude = juce::jmin(limit, magnitude * 10 + (juce::int64)(*p - '0'));

    return (int) (negative ? -magnitude : magnitude);
}
