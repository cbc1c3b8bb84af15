/*
 * Checks how JSON text becomes a juce::var, above all which numeric type a number gets and how
 * exactly it is rounded. Parse reads a whole text, Number wraps one number in an array and takes
 * it out again, and the tests compare kind and value.
 */
#include "foundation/ParseJson.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
// Success is expected for malformed text as well: the last test passes such text through here and
// recognises it by the void value.
juce::var Parse(const std::string& text)
{
    juce::var value;
    EXPECT_TRUE(ParseJson(juce::String::fromUTF8(text.data(), (int) text.size()), 16, value)) << text;
    return value;
}

/** The number alone, as the only element of an array. */
juce::var Number(const std::string& text)
{
    const auto array = Parse("[" + text + "]");
    // The fallback is a string, so the kind check in the first test reports it as "?".
    return array.isArray() && array.size() == 1 ? array[0] : juce::var("not read");
}
} // namespace

TEST(ParseJsonTest, NumbersKeepTheirKindAndValue)
{
    // Kind follows size and notation: 2147483647 is an int and one more an int64, but -2147483648
    // is already an int64. Whole numbers beyond the int64 range become doubles, as does 1E2.
    struct Case
    {
        const char* text;
        const char* kind; // "int", "int64" or "double"
        // -9223372036854775809 rounds to the same double as its int64 neighbour, so only the kind
        // separates those two cases.
        double value;
    } cases[] = {
        { "0", "int", 0 },
        { "-0", "int", 0 },
        { "2147483647", "int", 2147483647.0 },
        { "2147483648", "int64", 2147483648.0 },
        { "-2147483648", "int64", -2147483648.0 },
        { "4294967296", "int64", 4294967296.0 },
        { "-9223372036854775808", "int64", -9223372036854775808.0 },
        { "18446744073709551616", "double", 18446744073709551616.0 },
        { "-9223372036854775809", "double", -9223372036854775809.0 },
        { "0.1", "double", 0.1 },
        { "-2.5e-3", "double", -2.5e-3 },
        { "1E2", "double", 100 },
        { "0.30000000000000004", "double", 0.30000000000000004 },
        { "1.7976931348623157e308", "double", 1.7976931348623157e308 },
        { "4.9e-324", "double", 4.9e-324 },
        { "1e-400", "double", 0 },
    };
    for (const auto& c : cases)
    {
        const auto value = Number(c.text);
        const std::string kind = value.isInt() ? "int" : value.isInt64() ? "int64" : value.isDouble() ? "double" : "?";
        EXPECT_EQ(kind, c.kind) << c.text;
        EXPECT_EQ((double) value, c.value) << c.text;
    }
}

TEST(ParseJsonTest, NumbersWithEndlessDigitsAreReadWithoutReadingOutOfBounds)
{
    // Fractions of thousands of digits once made the reader look up a power of ten outside its table.
    const std::string zeros(5000, '0');
    const std::string nines(400, '9');
    EXPECT_EQ((double) Number("0." + zeros), 0.0);
    EXPECT_EQ((double) Number("-0." + zeros + "1"), 0.0);
    // Negative zero compares equal to 0.0, so the sign that survives the underflow needs its own
    // check.
    EXPECT_TRUE(std::signbit((double) Number("-0." + zeros + "1")));
    // The 1 stands at decimal place 5001, and the exponent moves it 5000 places left of that, to
    // 0.1.
    EXPECT_EQ((double) Number("0." + zeros + "1e5000"), 0.1);
    EXPECT_EQ((double) Number("0." + nines), 1.0);
    EXPECT_TRUE(std::isinf((double) Number("1.8e308"))) << "past a double's range";
    // Just above the halfway point between two doubles: the text's every digit counts.
    EXPECT_EQ((double) Number("88888888888800008.0000" + zeros + "22222222"), 88888888888800016.0);
    // Doubles of this size are 16 apart, so this is an exact tie and goes to the even neighbour
    // below. The nonzero digits in the line before tip it upwards.
    EXPECT_EQ((double) Number("88888888888800008.0000" + zeros), 88888888888800000.0);
}

// The last text is 1 with 400 zeros times ten to the power -400, which equals 1, yet it is
// refused.
TEST(ParseJsonTest, TextThatIsNoJsonGivesNothing)
{
    // A number too large for the reader's scan is none.
    for (const std::string text : { std::string(), std::string("[1,"), std::string("{\"a\":}"), std::string("[1e999]"),
                                    std::string("[01]"), std::string("[.5]"), std::string("[1.]"), std::string("[-]"),
                                    std::string("[+1]"), "[1" + std::string(400, '0') + "e-400]" })
        EXPECT_TRUE(Parse(text).isVoid()) << text;
}
