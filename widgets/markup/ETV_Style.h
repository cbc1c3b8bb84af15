#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

/**
    The resolved look of one node of a note-markup tree: up to five integer properties (font style flags, font
    size index, text and background colours, justification). A node starts from a copy of its parent's style.
    Message thread only.
*/
class ETV_Style : public juce::PropertySet
{
public:
    static constexpr const char* FontStyle = "FONTSTYLE";         ///< 1 bold, 2 italic, 4 underlined (one value)
    static constexpr const char* FontSize = "FONTSIZE";           ///< size index: a smaller index is a larger font
    static constexpr const char* FgColour = "FGCOLOUR";           ///< text and bullet colour, ARGB
    static constexpr const char* BkgColour = "BKGCOLOUR";         ///< background, ARGB; drawn when not transparent
    static constexpr const char* Justification = "JUSTIFICATION"; ///< 36 centres the node's lines

    static constexpr int JustifyCentred = 36;
    static constexpr int JustifyCentredLeft = 33;

    ETV_Style() = default;
    ETV_Style(const ETV_Style& other) : juce::PropertySet(other) {}
    ETV_Style& operator=(const ETV_Style& other)
    {
        juce::PropertySet::operator=(other);
        return *this;
    }

    /** A plain font of height 12, resized by the size index and styled by the style flags when they are set.
        Size n gives the height 50 / (n × 0.5), at most 10000; an index of 0 or less, or one that would give less
        than 1, gives the smallest height 0.1. */
    juce::Font GetFont() const;

    /** The text colour (opaque white when none is set). */
    juce::Colour GetTextColour() const { return GetColour(FgColour, juce::Colours::white); }
    /** The background colour (transparent when none is set). */
    juce::Colour GetBackgroundColour() const { return GetColour(BkgColour, juce::Colours::transparentBlack); }
    bool IsCentred() const { return getIntValue(Justification, 0) == JustifyCentred; }

    juce::Colour GetColour(juce::StringRef key, juce::Colour fallback) const;
    void SetColour(juce::StringRef key, juce::Colour colour) { setValue(key, (int) colour.getARGB()); }
};
