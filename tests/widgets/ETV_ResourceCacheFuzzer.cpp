// Fuzz entry for the pictures that note markup fetches: the header check and the decoder behind it. Any bytes
// give an image or none, never a crash, and never an image with a side beyond the limit the header check keeps.

#include "widgets/markup/ETV_ResourceCache.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int maxSide = ETV_ResourceCache::Limits().maxSide;
    const auto image = ETV_ResourceCache::DecodeRaster(juce::MemoryBlock(data, size), maxSide);

    if (image.isValid()
        && (image.getWidth() <= 0 || image.getHeight() <= 0 || image.getWidth() > maxSide
            || image.getHeight() > maxSide))
        abort();

    return 0;
}
