/*
 * Decodes PNG, JPEG and GIF data from memory into JUCE images, and reads a PNG's dimensions from
 * its header without decoding it. LoadImage picks the decoder by the leading bytes. Each decoder
 * holds the claimed size against the same limits before it allocates pixels, and a failed decode
 * gives a null image. PNG and JPEG pass through a temporary pixel buffer filled by libpng or
 * libjpeg. GifReader parses GIFs itself with one shared read position, so its steps must run in
 * file order.
 */
#include "widgets/look/SafeImageLoader.h"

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
// Pictures from outside are small (help pages, news); a few bytes may claim a huge one, which would cost
// seconds and hundreds of megabytes before the missing data showed.
constexpr unsigned kMaxSide = 16384;
// 16,777,216 pixels: 4096 by 4096 just passes, while 16384 by 1025 fails although each side is
// within kMaxSide.
constexpr unsigned long long kMaxPixels = 1ull << 24;

bool IsReasonableSize(unsigned width, unsigned height)
{
    return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide
           && (unsigned long long) width * height <= kMaxPixels;
}

// libpng's simplified reader reports every failure as a return value, without jumps across our frames.
juce::Image DecodePng(const void* data, size_t size)
{
    png_image png;
    // libpng expects the structure zeroed and its version set before reading begins.
    std::memset(&png, 0, sizeof(png));
    png.version = PNG_IMAGE_VERSION;
    if (! png_image_begin_read_from_memory(&png, data, size))
        return {};
    if (! IsReasonableSize(png.width, png.height))
    {
        // A successful begin leaves libpng holding read state, which must be released when the
        // picture is refused.
        png_image_free(&png);
        return {};
    }
    // Asks libpng to convert any PNG to four 8-bit channels. It must be set before PNG_IMAGE_SIZE,
    // which computes the buffer size from the format.
    png.format = PNG_FORMAT_BGRA;
    const int width = (int) png.width, height = (int) png.height;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(png));
    // A row stride of 0 means tightly packed rows, which the offset y * width * 4 below relies on.
    const bool ok = png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr) != 0;
    png_image_free(&png);
    if (! ok)
        return {};

    // The image is not cleared because the loop writes every pixel. The buffer holds blue, green,
    // red and straight alpha; setPixelColour converts that to the image's premultiplied pixels.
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
    // Must stay the first member: libjpeg knows only the address of base, and OnJpegError casts it
    // back to the whole JpegError.
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

[[noreturn]] void OnJpegError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

// libjpeg passes warnings with a negative level and trace messages with 0 or more. Just two
// warnings end the decode: data that ran out, and a marker met too early. Other messages are
// dropped and decoding goes on.
void OnJpegMessage(j_common_ptr info, int level)
{
    // A cut-off file would otherwise be padded out and shown half grey.
    if (level < 0 && (info->err->msg_code == JWRN_JPEG_EOF || info->err->msg_code == JWRN_HIT_MARKER))
        OnJpegError(info);
}

// Replaces the default handler, which prints to stderr.
void OnJpegOutput(j_common_ptr) {}

