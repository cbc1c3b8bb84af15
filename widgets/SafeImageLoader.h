#pragma once

#include <juce_graphics/juce_graphics.h>

/** Decodes image bytes that come from outside the program (help files, downloaded pictures). The PNG reader of
    JUCE as built against the system libpng returns from its error handler, so a damaged PNG crashes the
    process; PNGs are therefore decoded by libpng's own checked reader here, and only other formats reach JUCE.
    Any thread. */
namespace SafeImageLoader
{
/** The image, or an invalid image when the bytes are not a complete, readable picture. */
juce::Image LoadImage(const void* data, size_t size);
} // namespace SafeImageLoader
