/*
 * Turns the integer properties of a style into a JUCE font and colours, with a fall-back wherever
 * a key is unset.
 */
#include "widgets/markup/ETV_Style.h"

#include <cmath>

juce::Font ETV_Style::GetFont() const
{
    juce::Font font(12.0f, juce::Font::plain);

    if (containsKey(FontSize))
    {
        const int size = getIntValue(FontSize);
        float height = 0.1f;

        // Checked before dividing: an index of 0 would give an infinite height.
        if (size > 0)
        {
            // Size 5 gives 50 / 2.5 = 20; size 12 gives 8.33, cut to 8.
            const float natural = 50.0f / ((float) size * 0.5f);

            if (natural >= 1.0f)
                height = juce::jmin(std::trunc(natural), 10000.0f);
        }

        font.setHeight(height);
    }

    if (containsKey(FontStyle))
        font.setStyleFlags(getIntValue(FontStyle));

    return font;
}

juce::Colour ETV_Style::GetColour(juce::StringRef key, juce::Colour fallback) const
{
    if (! containsKey(key))
        return fallback;

    // The cast keeps the bits of an ARGB value stored as a negative int.
    return juce::Colour((juce::uint32) getIntValue(key));
}
