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
        if (length - i <= extra)
            return false;
        for (size_t k = 1; k <= extra; ++k)
        {
            const auto next = (unsigned char) data[i + k];
            if ((next & 0xc0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3fu);
        }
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
