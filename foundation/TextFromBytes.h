#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

/** Bytes from outside (a device, a server, a file) as the toolkit's string. Only valid UTF-8 with every character
    in its shortest form, no surrogate, nothing past U+10FFFF and no NUL is taken as it stands; otherwise the plain
    characters are kept and every other byte becomes "?". The toolkit's own check lets longer forms through, and
    its string copies, sized by the shortest forms, would then overrun. */
juce::String TextFromBytes(const char* data, size_t length);

/** True when the bytes are such text (see TextFromBytes). */
bool IsStrictUTF8(const char* data, size_t length);

/** The text with every control character but tab and line feed (C0, DEL and C1) written as "\xNN", for logs that
    outside text reaches: a terminal that shows the log would otherwise act on escape sequences in it. */
juce::String EscapeControlCharacters(const juce::String& text);
