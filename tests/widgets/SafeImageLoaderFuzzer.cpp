// Fuzz entry for the decoder of pictures from outside: any bytes give an image or none, never a crash, and an
// image is never larger than the decoder allows.

#include "widgets/look/SafeImageLoader.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto image = SafeImageLoader::LoadImage(data, size);
    if (image.isValid() && (image.getWidth() <= 0 || image.getHeight() <= 0 || image.getWidth() > 16384))
        abort();
    return 0;
}
