// The tray's committed PNG pictures are what their SVG sources render to, and each has its line in the list.
#include <gtest/gtest.h>

#include "tool/pages/art/ArtRenderer.h"

namespace
{
/** The image as it comes back from a PNG file: semi-transparent pixels lose precision on the way. */
juce::Image ThroughPng(const juce::Image& image)
{
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream(image, out);
    return juce::ImageFileFormat::loadFrom(out.getData(), out.getDataSize());
}
} // namespace

TEST(HubTrayPictures, CommittedPicturesMatchTheirSources)
{
    const juce::File art(HUB_TRAY_ART_DIR), images(HUB_TRAY_IMAGES_DIR);
    juce::Array<ArtRenderer::Picture> pictures;
    juce::String error;
    ASSERT_TRUE(ArtRenderer::ReadPictureList(art.getChildFile("pictures.txt"), pictures, error)) << error;
    ASSERT_EQ(pictures.size(), 9);

    juce::StringArray listed;
    for (const auto& picture : pictures)
    {
        SCOPED_TRACE(picture.pngName);
        listed.add(picture.pngName);
        const auto rendered = ThroughPng(ArtRenderer::Render(art.getChildFile("sources"), picture));
        ASSERT_TRUE(rendered.isValid());
        const auto committed = juce::ImageFileFormat::loadFrom(images.getChildFile(picture.pngName));
        ASSERT_TRUE(committed.isValid());
        ASSERT_EQ(committed.getBounds(), rendered.getBounds());
        int differing = 0;
        for (int y = 0; y < rendered.getHeight(); ++y)
            for (int x = 0; x < rendered.getWidth(); ++x)
                if (committed.getPixelAt(x, y).getARGB() != rendered.getPixelAt(x, y).getARGB())
                    ++differing;
        EXPECT_EQ(differing, 0);
    }
    for (const auto& png : images.findChildFiles(juce::File::findFiles, false, "*.png"))
        EXPECT_TRUE(listed.contains(png.getFileName())) << png.getFileName();
}
