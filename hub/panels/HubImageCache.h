#pragma once

#include "widgets/markup/IHTMLEditor_ResourceCache.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The picture source of the hub's note viewers: only the hub's own pictures of the look-and-feel's image
    store ("hres://<id>"). Notes come from the download service, so an address in one never makes the hub
    fetch anything. Message thread only. */
class HubImageCache : public IHTMLEditor_ResourceCache
{
public:
    std::unique_ptr<KDrawable> Get(const juce::String& id) override;

    /** A picture of the image store drawn into a square of `size` pixels in one colour; null when the store
        has no such picture. */
    static juce::Image RenderPicture(int imageId, int size, juce::Colour colour);
};
