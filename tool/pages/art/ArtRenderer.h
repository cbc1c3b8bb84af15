#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Makes the tool's PNG pictures from their SVG sources with the toolkit's own SVG drawing, so the committed
    pictures can be rebuilt and checked against their sources. The list of pictures (pictures.txt) names, per
    line, the PNG file, its SVG source and the state it shows. Any thread that may draw into images. */
class ArtRenderer
{
public:
    /** How a source is shown: as drawn, dimmed ("not in the current system"), with its accent ("selected"), or
        with one of its keys lit (elements of class "lit-<n>"). */
    struct Picture
    {
        juce::String pngName;
        juce::String sourceName;
        juce::String state; // "normal", "dimmed", "selected" or "lit-<n>"
    };

    /** Reads the picture list; blank lines and lines from '#' on are skipped. False with a message when a line
        does not have three fields or names an unknown state. */
    static bool ReadPictureList(const juce::File& listFile, juce::Array<Picture>& pictures, juce::String& error);

    /** Draws one picture at its source's own width and height; a null image when the source is not an SVG
        document with a size. */
    static juce::Image Render(const juce::File& sourceFolder, const Picture& picture);

    /** Renders every picture of the list into the output folder; false with a message at the first failure. */
    static bool RenderAll(const juce::File& artFolder, const juce::File& outputFolder, juce::String& error);

    /** The alpha factor of the dimmed state. */
    static constexpr float DimmedAlpha = 0.45f;
};
