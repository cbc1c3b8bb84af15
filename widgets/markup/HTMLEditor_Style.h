#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    The look of one item of an HTMLEditor document: colours, font, justification and the fonts that headings
    switch to. A value type: every DOM item holds its own copy, inherited from the element around it.
*/
class HTMLEditor_Style
{
public:
    /** White text, no background, left justified, fonts of the default typeface at size 20. */
    HTMLEditor_Style();

    /** As the default, with fonts of the given size and the given text colour. */
    HTMLEditor_Style(int size, juce::Colour colour);

    HTMLEditor_Style(const HTMLEditor_Style&) = default;
    HTMLEditor_Style& operator=(const HTMLEditor_Style&) = default;

    /** Sets the base font (and the current font) to the typeface at the size, and the eight heading fonts to
        the typeface at the heading scales of H1 to H8. */
    void SetupFonts(juce::ReferenceCountedObjectPtr<juce::Typeface> typeface, int size);

    /** The heading scales of H1 to H8, relative to the base size. */
    static const float s_HeadingScales[8];

    /** Justification values that matter to the layout. */
    static constexpr int JustifyLeft = 33; // left, vertically centred
    static constexpr int JustifyRight = 34;
    static constexpr int JustifyCentre = 36;

    juce::Colour textColour { juce::Colours::white };
    juce::Colour backgroundColour { juce::Colours::transparentBlack };
    juce::Font font;
    juce::Justification justification { JustifyLeft };
    juce::Font baseFont;
    juce::Array<juce::Font> headingFonts;
};
