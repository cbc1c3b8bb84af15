#pragma once

#include "widgets/look/KDrawable.h"

#include <juce_events/juce_events.h>

#include <memory>

/**
    Where an HTMLEditor gets the images that its text names ("src" values such as "hres://12"). A change message
    tells the viewers that images may have changed; they then lay their text out again. Message thread only.
*/
class IHTMLEditor_ResourceCache : public juce::ChangeBroadcaster
{
public:
    ~IHTMLEditor_ResourceCache() override = default;

    /** A new picture for the image id, owned by the caller; null when the id is unknown. */
    virtual std::unique_ptr<KDrawable> Get(const juce::String& id) = 0;
};
