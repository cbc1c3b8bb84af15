/*
 * Checks that the picture loader turns whole PNG, JPEG and GIF data into the expected pixels and
 * answers damaged or unsupported data with an invalid image. A small two-colour picture is encoded
 * in memory by JUCE and then cut short or changed in a byte or two to make the damaged PNG and
 * JPEG cases. The GIFs and one JPEG with a false size come from the folder in
 * WIDGETS_IMAGE_FIXTURES, which the build has to define. A last test covers ReadPngBounds, which
 * needs only the first 24 bytes of a PNG.
 */
#include "widgets/look/SafeImageLoader.h"

#include <gtest/gtest.h>

namespace
{
// A blue field with a red rectangle over x 4 to 13 and y 4 to 9, so (0, 0) reads blue and (6, 6)
// red. The sides differ, so swapped width and height would be noticed.
juce::Image MakePicture()
{
    juce::Image image(juce::Image::ARGB, 24, 16, true);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x)
            image.setPixelAt(
                x, y, x >= 4 && x < 14 && y >= 4 && y < 10 ? juce::Colour(0xFFE02010) : juce::Colour(0xFF2060A0));
    return image;
}

juce::MemoryBlock Encode(juce::ImageFileFormat& format, const juce::Image& image)
{
    juce::MemoryOutputStream out;
    // ASSERT cannot be used in a function that returns a value. After a failed write the test is
    // marked as failed but goes on with the bytes written so far.
    EXPECT_TRUE(format.writeImageToStream(image, out));
    return out.getMemoryBlock();
}

juce::MemoryBlock Png()
{
    juce::PNGImageFormat format;
    return Encode(format, MakePicture());
}

juce::MemoryBlock Jpeg()
{
    juce::JPEGImageFormat format;
    return Encode(format, MakePicture());
}

juce::Image Load(const juce::MemoryBlock& bytes)
{
    return SafeImageLoader::LoadImage(bytes.getData(), bytes.getSize());
}

juce::MemoryBlock Truncated(const juce::MemoryBlock& bytes, size_t size)
{
    // The smaller of the two sizes is taken, so asking for more than there is gives a full copy
    // and no read past the end.
    return juce::MemoryBlock(bytes.getData(), juce::jmin(size, bytes.getSize()));
}

// The block is taken by value: the caller's picture stays whole for other cases, and calls can be
// nested to change several bytes. An index past the end changes nothing.
juce::MemoryBlock WithByte(juce::MemoryBlock bytes, size_t index, juce::uint8 value)
{
    if (index < bytes.getSize())
        bytes[index] = (char) value;
    return bytes;
}
} // namespace

TEST(SafeImageLoader, CompletePicturesDecodeToTheirPixels)
{
    const auto png = Load(Png());
    ASSERT_TRUE(png.isValid());
    EXPECT_EQ(png.getWidth(), 24);
    EXPECT_EQ(png.getHeight(), 16);
    EXPECT_EQ(png.getPixelAt(0, 0).getARGB(), 0xFF2060A0u);
    EXPECT_EQ(png.getPixelAt(6, 6).getARGB(), 0xFFE02010u);

    const auto jpeg = Load(Jpeg());
    ASSERT_TRUE(jpeg.isValid());
    EXPECT_EQ(jpeg.getWidth(), 24);
    EXPECT_EQ(jpeg.getHeight(), 16);
    const auto corner = jpeg.getPixelAt(0, 0);
    // JPEG is lossy, so each channel may be off by up to 12, whereas the PNG above has to match
    // exactly.
    EXPECT_NEAR(corner.getRed(), 0x20, 12);
    EXPECT_NEAR(corner.getGreen(), 0x60, 12);
    EXPECT_NEAR(corner.getBlue(), 0xA0, 12);
    EXPECT_EQ(corner.getAlpha(), 0xFF);
}

TEST(SafeImageLoader, GifsDecodeToTheSamePixelsAsTheirPngCopies)
{
    // Each GIF was converted to PNG by another program: a gradient, the same interlaced, a picture with a
    // transparent colour, and a noisy one whose codes fill the whole table and clear it again.
    const juce::File folder(WIDGETS_IMAGE_FIXTURES);
    for (const char* name : { "gradient", "interlaced", "transparent", "noise" })
    {
        SCOPED_TRACE(name);
        juce::MemoryBlock gifBytes, pngBytes;
        ASSERT_TRUE(folder.getChildFile(juce::String(name) + ".gif").loadFileAsData(gifBytes));
        ASSERT_TRUE(folder.getChildFile(juce::String(name) + ".png").loadFileAsData(pngBytes));
        const auto gif = Load(gifBytes), png = Load(pngBytes);
        ASSERT_TRUE(gif.isValid());
        ASSERT_TRUE(png.isValid());
        // Must hold before the loops, which read both pictures at the coordinates of the GIF.
        ASSERT_EQ(gif.getBounds(), png.getBounds());
        int differences = 0;
        for (int y = 0; y < gif.getHeight(); ++y)
            for (int x = 0; x < gif.getWidth(); ++x)
            {
                const auto a = gif.getPixelAt(x, y), b = png.getPixelAt(x, y);
                // Alpha has to agree everywhere, but colour counts only where the PNG is not fully
                // transparent, since converters may keep different colours behind alpha 0.
                if (a.getAlpha() != b.getAlpha() || (b.getAlpha() != 0 && a.getARGB() != b.getARGB()))
                    ++differences;
            }
        EXPECT_EQ(differences, 0);
    }

    juce::MemoryBlock transparent;
    ASSERT_TRUE(folder.getChildFile("transparent.gif").loadFileAsData(transparent));
    EXPECT_TRUE(Load(transparent).hasAlphaChannel());
    EXPECT_EQ(Load(transparent).getPixelAt(0, 0).getAlpha(), 0);
}