// Only plain data lives across the jump, so no destructor is skipped when libjpeg gives up.
bool DecodeJpegPixels(const unsigned char* data, size_t size, unsigned char** pixelsOut, int* widthOut, int* heightOut)
{
    jpeg_decompress_struct info;
    JpegError error;
    // Volatile because it changes between setjmp and a possible longjmp; otherwise its value would
    // be indeterminate when the error branch frees it.
    unsigned char* volatile pixels = nullptr;

    info.err = jpeg_std_error(&error.base);
    error.base.error_exit = OnJpegError;
    error.base.emit_message = OnJpegMessage;
    error.base.output_message = OnJpegOutput;
    // Returns 0 when first called and 1 when OnJpegError jumps back. It must precede the first
    // libjpeg call that can fail. Freeing works at any stage, since pixels is null until the
    // malloc.
    if (setjmp(error.jump) != 0)
    {
        jpeg_destroy_decompress(&info);
        std::free(pixels);
        return false;
    }

    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, (unsigned long) size);
    jpeg_read_header(&info, TRUE);
    if (! IsReasonableSize(info.image_width, info.image_height))
    {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // Makes greyscale and YCbCr sources come out as three bytes per pixel, as the stride assumes.
    // It takes effect only if set before jpeg_start_decompress.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);

    const size_t stride = (size_t) info.output_width * 3;
    pixels = static_cast<unsigned char*>(std::malloc(stride * info.output_height));
    if (pixels == nullptr)
    {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // jpeg_read_scanlines advances output_scanline itself. With a width of 100 the stride is 300,
    // so row 2 is written at offset 600.
    while (info.output_scanline < info.output_height)
    {
        JSAMPROW row = pixels + (size_t) info.output_scanline * stride;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);

    *widthOut = (int) info.output_width;
    *heightOut = (int) info.output_height;
    // The pixel buffer came from malloc and not from libjpeg's pools, so it survives this call.
    // Ownership passes to DecodeJpeg, which frees it.
    jpeg_destroy_decompress(&info);
    *pixelsOut = pixels;
    return true;
}

juce::Image DecodeJpeg(const void* data, size_t size)
{
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    if (! DecodeJpegPixels(static_cast<const unsigned char*>(data), size, &pixels, &width, &height))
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

// GIFs are decoded here, every read checked against the end of the data: the first frame, at its own size,
// transparent where its graphic control block names a transparent colour.
class GifReader
{
public:
    // The bytes are borrowed, so they must outlive the reader.
    GifReader(const unsigned char* data, size_t size) : m_Data(data), m_Size(size) {}

    juce::Image Decode()
    {
        // Signature and the logical screen's size, which a first frame does not need.
        int flags = 0;
        // Ten bytes cover the six of the signature and the four of the screen size. The two after
        // the flags are the background index and the aspect ratio.
        if (! Skip(10) || ! ReadByte(flags) || ! Skip(2))
            return {};
        std::vector<juce::Colour> globalPalette;
        // The low three flag bits give the table size: 0 means 2 colours and 7 means 256.
        if ((flags & 0x80) != 0 && ! ReadPalette(2 << (flags & 7), globalPalette))
            return {};

        // No pixel index is negative, so -1 stands for no transparent colour.
        int transparent = -1;
        for (;;)
        {
            int introducer = 0;
            // 0x3B is the trailer: the file ended without a frame. Below, 0x21 opens an extension
            // and 0x2C an image.
            if (! ReadByte(introducer) || introducer == 0x3B)
                return {};
            if (introducer == 0x21)
            {
                if (! ReadExtension(transparent))
                    return {};
            }
            else if (introducer == 0x2C)
                return ReadFrame(globalPalette, transparent);
            else
                return {};
        }
    }

private:
    bool Skip(size_t count)
    {
        // m_Position never passes m_Size, so this subtraction cannot wrap, whereas adding a large
        // count to the position could.
        if (m_Size - m_Position < count)
            return false;
        m_Position += count;
        return true;
    }

    bool ReadByte(int& value)
    {
        if (m_Position >= m_Size)
            return false;
        value = m_Data[m_Position++];
        return true;
    }

    bool ReadU16(int& value)
    {
        int low = 0, high = 0;
        if (! ReadByte(low) || ! ReadByte(high))
            return false;
        // Little-endian: the bytes 0x40 0x01 give 320.
        value = low | (high << 8);
        return true;
    }

    bool ReadPalette(int count, std::vector<juce::Colour>& palette)
    {
        // Checking the whole table at once keeps every index in the loop inside the data.
        if (m_Size - m_Position < (size_t) count * 3)
            return false;
        palette.clear();
        for (int i = 0; i < count; ++i, m_Position += 3)
            palette.push_back(juce::Colour(m_Data[m_Position], m_Data[m_Position + 1], m_Data[m_Position + 2]));
        return true;
    }

    /** Appends the bytes of a run of sub-blocks up to its empty block (or discards them). */
    bool ReadSubBlocks(std::vector<unsigned char>* bytes)
    {
        for (;;)
        {
            int length = 0;
            if (! ReadByte(length))
                return false;
            if (length == 0)
                return true;
            if (m_Size - m_Position < (size_t) length)
                return false;
            if (bytes != nullptr)
                bytes->insert(bytes->end(), m_Data + m_Position, m_Data + m_Position + length);
            m_Position += (size_t) length;
        }
    }

    bool ReadExtension(int& transparent)
    {
        int label = 0;
        if (! ReadByte(label))
            return false;
        std::vector<unsigned char> bytes;
        if (! ReadSubBlocks(&bytes))
            return false;
        // In a graphic control block, bit 0 of the first byte says that the fourth holds a
        // transparent index; the two between are the delay. Other extensions are read just to move
        // past them.
        if (label == 0xF9 && bytes.size() >= 4 && (bytes[0] & 1) != 0)
            transparent = bytes[3];
        return true;
    }

    juce::Image ReadFrame(const std::vector<juce::Colour>& globalPalette, int transparent)
    {
        int width = 0, height = 0, flags = 0, minCodeSize = 0;
        // The four skipped bytes are the frame's offset on the logical screen, unused because the
        // frame is returned at its own size.
        if (! Skip(4) || ! ReadU16(width) || ! ReadU16(height) || ! ReadByte(flags))
            return {};
        if (! IsReasonableSize((unsigned) width, (unsigned) height))
            return {};
        std::vector<juce::Colour> localPalette;
        if ((flags & 0x80) != 0 && ! ReadPalette(2 << (flags & 7), localPalette))
            return {};
        // A local palette replaces the global one. With neither, the palette is empty and every
        // index that is not transparent is drawn black.
        const auto& palette = (flags & 0x80) != 0 ? localPalette : globalPalette;

        std::vector<unsigned char> lzw;
        if (! ReadByte(minCodeSize) || minCodeSize < 2 || minCodeSize > 8 || ! ReadSubBlocks(&lzw))
            return {};
        std::vector<unsigned char> indices((size_t) width * (size_t) height);
        if (! Decompress(lzw, minCodeSize, indices))
            return {};

        const bool hasAlpha = transparent >= 0;
        juce::Image image(hasAlpha ? juce::Image::ARGB : juce::Image::RGB, width, height, hasAlpha);
        juce::Image::BitmapData bitmap(image, juce::Image::BitmapData::writeOnly);
        const bool interlaced = (flags & 0x40) != 0;
        // Runs through the indices in stored order, so the order of the fillRow calls decides
        // which row receives which data.
        size_t next = 0;
        const auto fillRow = [&](int y) {
            for (int x = 0; x < width; ++x)
            {
                const int index = indices[next++];
                if (index == transparent)
                    bitmap.setPixelColour(x, y, juce::Colours::transparentBlack);
                else
                    bitmap.setPixelColour(
                        x, y, index < (int) palette.size() ? palette[(size_t) index] : juce::Colours::black);
            }
        };
        // Interlaced rows are stored in four passes. For a height of 10 they are 0, 8; then 4;
        // then 2, 6; then 1, 3, 5, 7, 9.
        if (interlaced)
        {
            static const int starts[] = { 0, 4, 2, 1 }, steps[] = { 8, 8, 4, 2 };
            for (int pass = 0; pass < 4; ++pass)
                for (int y = starts[pass]; y < height; y += steps[pass])
                    fillRow(y);
        }
        else
            for (int y = 0; y < height; ++y)
                fillRow(y);
        return image;
    }

    /** Variable-length LZW; false when the codes are inconsistent or end before every pixel has a value. */
    static bool Decompress(const std::vector<unsigned char>& data, int minCodeSize, std::vector<unsigned char>& out)
    {
        constexpr int maxCodes = 4096;
        // A table code stands for the string of its prefix code followed by its suffix byte; first
        // caches the byte that string starts with. Codes below clear stand for themselves.
        std::vector<int> prefix(maxCodes, -1);
        std::vector<unsigned char> suffix(maxCodes), first(maxCodes), stack;
        stack.reserve(maxCodes);
        const int clear = 1 << minCodeSize, end = clear + 1;
        for (int code = 0; code < clear; ++code)
            suffix[(size_t) code] = first[(size_t) code] = (unsigned char) code;

        // With minCodeSize 2, clear is 4, end is 5, the first free code is 6 and codes start 3
        // bits wide.
        int codeSize = minCodeSize + 1, next = end + 1, previous = -1;
        size_t bitPosition = 0, written = 0;
        const size_t totalBits = data.size() * 8;
        while (written < out.size())
        {
            if (bitPosition + (size_t) codeSize > totalBits)
                return false;
            int code = 0;
            // Codes are packed from the lowest bit up and may cross bytes. With 3-bit codes, the
            // byte 0x8C gives 4, then 1, then the low two bits of a third code.
            for (int bit = 0; bit < codeSize; ++bit, ++bitPosition)
                code |= ((data[bitPosition >> 3] >> (bitPosition & 7)) & 1) << bit;

            if (code == clear)
            {
                // Old entries need no erasing: codes above next are refused, so they cannot be
                // reached until they are overwritten.
                codeSize = minCodeSize + 1;
                next = end + 1;
                previous = -1;
                continue;
            }
            if (code == end)
                return false;
            // Codes above the end code name table entries; the next free one only right after a known string.
            if (code > next || (code == next && previous < 0))
                return false;

            // The string of a code is read back to front through the prefixes.
            stack.clear();
            int walk = code == next ? previous : code;
            // The code being defined right now means the previous string plus its own first byte.
            // After a clear with minCodeSize 2, codes 1 and 6 output 1, then 1 1. That last byte
            // is pushed first because the stack is emptied in reverse.
            if (code == next)
                stack.push_back(first[(size_t) previous]);
            // Each prefix is a lower code than its entry, so the walk must end at a code below
            // clear.
            while (walk >= clear)
            {
                stack.push_back(suffix[(size_t) walk]);
                walk = prefix[(size_t) walk];
            }
            stack.push_back((unsigned char) walk);

            // The first code after a clear has no predecessor and adds nothing. Once 4096 entries
            // exist the table stays fixed, and decoding goes on with 12-bit codes until the next
            // clear.
            if (previous >= 0 && next < maxCodes)
            {
                prefix[(size_t) next] = previous;
                suffix[(size_t) next] = stack.back();
                first[(size_t) next] = first[(size_t) previous];
                ++next;
                // The width grows as soon as the next free code needs another bit: starting from 6
                // with 3 bits, two new entries bring next to 8 and the width to 4.
                if (next == (1 << codeSize) && codeSize < 12)
                    ++codeSize;
            }
            previous = code;

            // Bytes of a string that runs past the last pixel are dropped.
            for (auto it = stack.rbegin(); it != stack.rend() && written < out.size(); ++it)
                out[written++] = *it;
        }
        return true;
    }

    const unsigned char* m_Data;
    size_t m_Size;
    size_t m_Position = 0;
};

bool StartsWith(const void* data, size_t size, const unsigned char* prefix, size_t length)
{
    // The length test comes first so that memcmp does not read past short data.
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
    static const unsigned char gifStart[] = { 'G', 'I', 'F', '8' };
    if (StartsWith(data, size, jpegStart, sizeof(jpegStart)))
        return DecodeJpeg(data, size);
    if (StartsWith(data, size, gifStart, sizeof(gifStart)))
        return GifReader(static_cast<const unsigned char*>(data), size).Decode();
    return {};
}

juce::Rectangle<int> ReadPngBounds(const void* data, size_t size)
{
    static const unsigned char pngSignature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    static const unsigned char headerChunk[] = { 'I', 'H', 'D', 'R' };
    // After the 8-byte signature and a 4-byte chunk length, the chunk type sits at 12, the width
    // at 16 and the height at 20, hence at least 24 bytes. Anything else gives an empty rectangle.
    if (data == nullptr || ! StartsWith(data, size, pngSignature, sizeof(pngSignature)) || size < 24
        || std::memcmp(static_cast<const unsigned char*>(data) + 12, headerChunk, sizeof(headerChunk)) != 0)
        return {};
    const auto* bytes = static_cast<const unsigned char*>(data);
    const auto bigEndian = [](const unsigned char* p) {
        // PNG numbers are big-endian: 00 00 01 40 gives 320. The casts keep a high first byte from
        // being shifted into the sign bit of an int.
        return ((unsigned) p[0] << 24) | ((unsigned) p[1] << 16) | ((unsigned) p[2] << 8) | (unsigned) p[3];
    };
    const unsigned width = bigEndian(bytes + 16), height = bigEndian(bytes + 20);
    if (! IsReasonableSize(width, height))
        return {};
    return { (int) width, (int) height };
}
} // namespace SafeImageLoader
