/*
 * Turns encoded picture bytes into a juce::Image. LoadImage chooses the decoder by the leading
 * bytes: PNG goes to libpng's simplified reader, JPEG to libjpeg with its own error handlers, and
 * the rest to JUCE. The PNG and JPEG paths first decode the whole picture into a plain buffer and
 * copy it into the image only after the library has succeeded, so a failure gives an invalid image
 * and not a partly filled one.
 */
#include "widgets/SafeImageLoader.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

namespace
{
// Largest width or height accepted. At the limit a PNG buffer takes 16384 * 16384 * 4 bytes,
// exactly 1 GiB, which still fits 32-bit size arithmetic.
constexpr unsigned kMaxSide = 16384;

// libpng's simplified reader reports every failure as a return value, without jumps across our frames.
juce::Image DecodePng(const void* data, size_t size)
{
    png_image png;
    std::memset(&png, 0, sizeof(png));
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, data, size))
        return {};
    if (png.width == 0 || png.height == 0 || png.width > kMaxSide || png.height > kMaxSide)
    {
        // The successful begin call allocated reader state; leaving before the finish call means
        // it has to be released here.
        png_image_free(&png);
        return {};
    }
    // Four bytes per pixel in the order blue, green, red, alpha. It must be set before
    // PNG_IMAGE_SIZE, which derives the buffer size from it: 3 x 2 pixels give 24 bytes.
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

// libjpeg gives up by calling error_exit, which must not return: it jumps back into DecodeJpegPixels.
struct JpegError
{
    // Has to stay the first member: libjpeg holds a pointer to it, and OnJpegError casts that
    // pointer back to the whole JpegError.
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

[[noreturn]] void OnJpegError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

// Negative levels are warnings. Only the premature end of data becomes fatal; other warnings and
// trace messages are dropped and decoding goes on.
void OnJpegMessage(j_common_ptr info, int level)
{
    // A cut-off file would otherwise be padded out and shown half grey.
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF)
        OnJpegError(info);
}

void OnJpegOutput(j_common_ptr) {}

// Only plain data lives across the jump, so no destructor is skipped when libjpeg gives up.
bool DecodeJpegPixels(const unsigned char* data, size_t size, unsigned char** pixelsOut, int* widthOut, int* heightOut)
{
    jpeg_decompress_struct info;
    JpegError error;
    // Volatile because it changes after setjmp; otherwise its value after the jump would be
    // indeterminate. While it is still null, the free in the error branch does nothing.
    unsigned char* volatile pixels = nullptr;

    info.err = jpeg_std_error(&error.base);
    error.base.error_exit = OnJpegError;
    error.base.emit_message = OnJpegMessage;
    error.base.output_message = OnJpegOutput;
    // Returns 0 when first called and 1 when OnJpegError jumps here. It must run before the
    // libjpeg calls below, as they may fail.
    if (setjmp(error.jump) != 0)
    {
        jpeg_destroy_decompress(&info);
        std::free(pixels);
        return false;
    }

    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, (unsigned long) size);
    jpeg_read_header(&info, TRUE);
    if (info.image_width == 0 || info.image_height == 0 || info.image_width > kMaxSide
        || info.image_height > kMaxSide)
    {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // Goes between reading the header, which sets the default output format, and starting the
    // decompression, which fixes it.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);

    const size_t stride = (size_t) info.output_width * 3;
    pixels = static_cast<unsigned char*>(std::malloc(stride * info.output_height));
    if (pixels == nullptr)
    {
        jpeg_destroy_decompress(&info);
        return false;
    }
    while (info.output_scanline < info.output_height)
    {
        // Each read advances output_scanline, which ends the loop. With 5 pixels across, the
        // stride is 15 and row 2 starts at byte 30.
        JSAMPROW row = pixels + (size_t) info.output_scanline * stride;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);

    *widthOut = (int) info.output_width;
    *heightOut = (int) info.output_height;
    // After this nothing can jump any more, and the buffer passes to the caller, who releases it
    // with std::free.
    jpeg_destroy_decompress(&info);
    *pixelsOut = pixels;
    return true;
}

juce::Image DecodeJpeg(const void* data, size_t size)
{
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    if (!DecodeJpegPixels(static_cast<const unsigned char*>(data), size, &pixels, &width, &height))
        return {};

    juce::Image image(juce::Image::RGB, width, height, false);
    {
        juce::Image::BitmapData bitmap(image, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < height; ++y)
        {
            const unsigned char* source = pixels + (size_t) y * (size_t) width * 3;
            for (int x = 0; x < width; ++x, source += 3)
                bitmap.setPixelColour(x, y, juce::Colour(source[0], source[1], source[2]));
        }
    }
    std::free(pixels);
    return image;
}

bool StartsWith(const void* data, size_t size, const unsigned char* prefix, size_t length)
{
    // The length test comes first so that input shorter than the prefix is not read past its end.
    return size >= length && std::memcmp(data, prefix, length) == 0;
}
} // namespace

namespace SafeImageLoader
{
juce::Image LoadImage(const void* data, size_t size)
{
    if (data == nullptr || size == 0)
        return {};
    // The same leading bytes by which JUCE would pick its own decoder for these formats.
    static const unsigned char pngStart[] = { 0x89, 'P', 'N', 'G' };
    static const unsigned char jpegStart[] = { 0xFF, 0xD8, 0xFF };
    if (StartsWith(data, size, pngStart, sizeof(pngStart)))
        return DecodePng(data, size);
    if (StartsWith(data, size, jpegStart, sizeof(jpegStart)))
        return DecodeJpeg(data, size);
    return juce::ImageFileFormat::loadFrom(data, size);
}
} // namespace SafeImageLoader
