// Rebuilds the tool's PNG pictures from their SVG sources:
//   tarvik_render_art <art folder> <output folder>
// The output is committed; the picture test checks that it still matches the sources.
#include "tool/pages/art/ArtRenderer.h"

#include <iostream>

int main(int argc, char* argv[])
{
    if (argc != 3)
    {
        std::cerr << "usage: tarvik_render_art <art folder> <output folder>\n";
        return 2;
    }
    juce::ScopedJuceInitialiser_GUI gui;
    const juce::File art = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);
    const juce::File output = juce::File::getCurrentWorkingDirectory().getChildFile(argv[2]);
    juce::String error;
    if (! ArtRenderer::RenderAll(art, output, error))
    {
        std::cerr << error << "\n";
        return 1;
    }
    return 0;
}
