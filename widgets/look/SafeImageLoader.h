#pragma once

#include <juce_graphics/juce_graphics.h>

/** Decodes image bytes that come from outside the program (help files, downloaded pictures). The PNG and JPEG
    readers of JUCE as built against the system libpng and libjpeg return from their error handlers, so a damaged
    picture crashes the process; PNGs and JPEGs are therefore decoded by those libraries' own checked readers here,
    and GIFs (whose JUCE reader reads outside its buffers) by a bounds-checked reader here. Other formats give no
    image. Any thread. */
namespace SafeImageLoader
{
/** The image, or an invalid image when the bytes are not a complete, readable picture. */
juce::Image LoadImage(const void* data, size_t size);

/** The pixel size that a PNG's header declares, read without decoding anything (for laying out a picture
    before it is drawn); empty when the bytes do not start a PNG. */
juce::Rectangle<int> ReadPngBounds(const void* data, size_t size);
} // namespace SafeImageLoader
