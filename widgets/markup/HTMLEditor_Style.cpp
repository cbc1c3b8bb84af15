/*
 * Derives the current, base and heading fonts from one typeface and size; both constructors go
 * through SetupFonts, so a new style has them all.
 */
#include "widgets/markup/HTMLEditor_Style.h"

const float HTMLEditor_Style::s_HeadingScales[8] = { 2.0f, 1.5f, 1.17f, 1.0f, 0.83f, 0.67f, 0.55f, 0.45f };

HTMLEditor_Style::HTMLEditor_Style()
{
    SetupFonts(juce::Font().getTypefacePtr(), 20);
}

HTMLEditor_Style::HTMLEditor_Style(int size, juce::Colour colour) : textColour(colour)
{
    SetupFonts(juce::Font().getTypefacePtr(), size);
}

void HTMLEditor_Style::SetupFonts(juce::ReferenceCountedObjectPtr<juce::Typeface> typeface, int size)
{
    auto fontOf = [&typeface](float height) {
        // A null typeface falls back to the default font.
        juce::Font f = typeface != nullptr ? juce::Font(typeface) : juce::Font();
        f.setHeight(height);
        return f;
    };

    baseFont = fontOf((float) size);
    font = baseFont;

    // Emptied first, so a repeated call still leaves eight fonts; size 20 gives heights from 40
    // down to 9.
    headingFonts.clearQuick();

    for (auto scale : s_HeadingScales)
        headingFonts.add(fontOf((float) size * scale).withStyle(juce::Font::plain));
}
