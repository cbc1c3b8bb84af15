#include "widgets/SafeImageLoader.h"

#include <png.h>

#include <cstring>
#include <vector>

namespace
{
constexpr png_uint_32 kMaxPngSide = 16384;

// libpng's simplified reader reports every failure as a return value, without jumps across our frames.
bool PngDecodesCompletely(const void* data, size_t size)
{
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size))
        return false;
    if (image.width == 0 || image.height == 0 || image.width > kMaxPngSide || image.height > kMaxPngSide)
    {
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    const bool ok = png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return ok;
}
} // namespace

namespace SafeImageLoader
{
juce::Image LoadImage(const void* data, size_t size)
{
    if (data == nullptr || size == 0)
        return {};
    if (size >= 8 && png_sig_cmp(static_cast<png_const_bytep>(data), 0, 8) == 0 && !PngDecodesCompletely(data, size))
        return {};
    return juce::ImageFileFormat::loadFrom(data, size);
}
} // namespace SafeImageLoader
