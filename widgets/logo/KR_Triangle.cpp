/*
 * Scales each colour byte on its own and clamps it to 255, so a factor above 1 cannot spill into
 * the neighbouring byte.
 */
#include "widgets/logo/KR_Triangle.h"

juce::uint32 KR_Triangle::ScaleColour(juce::uint32 argb, float factor)
{
    auto scaled = [factor](juce::uint32 byte) {
        return (juce::uint32) juce::jlimit(0, 255, (int) ((float) byte * factor));
    };
    const juce::uint32 r = scaled((argb >> 16) & 0xffu);
    const juce::uint32 g = scaled((argb >> 8) & 0xffu);
    const juce::uint32 b = scaled(argb & 0xffu);
    return (argb & 0xff000000u) | (r << 16) | (g << 8) | b;
}
