/*
 * Compares, searches and cuts byte texts without a locale: only ASCII letters change case. The
 * largest part is the natural order, where digit runs count as numbers, so "file9" comes before
 * "file10". compareNatural walks both texts with one index each and gives digit runs to two
 * helpers, which advance copies of those indices. The texts themselves are not changed; results
 * are new values.
 */
#include "protocol/CNMString.h"

namespace CNM
{

namespace
{
bool isWhitespace(unsigned char c) noexcept
{
    return c == ' ' || (c >= 9 && c <= 13);
}
bool isDigit(unsigned char c) noexcept
{
    return c >= '0' && c <= '9';
}
unsigned char toUpper(unsigned char c) noexcept
{
    return (c >= 'a' && c <= 'z') ? (unsigned char) (c - 'a' + 'A') : c;
}
unsigned char toLower(unsigned char c) noexcept
{
    return (c >= 'A' && c <= 'Z') ? (unsigned char) (c - 'A' + 'a') : c;
}
// Expects a letter already raised by toUpper: 'a' itself gives false.
bool isAlphaNumeric(unsigned char upper) noexcept
{
    return (upper >= 'A' && upper <= 'Z') || isDigit(upper);
}

// Reads past the end as 0, like the terminator of a C text.
unsigned char at(const std::string& s, size_t i) noexcept
{
    return i < s.size() ? (unsigned char) s[i] : 0;
}

// Compares digit runs like the decimals of a fraction: the first differing digit decides, so "05"
// comes before "5". If one run ends first, it comes first: "01" before "012".
int compareLeftAligned(const std::string& a, size_t& i, const std::string& b, size_t& j)
{
    for (;; ++i, ++j)
    {
        const bool da = isDigit(at(a, i)), db = isDigit(at(b, j));
        if (! da && ! db)
            return 0;
        if (! da)
            return -1;
        if (! db)
            return 1;
        if (at(a, i) < at(b, j))
            return -1;
        if (at(a, i) > at(b, j))
            return 1;
    }
}

// Compares digit runs as whole numbers without converting them, so long runs cannot overflow. The
// longer run wins; at equal length the first difference, kept in bias, decides. For "10" against
// "9" bias becomes -1, then the second run ends and the result is 1.
int compareRightAligned(const std::string& a, size_t& i, const std::string& b, size_t& j)
{
    int bias = 0;
    for (;; ++i, ++j)
    {
        const bool da = isDigit(at(a, i)), db = isDigit(at(b, j));
        if (! da && ! db)
            return bias;
        if (! da)
            return -1;
        if (! db)
            return 1;
        if (bias == 0)
        {
            if (at(a, i) < at(b, j))
                bias = -1;
            else if (at(a, i) > at(b, j))
                bias = 1;
        }
    }
}
} // namespace

String String::_CreateFromInteger(int value)
{
    return String(std::to_string(value));
}

int String::indexOf(int start, const String& sub) const
{
    // Tested before the range, so an empty sub gives 0 whatever start is.
    if (sub.isEmpty())
        return 0;
    if (start < 0 || start > length())
        return -1;
    const auto found = m_Text.find(sub.m_Text, (size_t) start);
    return found == std::string::npos ? -1 : (int) found;
}

int String::compareIgnoreCase(const String& other) const
{
    const size_t n = std::min(m_Text.size(), other.m_Text.size());
    for (size_t i = 0; i < n; ++i)
    {
        const auto a = toLower((unsigned char) m_Text[i]);
        const auto b = toLower((unsigned char) other.m_Text[i]);
        if (a != b)
            return a < b ? -1 : 1;
    }
    if (m_Text.size() == other.m_Text.size())
        return 0;
    return m_Text.size() < other.m_Text.size() ? -1 : 1;
}

int String::compareNatural(const String& other) const
{
    const std::string& a = m_Text;
    const std::string& b = other.m_Text;
    size_t i = 0, j = 0;
    bool firstPass = true;

    for (;;)
    {
        if (! firstPass)
        {
            // Space on one side only decides here: an ended text comes first, otherwise the one
            // with the space, so "a b" precedes "ab". Leading space is skipped uncompared by the
            // first pass.
            const bool wa = isWhitespace(at(a, i)), wb = isWhitespace(at(b, j));
            if (wa != wb)
            {
                if (at(a, i) == 0)
                    return -1;
                if (at(b, j) == 0)
                    return 1;
                return wb ? 1 : -1;
            }
        }
        firstPass = false;

        while (isWhitespace(at(a, i)))
            ++i;
        while (isWhitespace(at(b, j)))
            ++j;

        if (isDigit(at(a, i)) && isDigit(at(b, j)))
        {
            size_t ii = i, jj = j;
            // A leading zero on either side selects the fraction-like order: "1.05" comes before
            // "1.5".
            const int result = (at(a, i) == '0' || at(b, j) == '0') ? compareLeftAligned(a, ii, b, jj)
                                                                    : compareRightAligned(a, ii, b, jj);
            if (result != 0)
                return result;
        }

        auto ca = at(a, i++);
        auto cb = at(b, j++);
        if (ca != cb)
        {
            ca = toUpper(ca);
            cb = toUpper(cb);
        }
        if (ca == cb)
        {
            // at() gives 0 past the end, so both texts have ended without a difference.
            if (ca == 0)
                return 0;
            continue;
        }
        const bool aa = isAlphaNumeric(ca), ab = isAlphaNumeric(cb);
        if (ab && ! aa)
            return -1;
        if (aa && ! ab)
            return 1;
        // Bytes from 0x80 up are negative here: 0xC3 counts as -61 and comes before '!' (33).
        return (signed char) ca < (signed char) cb ? -1 : 1;
    }
}

String String::paddedLeft(char pad, int width) const
{
    if (length() >= width)
        return *this;
    return String(std::string((size_t) (width - length()), pad) + m_Text);
}

String String::substring(int start, int end) const
{
    // end is exclusive and both limits are clamped: on "abcdef", (-2, 3) gives "abc" and (4, 99)
    // gives "ef".
    start = std::max(0, start);
    end = std::min(length(), end);
    if (end <= start)
        return {};
    return String(m_Text.substr((size_t) start, (size_t) (end - start)));
}

String operator+(const char* a, const String& b)
{
    String r(a);
    r += b;
    return r;
}
String operator+(const String& a, const String& b)
{
    String r(a);
    r += b;
    return r;
}
String operator+(const String& a, const char* b)
{
    String r(a);
    r += b;
    return r;
}

} // namespace CNM