TEST(SafeImageLoader, DamagedPicturesGiveNoImageAndNeverCrash)
{
    const auto png = Png(), jpeg = Jpeg();
    juce::MemoryBlock noiseGif, gradientGif, hugeJpeg;
    const juce::File folder(WIDGETS_IMAGE_FIXTURES);
    ASSERT_TRUE(folder.getChildFile("huge-claim.jpg").loadFileAsData(hugeJpeg));
    ASSERT_TRUE(folder.getChildFile("noise.gif").loadFileAsData(noiseGif));
    ASSERT_TRUE(folder.getChildFile("gradient.gif").loadFileAsData(gradientGif));
    // This offset, like 0x31A to 0x31F below, fits only the present fixture files. Once
    // gradient.gif or noise.gif is encoded again, the cases would damage some other byte.
    const size_t gradientCodesAt = 0xE1; // the first byte of its pixel codes
    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
    };
    // A PNG has 8 signature bytes, 4 of chunk length and 4 of chunk type, so its width starts at
    // byte 16, its height at 20 and the header checksum at 29. Numbers are big-endian: 0xFF at
    // byte 16 turns the width 24 into 0xFF000018. Bytes 4 and 5 of the JPEG are its first segment
    // length, here 65535. GIF numbers are little-endian, so 0xFF, 0x3F is a frame width of 16383.
    // The literals give their length because they contain zero bytes.
    const std::vector<Case> cases = {
        { "nothing", {} },
        { "PNG signature only", Truncated(png, 8) },
        { "PNG whose signature went through a text conversion", WithByte(png, 4, '\n') },
        { "PNG whose signature's last byte differs", WithByte(png, 7, 0x0B) },
        { "PNG cut inside its header", Truncated(png, 20) },
        { "PNG cut inside its pixels", Truncated(png, png.getSize() - 20) },
        { "PNG with an impossible width", WithByte(png, 16, 0xFF) },
        { "PNG with a damaged header checksum", WithByte(png, 29, 0x00) },
        { "JPEG start marker only", Truncated(jpeg, 4) },
        { "JPEG cut inside its headers", Truncated(jpeg, 40) },
        { "JPEG cut in half", Truncated(jpeg, jpeg.getSize() / 2) },
        { "JPEG whose first segment length runs past the end", WithByte(WithByte(jpeg, 4, 0xFF), 5, 0xFF) },
        { "JPEG with a damaged marker", WithByte(jpeg, 2, 0x00) },
        { "JPEG of 210 bytes that claims 12033 by 6682 pixels", hugeJpeg },
        { "GIF header only", juce::MemoryBlock("GIF89a\x10\x00\x10\x00", 10) },
        { "GIF cut inside its pixels", Truncated(noiseGif, noiseGif.getSize() / 2) },
        { "GIF whose frame is wider than the data", WithByte(WithByte(noiseGif, 0x31A, 0xFF), 0x31B, 0x3F) },
        { "GIF with a code size the format does not have", WithByte(noiseGif, 0x31F, 0x0C) },
        { "GIF whose first code lies beyond its table", WithByte(gradientGif, gradientCodesAt, 0xFF) },
        { "BMP, which no reader here takes", juce::MemoryBlock("BM\x3a\x00\x00\x00\x00\x00\x00\x00\x36", 11) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Getting this far is half of the check, as a crash in Load would end the whole run.
        EXPECT_FALSE(Load(c.bytes).isValid());
    }
}

TEST(SafeImageLoader, PngBoundsComeFromTheHeaderAlone)
{
    const auto png = Png();
    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
        juce::Rectangle<int> bounds;
    };
    // The height ends at byte 23, so 24 bytes are just enough and 23 are not. The width 24 fits in
    // byte 19, so clearing bytes 18 and 19 makes it 0. With 0x7f at byte 20 the height becomes
    // 0x7F000010, which still fits a positive int and must be refused for its size.
    const Case cases[] = {
        { "whole picture", png, { 24, 16 } },
        { "header only: no pixel data needed", Truncated(png, 24), { 24, 16 } },
        { "header cut short", Truncated(png, 23), {} },
        { "no PNG signature", WithByte(png, 1, 'X'), {} },
        { "first chunk is not the header", WithByte(png, 12, 'X'), {} },
        { "zero width", WithByte(WithByte(png, 18, 0), 19, 0), {} },
        { "absurd height", WithByte(png, 20, 0x7f), {} },
        { "JPEG", Jpeg(), {} },
        { "nothing", {}, {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ(SafeImageLoader::ReadPngBounds(c.bytes.getData(), c.bytes.getSize()), c.bounds) << c.what;
    // A null pointer with a size that looks usable: a check of the size alone, enough for the
    // empty block above, would not stop this one.
    EXPECT_EQ(SafeImageLoader::ReadPngBounds(nullptr, 100), juce::Rectangle<int>());
}
