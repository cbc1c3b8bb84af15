/*
 * Turns picture ids into drawables of the look-and-feel's store, for the note viewers by address
 * and for the panels as finished images. Both ways go through FromStore, which answers null for
 * whatever it can't deliver.
 */
#include "hub/panels/HubImageCache.h"

#include "widgets/look/KLookAndFeel.h"

namespace
{
const char* const kScheme = "hres://";

/** A registered picture of the default look-and-feel's store, or null. */
std::unique_ptr<KDrawable> FromStore(int imageId)
{
    auto* lookAndFeel = KLookAndFeel::GetDefault();
    if (lookAndFeel == nullptr || imageId <= 0)
        return nullptr;
    auto picture = lookAndFeel->GetImageResources().GetDrawable(imageId);
    if (picture == nullptr || picture->GetDrawable() == nullptr)
        return nullptr;
    return picture;
}
} // namespace

std::unique_ptr<KDrawable> HubImageCache::Get(const juce::String& id)
{
    if (! id.startsWith(kScheme))
        return nullptr;
    const auto number = id.substring((int) std::strlen(kScheme));
    if (number.isEmpty() || ! number.containsOnly("0123456789"))
        return nullptr;
    return FromStore(number.getIntValue());
}

juce::Image HubImageCache::RenderPicture(int imageId, int size, juce::Colour colour)
{
    auto picture = FromStore(imageId);
    if (picture == nullptr)
        return {};
    picture->replaceColour(colour);
    // The image starts out cleared, so what the drawing leaves uncovered stays transparent.
    juce::Image image(juce::Image::ARGB, size, size, true);
    juce::Graphics g(image);
    picture->GetDrawable()->drawWithin(g, juce::Rectangle<float>(0.0f, 0.0f, (float) size, (float) size),
                                       juce::RectanglePlacement::centred, 1.0f);
    return image;
}
