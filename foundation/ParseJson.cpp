#include "foundation/ParseJson.h"

#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
/** Builds the value of a JSON text as juce::JSON::parse would (objects as DynamicObjects in member order, a later
    equal name replacing the value, integers as int where they fit and as int64 otherwise), from the events of
    RapidJSON's iterative reader: no recursion, and a nesting deeper than the limit stops the read. */
class VarBuilder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, VarBuilder>
{
public:
    explicit VarBuilder(int maxDepth) : m_MaxDepth(maxDepth) {}

    bool Null() { return _Add({}); }
    bool Bool(bool value) { return _Add(value); }
    bool Int(int value) { return _Add(value == INT_MIN ? juce::var((juce::int64) value) : juce::var(value)); }
    bool Uint(unsigned value)
    {
        return _Add(value <= INT_MAX ? juce::var((int) value) : juce::var((juce::int64) value));
    }
    bool Int64(int64_t value) { return _Add(juce::var((juce::int64) value)); }
    bool Uint64(uint64_t value) { return _Add(juce::var((juce::int64) value)); }
    bool Double(double value) { return _Add(value); }
    bool String(const char* text, rapidjson::SizeType length, bool) { return _Add(_Text(text, length)); }

    /** Numbers come as their text (RapidJSON's own conversion of long fractions reads outside its tables) and
        are told apart as the reader tells them: integers by the range they fit, anything else a double. */
    bool RawNumber(const char* text, rapidjson::SizeType length, bool)
    {
        const char* end = text + length;
        const bool minus = length > 0 && text[0] == '-';
        if (std::find_if(text, end, [](char c) { return c == '.' || c == 'e' || c == 'E'; }) == end)
        {
            if (minus)
            {
                int64_t value = 0;
                if (std::from_chars(text, end, value).ec == std::errc())
                    return value >= INT_MIN ? Int((int) value) : Int64(value);
            }
            else
            {
                uint64_t value = 0;
                if (std::from_chars(text, end, value).ec == std::errc())
                    return value <= UINT_MAX ? Uint((unsigned) value) : Uint64(value);
            }
        }
        double value = 0;
        const auto result = std::from_chars(text, end, value);
        if (result.ec == std::errc::result_out_of_range)
            value = std::copysign(_Overflows(text, end) ? HUGE_VAL : 0.0, minus ? -1.0 : 1.0);
        else if (result.ec != std::errc() || result.ptr != end)
            return false;
        return Double(value);
    }

    bool Key(const char* text, rapidjson::SizeType length, bool)
    {
        // A member without a name cannot be held (juce::JSON refuses it too): the text is no JSON to us.
        m_Open.back().name = _Text(text, length);
        return m_Open.back().name.isNotEmpty();
    }

    bool StartObject() { return _Open(juce::var(new juce::DynamicObject())); }
    bool EndObject(rapidjson::SizeType) { return _Close(); }
    bool StartArray() { return _Open(juce::var(juce::Array<juce::var>())); }
    bool EndArray(rapidjson::SizeType) { return _Close(); }

    bool IsTooDeep() const { return m_TooDeep; }
    const juce::var& GetResult() const { return m_Result; }

private:
    struct Container
    {
        juce::var value;
        juce::String name; // the member name waiting for its value, in an object
    };

    /** For a number out of a double's range: whether it is too large (rather than too small). The power of ten
        of its first significant digit decides; the exponent's digits are added up with a cap, as they may run
        on for pages. */
    static bool _Overflows(const char* text, const char* end)
    {
        long long integerDigits = 0, fractionPlace = 0;
        bool inInteger = false, inFraction = false, fraction = false;
        const char* at = text;
        for (; at != end && *at != 'e' && *at != 'E'; ++at)
        {
            if (*at == '.')
                fraction = true;
            else if (*at < '0' || *at > '9')
                continue; // the sign
            else if (! fraction && (inInteger || *at != '0'))
            {
                inInteger = true;
                ++integerDigits;
            }
            else if (fraction && ! inInteger && ! inFraction)
            {
                ++fractionPlace;
                inFraction = *at != '0';
            }
        }
        if (! inInteger && ! inFraction)
            return false;
        const long long power = inInteger ? integerDigits - 1 : -fractionPlace;
        long long exponent = 0;
        bool negative = false;
        if (at != end)
            ++at;
        if (at != end && (*at == '-' || *at == '+'))
            negative = *at++ == '-';
        for (; at != end; ++at)
            exponent = std::min(exponent * 10 + (*at - '0'), 1000000LL);
        return power + (negative ? -exponent : exponent) > 0;
    }

    static juce::String _Text(const char* text, rapidjson::SizeType length)
    {
        return juce::String::fromUTF8(text, (int) length);
    }

    bool _Open(juce::var container)
    {
        if ((int) m_Open.size() >= m_MaxDepth)
        {
            m_TooDeep = true;
            return false;
        }
        m_Open.push_back({ std::move(container), {} });
        return true;
    }

    bool _Close()
    {
        auto closed = std::move(m_Open.back().value);
        m_Open.pop_back();
        return _Add(std::move(closed));
    }

    bool _Add(juce::var value)
    {
        if (m_Open.empty())
            m_Result = std::move(value);
        else if (auto* array = m_Open.back().value.getArray())
            array->add(std::move(value));
        else
            m_Open.back().value.getDynamicObject()->setProperty(m_Open.back().name, std::move(value));
        return true;
    }

    const int m_MaxDepth;
    std::vector<Container> m_Open;
    juce::var m_Result;
    bool m_TooDeep = false;
};

} // namespace

bool ParseJson(const juce::String& text, int maxDepth, juce::var& value)
{
    constexpr unsigned flags = rapidjson::kParseIterativeFlag | rapidjson::kParseStopWhenDoneFlag
                               | rapidjson::kParseTrailingCommasFlag | rapidjson::kParseNumbersAsStringsFlag;
    rapidjson::MemoryStream stream(text.toRawUTF8(), text.getNumBytesAsUTF8());
    VarBuilder builder(maxDepth);
    rapidjson::Reader reader;
    const bool parsed = ! reader.Parse<flags>(stream, builder).IsError();

    if (builder.IsTooDeep())
        return false;
    value = parsed ? builder.GetResult() : juce::var();
    return true;
}
