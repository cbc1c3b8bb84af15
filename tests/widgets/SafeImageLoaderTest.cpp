#include "widgets/SafeImageLoader.h"

#include <gtest/gtest.h>

namespace
{
juce::Image MakePicture()
{
    juce::Image image(juce::Image::ARGB, 24, 16, true);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x)
            image.setPixelAt(x, y, x >= 4 && x < 14 && y >= 4 && y < 10 ? juce::Colour(0xFFE02010) : juce::Colour(0xFF2060A0));
    return image;
}

juce::MemoryBlock Encode(juce::ImageFileFormat& format, const juce::Image& image)
{
    juce::MemoryOutputStream out;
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
    return juce::MemoryBlock(bytes.getData(), juce::jmin(size, bytes.getSize()));
}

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
    EXPECT_NEAR(corner.getRed(), 0x20, 12);
    EXPECT_NEAR(corner.getGreen(), 0x60, 12);
    EXPECT_NEAR(corner.getBlue(), 0xA0, 12);
    EXPECT_EQ(corner.getAlpha(), 0xFF);
}

TEST(SafeImageLoader, DamagedPicturesGiveNoImageAndNeverCrash)
{
    const auto png = Png(), jpeg = Jpeg();
    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
    };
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
        { "GIF header only", juce::MemoryBlock("GIF89a\x10\x00\x10\x00", 10) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto image = Load(c.bytes);
        if (image.isValid())
        {
            // A decoder may recover what it could read; it must still be a sane picture.
            EXPECT_GT(image.getWidth(), 0);
            EXPECT_LE(image.getWidth(), 16384);
        }
    }
    EXPECT_FALSE(Load(WithByte(png, 4, '\n')).isValid());
    EXPECT_FALSE(Load(Truncated(png, 20)).isValid());
    EXPECT_FALSE(Load(Truncated(jpeg, 40)).isValid());
}
