#include "foundation/TextFromBytes.h"

bool IsStrictUTF8(const char* data, size_t length)
{
    size_t i = 0;
    while (i < length)
    {
        const auto lead = (unsigned char) data[i];
        if (lead < 0x80)
        {
            if (lead == 0)
                return false;
            ++i;
            continue;
        }
        size_t extra;
        juce::uint32 code, smallest;
        if ((lead & 0xe0) == 0xc0)
            extra = 1, code = lead & 0x1fu, smallest = 0x80;
        else if ((lead & 0xf0) == 0xe0)
            extra = 2, code = lead & 0x0fu, smallest = 0x800;
        else if ((lead & 0xf8) == 0xf0)
            extra = 3, code = lead & 0x07u, smallest = 0x10000;
        else
            return false;
        // The character needs extra + 1 bytes from i on; this keeps the loop below from reading
        // past the end.
        if (length - i <= extra)
            return false;
        for (size_t k = 1; k <= extra; ++k)
        {
            const auto next = (unsigned char) data[i + k];
            if ((next & 0xc0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3fu);
        }
        // E2 82 AC gives 0x20AC, above the three-byte minimum 0x800, and passes; C0 80 gives 0,
        // below 0x80, and is refused as a longer form.
        if (code < smallest || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return false;
        i += extra + 1;
    }
    return true;
}

juce::String TextFromBytes(const char* data, size_t length)
{
    if (IsStrictUTF8(data, length))
        return juce::String::fromUTF8(data, (int) length);
    juce::String text;
    text.preallocateBytes(length);
    for (size_t i = 0; i < length; ++i)
    {
        const char c = data[i];
        text << ((unsigned char) c < 0x80 && c != 0 ? c : '?');
    }
    return text;
}

juce::String EscapeControlCharacters(const juce::String& text)
{
    const auto isControl = [](juce::juce_wchar c) {
        return (c < 0x20 && c != '\t' && c != '\n') || (c >= 0x7f && c <= 0x9f);
    };
    auto p = text.getCharPointer();
    while (! p.isEmpty() && ! isControl(*p))
        ++p;
    // The scan reached the end without a control character, so no copy is built.
    if (p.isEmpty())
        return text;
    juce::String escaped;
    escaped.preallocateBytes(text.getNumBytesAsUTF8() + 16);
    for (auto c = text.getCharPointer(); ! c.isEmpty(); ++c)
    {
        // Padding keeps two digits: 0x07 becomes "\x07", 0x1B becomes "\x1B".
        if (isControl(*c))
            escaped << "\\x" << juce::String::toHexString((int) *c).paddedLeft('0', 2).toUpperCase();
        else
            escaped << juce::String::charToString(*c);
    }
    return escaped;
}
