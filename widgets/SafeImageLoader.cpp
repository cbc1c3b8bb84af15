#include "widgets/SafeImageLoader.h"

#include <png.h>

#include <cstring>
#include <vector>

namespace
{
constexpr png_uint_32 kMaxPngSide = 16384;

// libpng's simplified reader reports every failure as a return value, without jumps across our frames.
juce::Image DecodePng(const void* data, size_t size)
{
    png_image png;
    std::memset(&png, 0, sizeof(png));
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, data, size))
        return {};
    if (png.width == 0 || png.height == 0 || png.width > kMaxPngSide || png.height > kMaxPngSide)
    {
        png_image_free(&png);
        return {};
    }
    png.format = PNG_FORMAT_BGRA;
    const int width = (int) png.width, height = (int) png.height;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(png));
    const bool ok = png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr) != 0;
    png_image_free(&png);
    if (!ok)
        return {};

    juce::Image image(juce::Image::ARGB, width, height, false);
    juce::Image::BitmapData bitmap(image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
    {
        const png_byte* source = pixels.data() + (size_t) y * (size_t) width * 4;
        for (int x = 0; x < width; ++x, source += 4)
            bitmap.setPixelColour(x, y, juce::Colour(source[2], source[1], source[0], source[3]));
    }
    return image;
}
} // namespace

namespace SafeImageLoader
{
juce::Image LoadImage(const void* data, size_t size)
{
    if (data == nullptr || size == 0)
        return {};
    if (size >= 8 && png_sig_cmp(static_cast<png_const_bytep>(data), 0, 8) == 0)
        return DecodePng(data, size);
    return juce::ImageFileFormat::loadFrom(data, size);
}
} // namespace SafeImageLoader
