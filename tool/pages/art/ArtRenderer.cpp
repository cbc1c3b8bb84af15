/*
 * Turns a text list of pictures into PNG files drawn from SVG sources. RenderAll reads the whole
 * list first, so a bad line stops the run before a PNG is touched; after that a failure leaves the
 * files already written in place. Render removes the layers that do not belong to the state from
 * the parsed SVG and draws the rest.
 */
#include "tool/pages/art/ArtRenderer.h"

namespace
{
bool IsKnownState(const juce::String& state)
{
    // "lit-12" passes, "lit-" and "lit-a" do not. The length test is needed because containsOnly
    // is true for an empty text.
    return state == "normal" || state == "dimmed" || state == "selected"
           || (state.startsWith("lit-") && state.substring(4).containsOnly("0123456789") && state.length() > 4);
}

/** Removes, below the element, every element whose class is "accent" or "lit-<n>" unless the state keeps it. */
void KeepLayersOfState(juce::XmlElement& element, const juce::String& state)
{
    for (auto* child = element.getFirstChildElement(); child != nullptr;)
    {
        // Fetched first, because removing the child also deletes it.
        auto* next = child->getNextElement();
        const juce::String layer = child->getStringAttribute("class");
        const bool accent = layer == "accent";
        const bool lit = layer.startsWith("lit-");
        // For "lit-3" the class "lit-3" stays while "lit-4" and "accent" go; "normal" and "dimmed"
        // lose both kinds.
        if ((accent && state != "selected") || (lit && layer != state))
            element.removeChildElement(child, true);
        else
            KeepLayersOfState(*child, state);
        child = next;
    }
}
} // namespace

bool ArtRenderer::ReadPictureList(const juce::File& listFile, juce::Array<Picture>& pictures, juce::String& error)
{
    juce::StringArray lines;
    listFile.readLines(lines);
    // A missing file and an empty one both end here.
    if (lines.isEmpty())
    {
        error = "cannot read " + listFile.getFullPathName();
        return false;
    }
    for (int i = 0; i < lines.size(); ++i)
    {
        const juce::String line = lines[i].upToFirstOccurrenceOf("#", false, false).trim();
        if (line.isEmpty())
            continue;
        juce::StringArray fields;
        fields.addTokens(line, " \t", "");
        fields.removeEmptyStrings();
        if (fields.size() != 3 || ! IsKnownState(fields[2]))
        {
            // The message counts lines from 1. Pictures read before the bad line stay in the
            // array.
            error = listFile.getFileName() + " line " + juce::String(i + 1) + ": " + lines[i];
            return false;
        }
        pictures.add({ fields[0], fields[1], fields[2] });
    }
    return true;
}

juce::Image ArtRenderer::Render(const juce::File& sourceFolder, const Picture& picture)
{
    std::unique_ptr<juce::XmlElement> svg = juce::parseXML(sourceFolder.getChildFile(picture.sourceName));
    if (svg == nullptr || ! svg->hasTagName("svg"))
        return {};
    const int width = svg->getIntAttribute("width"), height = svg->getIntAttribute("height");
    // A missing width or height reads as 0 and gives the null image.
    if (width <= 0 || height <= 0)
        return {};

    KeepLayersOfState(*svg, picture.state);
    std::unique_ptr<juce::Drawable> drawable = juce::Drawable::createFromSVG(*svg);
    if (drawable == nullptr)
        return {};

    juce::Image image(juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    {
        // The block ends the drawing context before the alphas are changed.
        juce::Graphics g(image);
        drawable->draw(g, 1.0f);
    }
    // Dimmed as a whole, so overlapping parts do not show through each other.
    if (picture.state == "dimmed")
        image.multiplyAllAlphas(DimmedAlpha);
    return image;
}

bool ArtRenderer::RenderAll(const juce::File& artFolder, const juce::File& outputFolder, juce::String& error)
{
    juce::Array<Picture> pictures;
    if (! ReadPictureList(artFolder.getChildFile("pictures.txt"), pictures, error))
        return false;
    const juce::File sources = artFolder.getChildFile("sources");
    for (const Picture& picture : pictures)
    {
        const juce::Image image = Render(sources, picture);
        if (! image.isValid())
        {
            error = "cannot draw " + picture.sourceName;
            return false;
        }
        const juce::File target = outputFolder.getChildFile(picture.pngName);
        // FileOutputStream appends to an existing file, so the old PNG has to go first.
        target.deleteFile();
        juce::FileOutputStream out(target);
        if (! out.openedOk() || ! juce::PNGImageFormat().writeImageToStream(image, out))
        {
            error = "cannot write " + target.getFullPathName();
            return false;
        }
    }
    return true;
}
