#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The toolkit's caption: one text laid out once per width into glyphs, drawn vertically centred in a palette
    colour. It follows the layout manager's label font until it is given a font of its own, can size itself
    to its text, and never takes mouse clicks. Owners set its fields directly. Message thread. */
class KLabel : public juce::Component
{
public:
    KLabel();
    explicit KLabel(const juce::String& labelText);

    /** Lays the text out again, wrapped at the width. Owners call it after changing the text. */
    void _SetArrangement(int width);

    /** Gives the label a font of its own, shrunk until the text is no wider than maxWidth (when above 0). */
    void setFont(const juce::Font& newFont, int maxWidth);

    /** Keeps the position; the width becomes the text's width in the chosen font, rounded up, plus 2. */
    void AdjustWidth(int height);

    /** Keeps the position; lays the text out at the width and takes the height of the laid-out glyphs. */
    void AdjustHeight(int width);

    /** The font the layout uses now. */
    juce::Font GetChosenFont() const;

    void paint(juce::Graphics& g) override;
    void resized() override;

    int colourID;
    juce::Font font;
    bool useDefaultFont = true;
    juce::String text;
    juce::Justification justification { juce::Justification::centredLeft };
    bool drawFrame = false;
    juce::GlyphArrangement glyphs;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(KLabel)
};
